// Analytics events: each is a name with a small JSON object, reported to the analytics kit and
// flushed at once. One value v is sent as {v: ""}, two values a, b as {a: b}.
#pragma once

#include <string>

class AnalyticsManager {
 public:
  static void SessionsCount(int sessions);
  static void PlaySeconds(int second);
  static void LevelUp(int levelNum);
  static void ADRewardedWatched(const std::string& place);
  static void GameModeStarted(const std::string& modeName);
  static void GameModeFinished(const std::string& modeName, const std::string& result);
  static void GameModeLeft(const std::string& modeName, const std::string& exitPoint);
  static void CarBought(const std::string& carName);
  static void DailyCollected(int dayNum);
  static void ButtonClick(const std::string& buttonMethod, int second);
  static void CoinCollect(int coinsCollected);

  static void SendEvent(const std::string& eventName);
  static void SendEvent(const std::string& eventName, const std::string& key1);
  static void SendEvent(const std::string& eventName, const std::string& key1,
                        const std::string& key2);
  static void ServiceSendEvent(const std::string& eventName, const std::string& json);
};

// Activates the analytics service before the first scene loads.
class AnalyticsActivator {
 public:
  static void Activate();
  static bool IsFirstLaunch();
};
