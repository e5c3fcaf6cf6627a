// The social platform kit: initialise, report application activation. "social.init_ok"
// (default 1) decides whether initialisation succeeds.
#pragma once

#include <functional>

namespace dm {
namespace Social {
bool IsInitialized();
// Runs `done` inside the call; `onVisibility` is kept for the platform's overlay and never
// called on a desktop.
void Init(std::function<void()> done, std::function<void(bool shown)> onVisibility);
void ActivateApp();
int Activations();
void Reset();
}  // namespace Social
}  // namespace dm
