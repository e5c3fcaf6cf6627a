// The scripted online match of a headless run: into the lobby with the player's identity, into
// a room for the chosen map (an open one the lobby lists, or a new one made as the wizard makes
// it), the match once the room is full, played to its end with the player's car on autopilot,
// printing the room's comings and goings, the start, the finish order (or the kills and the
// winner; a free ride's coins, who collected each, and the scores) and the stored record.
#pragma once

#include <cstdio>

#include "app/session.h"

namespace dm {
class Engine;
}

// How long an online free ride lasts from its start without --seconds, in seconds of game time.
inline constexpr double kFreeRideSeconds = 120;

// The exit status: 0 once the match ended and the record was read back; 1 for a choice no
// online room can hold, a lobby or room that was never reached, or a match that did not end.
int RunOnlineSession(dm::Engine& engine, const SessionOptions& opt, std::FILE* out);
