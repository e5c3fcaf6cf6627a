#include "state/GameHooks.h"

std::function<bool(const std::string& textKey)> GameHooks::openFailurePopup;
std::function<bool()> GameHooks::openNoInternetPopup;
std::function<bool(bool show)> GameHooks::showConnectingPopup;
std::function<bool()> GameHooks::isMatchRunning;
std::function<void(int total)> GameHooks::showDoubledReward;
std::function<void(const std::string& name, const dm::TemplateRef&)>
    GameHooks::registerNetworkTemplate;

namespace {
// A new engine starts with no screen or match piece hooked in; each sets its hook again when it
// is made.
[[maybe_unused]] const bool kResetRegistered = (dm::RegisterEngineReset(&GameHooks::Clear), true);
}  // namespace

void GameHooks::Clear() {
  openFailurePopup = nullptr;
  openNoInternetPopup = nullptr;
  showConnectingPopup = nullptr;
  isMatchRunning = nullptr;
  showDoubledReward = nullptr;
  registerNetworkTemplate = nullptr;
}
