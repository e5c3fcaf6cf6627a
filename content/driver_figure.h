// The standing driver: the figure the garage puts beside the showroom car and the results stand
// beside the player's car after a win. It only stands there: no car to drive, no ragdoll.
#pragma once

#include "platform/engine.h"

namespace content {

// Its feet on its origin, facing +z, in the seated driver's suit.
dm::GameObject* BuildStandingDriver();
// Registers it as "Characters/Maneken".
void RegisterDriverFigure(dm::Engine& engine);

}  // namespace content
