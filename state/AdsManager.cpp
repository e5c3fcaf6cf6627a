#include "state/AdsManager.h"

#include <memory>

#include "platform/ads.h"
#include "state/AnalyticsManager.h"
#include "state/GameData.h"
#include "state/GameHooks.h"

std::function<void()> AdsManager::OnRewardedVideoShown;

namespace {
unsigned g_request = 0;  // the request whose video is showing
// A new engine starts with no request pending.
[[maybe_unused]] const bool kResetRegistered = (dm::RegisterEngineReset(&AdsManager::Reset), true);
}  // namespace

void AdsManager::ShowRewarded(std::function<void()> successAction, const std::string& place) {
  if (!GameData::CheckInternetAvailability()) {
    if (GameHooks::openNoInternetPopup) GameHooks::openNoInternetPopup();
    return;
  }
  if (dm::Ads::IsRewardedVideoAvailable()) {
    // The reward travels with its own request: a later request cannot swap it, and a second
    // completion of the same video finds it already spent.
    unsigned request = ++g_request;
    OnRewardedVideoShown = successAction;
    auto reward = std::make_shared<std::function<void()>>(std::move(successAction));
    AnalyticsManager::ADRewardedWatched(place);
    dm::Ads::ShowRewardedVideo([reward, request](bool watched) {
      if (!watched) {
        CompleteMethod(false, request);
        return;
      }
      auto fn = std::move(*reward);
      *reward = nullptr;
      if (request == g_request) OnRewardedVideoShown = nullptr;
      if (fn) fn();
    });
    return;
  }
  if (GameHooks::openFailurePopup) GameHooks::openFailurePopup("no_available_ads");
  AnalyticsManager::ADRewardedWatched(place);
}

void AdsManager::CompleteMethod(bool completed, unsigned request) {
  if (completed) return;  // the watched path pays inside the request's own completion
  if (request == g_request) OnRewardedVideoShown = nullptr;
  if (GameHooks::openFailurePopup) GameHooks::openFailurePopup("reward_not_received");
}

bool AdsManager::IsRewardedAvailable() {
  return dm::Ads::IsRewardedVideoAvailable();
}

void AdsManager::Reset() {
  OnRewardedVideoShown = nullptr;
  g_request = 0;
}
