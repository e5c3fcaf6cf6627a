// The menu scene as the game builds it: the panels stand where the player finds them and open
// from their own buttons; the calendar, the online page and its zone list are the menu's own.
#include <string>

#include "content/content.h"
#include "frontend/menu/MenuPreferences.h"
#include "frontend/menu/ModeSelector.h"
#include "online/OnlineManager.h"
#include "platform/calendar.h"
#include "tests/frontend/menu/menu_fixture.h"

namespace {

namespace drv = dm::ui::driver;

class MenuContentTest : public dmtest::MenuTest {
 protected:
  // A tap, and the real time a button takes to act.
  bool TapAndWait(const std::string& path) {
    bool landed = drv::Tap(path);
    Frames(20);
    return landed;
  }
};

TEST_F(MenuContentTest, TheProfileQuestsAndOffersOpenFromTheirButtons) {
  OpenMenu();
  struct Case {
    const char* button;
    const char* popup;
  } cases[] = {{"UI/TopPanel/Profile", "UI/Popups/Profile/ProfilePopup"},
               {"UI/MainPage/Quests/BtnQuests", "UI/MainPage/Quests/QuestsPopup"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    ASSERT_FALSE(Visible(c.popup));
    ASSERT_TRUE(TapAndWait(c.button));
    EXPECT_TRUE(Visible(c.popup));
    ASSERT_TRUE(TapAndWait(std::string(c.popup) + "/BtnClose"));
    EXPECT_FALSE(Visible(c.popup));
  }
  // The carousel and the links stand on the main page and go with it.
  EXPECT_TRUE(Visible("UI/MainPage/Offers/Carousel"));
  EXPECT_TRUE(Visible("UI/MainPage/Links"));
  ASSERT_TRUE(TapAndWait("UI/MainPage/BtnPlay"));
  EXPECT_FALSE(Visible("UI/MainPage/Offers"));
  // The profile widget stays on the top bar over every page.
  EXPECT_TRUE(Visible("UI/TopPanel/Profile"));
}

TEST_F(MenuContentTest, TheCalendarOpensTheMenusDailyPopupWhichClosesOnItsButton) {
  OpenMenu();  // a fresh install's first menu start offers nothing
  EXPECT_FALSE(Visible("UI/Popups/DailyRewards"));
  OpenMenu();
  ASSERT_TRUE(MenuPreferences::Instance);
  EXPECT_EQ(MenuPreferences::Instance->dailyPopup.get(), drv::Find("UI/Popups/DailyRewards"));
  EXPECT_EQ(dm::DailyCalendar::ShownCount(), 1);
  ASSERT_TRUE(Visible("UI/Popups/DailyRewards"));
  EXPECT_TRUE(Visible("UI/Popups/DailyRewards/Days"));
  ASSERT_TRUE(TapAndWait("UI/Popups/DailyRewards/BtnClose"));
  EXPECT_FALSE(Visible("UI/Popups/DailyRewards"));
  // Under it, the main page takes taps again.
  ASSERT_TRUE(TapAndWait("UI/MainPage/BtnPlay"));
  EXPECT_TRUE(Visible("UI/ModePage"));
}

TEST_F(MenuContentTest, TheOnlineButtonConnectsTheOnlinePageWhoseWizardKnowsTheFreeRideZones) {
  OpenMenu();
  ASSERT_TRUE(TapAndWait("UI/MainPage/BtnPlay"));
  ASSERT_TRUE(TapAndWait("UI/ModePage/BtnOnline"));
  OnlineManager* online = OnlineManager::Instance.get();
  ASSERT_TRUE(online);
  EXPECT_TRUE(Visible("UI/Online/Page"));
  // The mode page's player count leaves the connection up while the online page is shown.
  ASSERT_TRUE(ModeSelector::Instance);
  EXPECT_EQ(ModeSelector::Instance->onlinePanel.get(), online->onlinePanel.get());
  ASSERT_TRUE(online->freeRideZones);
  auto& freeRide = GameData::ModesData().modes[1].stages[0].modesDatas[0];
  std::vector<FreeRideZone> zones = online->freeRideZones(freeRide.settingsPrefab);
  ASSERT_EQ(zones.size(), 3u);
  EXPECT_EQ(zones[0].name, "zone_oldtown");
  EXPECT_EQ(zones[2].name, "zone_hill");
  EXPECT_EQ(zones[1].sprite, "Zones/Freeride_City_1");
  EXPECT_TRUE(online->freeRideZones("MapSettings/Nowhere").empty());
}

}  // namespace
