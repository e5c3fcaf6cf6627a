// The developer strip of the match screens and the screenshot keys, built only when the
// setting "dev.tools" is 1: players never meet them.
#pragma once

namespace dm {
class GameObject;
}

namespace content {
// Adds the strip (cheat coins, cheat experience, test record, mesh probe) under the screen's
// root and the run's screenshot keys, when "dev.tools" is on; else nothing.
void BuildDevTools(dm::GameObject* root);
}  // namespace content
