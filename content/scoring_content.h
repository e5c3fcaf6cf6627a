// The listener templates ("Listeners/" + kind) the catalogue's bonus targets and daily quests
// name: one object carrying one listener with its parameters.
#pragma once

namespace dm {
class Engine;
}  // namespace dm

namespace content {

// Registers every listener template, each unless registered already.
void RegisterScoringContent(dm::Engine& engine);

}  // namespace content
