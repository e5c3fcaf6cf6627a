/*
 * Looks up each link in the settings at every call, with a built-in fallback, and builds
 * preference keys from templates.
 */
#include "state/GameConstants.h"

#include "platform/engine.h"

// The deployment sets the real pages; these stand in for a build without them.
std::string GameConstants::PrivacyPolicyURL() {
  return dm::Settings::GetString("link.privacy_policy", "https://dentmoor.example/privacy");
}
std::string GameConstants::Discord() {
  return dm::Settings::GetString("link.discord", "https://dentmoor.example/community");
}
std::string GameConstants::MoreGamesURL() {
  return dm::Settings::GetString("link.more_games", "https://dentmoor.example/games");
}
std::string GameConstants::RateURL() {
  return dm::Settings::GetString("link.rate", "https://dentmoor.example/rate");
}

std::string GameConstants::Format(const std::string& keyTemplate, const std::string& name) {
  std::string out = keyTemplate;
  // Replaces the first mark alone: "coins_collected_on_map_{0}" with "City" gives
  // "coins_collected_on_map_City". A template without the mark comes back unchanged.
  auto pos = out.find("{0}");
  if (pos != std::string::npos) out.replace(pos, 3, name);
  return out;
}
