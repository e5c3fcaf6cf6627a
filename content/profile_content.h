// The menu's profile, daily-rewards, quests and offers panels, and the profile widget of a top
// panel, as authored screens. The menu scene places them; a match scene takes the quests screen
// and the profile widget alone.
#pragma once

#include <string>

#include "platform/engine.h"

class ButtonProfile;
class DailyRewardPopup;
class OfferScroller;
class ProfileManager;
class QuestsGUIManager;
class TopPanel;

namespace content {

struct ProfilePanels {
  ProfileManager* profile = nullptr;
  DailyRewardPopup* daily = nullptr;  // the popup the calendar opens (MenuPreferences.dailyPopup)
  QuestsGUIManager* quests = nullptr;
  OfferScroller* offers = nullptr;
};

// The profile widget under a top panel (its `profile`), or under any parent when top is null.
ButtonProfile* BuildProfileButton(dm::GameObject* parent, TopPanel* top = nullptr);
// The quests screen: its entry button with the alert mark, and its hidden popup.
QuestsGUIManager* BuildQuestsScreen(dm::GameObject* parent);
// The pieces one by one, for a screen that places them apart: the profile popup (refreshing
// `widget`), the daily popup (an object named `name`, its close button "BtnClose"), the offers
// carousel ("Offers") and the link buttons ("Links").
ProfileManager* BuildProfilePopup(dm::GameObject* parent, ButtonProfile* widget);
DailyRewardPopup* BuildDailyPopup(dm::GameObject* parent, const std::string& name = "DailyPopup");
OfferScroller* BuildOffers(dm::GameObject* parent);
void BuildLinks(dm::GameObject* parent);
// Everything the main menu holds of these: the profile popup (refreshing `widget`), the daily
// popup, the quests screen, the offers carousel and the link buttons, under `ui` (a UI root).
ProfilePanels BuildProfilePanels(dm::GameObject* ui, ButtonProfile* widget);

}  // namespace content
