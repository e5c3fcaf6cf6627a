// Rewarded videos: checks the network, shows the video through the advertising kit, runs the
// caller's reward only when that video was watched, opens the failure popups otherwise, and
// reports each request to analytics.
#pragma once

#include <functional>
#include <string>

class AdsManager {
 public:
  // Placement names.
  static inline const std::string BuyUpgrade = "BuyUpgrade_WithAds";
  static inline const std::string BuyCustomize = "BuyCustomize_WithAds";
  static inline const std::string LockItem = "LockItem";
  static inline const std::string Repair = "Repair";
  static inline const std::string DailyRewardX2 = "DailyReward_CollectX2";
  static inline const std::string QuestItemX2 = "QuestItem_CollectX2";
  static inline const std::string QuestsAllX2 = "Quests_CollectAllX2";
  static inline const std::string FreemoneyOffer = "Freemoney_Offer";
  static inline const std::string BonusTargetAllX2 = "BonusTarget_CollectAllX2";
  static inline const std::string FinishScreenX2 = "FinishScreen_CollectX2";

  // The reward of the request whose video is showing (empty when none is pending).
  static std::function<void()> OnRewardedVideoShown;

  static void ShowRewarded(std::function<void()> successAction, const std::string& place);
  // The completion of the video shown for request `request`.
  static void CompleteMethod(bool completed, unsigned request);
  static bool IsRewardedAvailable();
  static void Reset();
};
