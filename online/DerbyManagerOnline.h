// The online derby manager.
#pragma once

#include "gameplay/modes/DerbyManager.h"

class DerbyManagerOnline : public DerbyManager {};
