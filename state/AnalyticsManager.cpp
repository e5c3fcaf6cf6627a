/*
 * Turns typed game events into a name with text values, sent through the SendEvent overload that
 * fits their number and on to ServiceSendEvent. Each overload also logs the event with its parts
 * joined by underscores. The activator configures the analytics kit before switching it on.
 */
#include "state/AnalyticsManager.h"

#include <nlohmann/json.hpp>

#include "platform/analytics.h"
#include "platform/engine.h"
#include "state/GameData.h"

void AnalyticsManager::SessionsCount(int sessions) {
  SendEvent("SessionsCount", std::to_string(sessions));
}
void AnalyticsManager::PlaySeconds(int second) {
  SendEvent("PlaySeconds", std::to_string(second));
}
void AnalyticsManager::LevelUp(int levelNum) {
  SendEvent("LevelUp", std::to_string(levelNum));
}
void AnalyticsManager::ADRewardedWatched(const std::string& place) {
  SendEvent("ADRewardedWatched", place);
}
void AnalyticsManager::GameModeStarted(const std::string& modeName) {
  SendEvent("GameModeStarted", modeName);
}
void AnalyticsManager::GameModeFinished(const std::string& modeName, const std::string& result) {
  SendEvent("GameModeFinished", modeName, result);
}
void AnalyticsManager::GameModeLeft(const std::string& modeName, const std::string& exitPoint) {
  SendEvent("GameModeLeft", modeName, exitPoint);
}
void AnalyticsManager::CarBought(const std::string& carName) {
  SendEvent("CarBought", carName);
}
void AnalyticsManager::DailyCollected(int dayNum) {
  SendEvent("DailyCollected", std::to_string(dayNum));
}
// ButtonClick("Play", 12) is logged as ButtonClick_Play_12 and sent as {"Play":"12"}: the seconds
// travel as a JSON string, not as a number.
void AnalyticsManager::ButtonClick(const std::string& buttonMethod, int second) {
  SendEvent("ButtonClick", buttonMethod, std::to_string(second));
}
void AnalyticsManager::CoinCollect(int coinsCollected) {
  SendEvent("CoinCollect", std::to_string(coinsCollected));
}

// Without values the kit is handed an empty string, not an empty JSON object.
void AnalyticsManager::SendEvent(const std::string& eventName) {
  dm::Log::Info(eventName);
  ServiceSendEvent(eventName, "");
}

void AnalyticsManager::SendEvent(const std::string& eventName, const std::string& key1) {
  dm::Log::Info(eventName + "_" + key1);
  nlohmann::json j = nlohmann::json::object();
  j[key1] = "";
  // By default dump throws on text that is not valid UTF-8; the replace handler puts U+FFFD in
  // place of the bad bytes, so the event is still sent. The -1 keeps the JSON on one line.
  ServiceSendEvent(eventName, j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void AnalyticsManager::SendEvent(const std::string& eventName, const std::string& key1,
                                 const std::string& key2) {
  dm::Log::Info(eventName + "_" + key1 + "_" + key2);
  nlohmann::json j = nlohmann::json::object();
  j[key1] = key2;
  ServiceSendEvent(eventName, j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void AnalyticsManager::ServiceSendEvent(const std::string& eventName, const std::string& json) {
  dm::Analytics::ReportEvent(eventName, json);
  dm::Analytics::Flush();
}

void AnalyticsActivator::Activate() {
  // The flag is the negation of the first-launch test, so it is true from the second launch on.
  dm::Analytics::Configure(dm::Settings::GetString("analytics.key", ""), !IsFirstLaunch());
  dm::Analytics::Activate();
}

bool AnalyticsActivator::IsFirstLaunch() {
  return GameData::FirstLaunch();
}
