// The online race manager: the race manager with the waiting, readiness, start, grid and
// countdown steps of a room.
#pragma once

#include "gameplay/modes/RaceManager.h"

class RaceManagerOnline : public RaceManager {};
