/*
 * Turns the button's link type into an address and hands it to the system to open, provided the
 * connection check passes. Otherwise it shows the no-internet popup, if a popup manager exists.
 */
#include "frontend/offers/ButtonOpenURL.h"

#include "frontend/widgets/PopupManager.h"
#include "state/GameConstants.h"
#include "state/GameData.h"

std::string ButtonOpenURL::UrlOf(UrlType type) {
  switch (type) {
    case UrlType::privacypolicy:
      return GameConstants::PrivacyPolicyURL();
    case UrlType::discord:
      return GameConstants::Discord();
    case UrlType::moregames:
      return GameConstants::MoreGamesURL();
    case UrlType::rateus:
      return GameConstants::RateURL();
  }
  return "";
}

void ButtonOpenURL::OpenURL() {
  if (!GameData::CheckInternetAvailability()) {
    if (PopupManager::Instance) PopupManager::Instance->ShowNoInternet();
    return;
  }
  dm::Application::OpenURL(UrlOf(urlType));
}
