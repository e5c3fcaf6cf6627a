// The race maps ("Maps/*.json", built by content/map_builder.h: their scenes and settings
// templates "MapSettings/...") and the gates' arch effect "Race/Checkpoint".
#pragma once

namespace dm {
class Engine;
}  // namespace dm

namespace content {

void RegisterRaceContent(dm::Engine& engine);

}  // namespace content
