// Tells, at start-up, every scene and template path the catalogues name that no content has
// registered: one line each, naming the catalogue file and the field, so a missing map file or
// car sheet (or a misspelt path) is seen at once instead of failing later in a match.
#pragma once

namespace dm {
class Engine;
}  // namespace dm

namespace content {

// Runs after every other area's registration. Returns how many paths it told.
int ReportUnregisteredCataloguePaths(const dm::Engine& engine);

}  // namespace content
