// The mode pages of the menu: the career's stage and map lists with their level and star locks,
// the derby zones, the summary lines and the hand-over of the choice to the session and the
// scene load.
#include <string>
#include <vector>

#include "frontend/garage/GarageManager.h"
#include "frontend/menu/MapItem.h"
#include "frontend/menu/ModeSelector.h"
#include "frontend/menu/StageItem.h"
#include "frontend/widgets/CustomButton.h"
#include "gameplay/modes/Coin.h"
#include "gameplay/modes/RaceManager.h"
#include "gameplay/scoring/BonusTargetItem.h"
#include "tests/frontend/menu/menu_fixture.h"

namespace {

namespace drv = dm::ui::driver;

class ModeSelectorTest : public dmtest::MenuTest {
 protected:
  // Stage 0's two maps with plain tables: 1 star under 9000 s, 2 under 120 s, 3 under 60 s.
  void SetUp() override {
    MenuTest::SetUp();
    // The calendar was offered earlier in this run: no daily popup over the pages.
    Session().DailyRewardWasShown = true;
    for (ModeData& e : Maps(0)) {
      e.times = {9000, 120, 60};
      e.rewards = {100, 200, 300};
      e.targetsInfos.clear();
    }
  }
  static std::vector<ModeData>& Maps(int stage) {
    return GameData::ModesData().modes[0].stages[stage].modesDatas;
  }
  static void SaveTime(int stage, int race, float t) {
    GameData::SavedValues().GetRace(0, stage, race).time = t;
  }
  void OpenStage(int stage) {
    OpenMenu();
    ASSERT_TRUE(Tap("UI/MainPage/BtnPlay"));
    ASSERT_TRUE(Tap("UI/ModePage/BtnCareer"));
    ASSERT_TRUE(Tap("UI/Stages/Scroll/Grid/Stage" + std::to_string(stage)));
  }
  static std::string MapTile(int i) { return "UI/Maps/Scroll/Grid/Map" + std::to_string(i); }
  static constexpr const char* kGarage = "UI/Garage/GarageGui";
  // On the way to a match the garage opens first; its drive button goes on.
  void ConfirmTheCar() {
    ASSERT_TRUE(Visible(kGarage));
    EXPECT_FALSE(Visible("UI/Popups/PopupLoading"));
    ASSERT_TRUE(Tap(std::string(kGarage) + "/BtnDriveToGame"));
  }
  static int StarsShown(int i) {
    int n = 0;
    for (int k = 0; k < 3; ++k)
      if (auto* s = drv::Get<dm::ui::Sprite>(MapTile(i) + "/Stars/Star" + std::to_string(k)))
        n += s->spriteName == "star_on" ? 1 : 0;
    return n;
  }
};

TEST_F(ModeSelectorTest, TheMapListCountsStarsByTheRacesOneRuleAndLocksByTheStarsBeforeEachMap) {
  struct Case {
    float first;        // best time of map 1
    int secondReq;      // stars map 2 needs
    int stars;          // shown on map 1
    const char* state;  // map 1: "Active" or "Completed"
    bool record;        // map 1's record line shown
    bool secondLocked;
  } cases[] = {
      {9999, 1, 0, "Active", false, true},   // never finished
      {9000, 1, 0, "Active", false, true},   // a time at the finish limit counts as none
      {8999, 1, 1, "Active", true, false},   // finished
      {121, 2, 1, "Active", true, true},     // one star short of the second map
      {120, 2, 2, "Active", true, false},    // on the second limit: its star
      {60, 3, 3, "Completed", true, false},  // on the third limit: all three
      {59, 4, 3, "Completed", true, true},   // more than the map before can give
      {9999, 0, 0, "Active", false, false},  // a map needing no stars is never locked
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "time " << c.first << ", needs " << c.secondReq);
    SaveTime(0, 0, c.first);
    SaveTime(0, 1, 9999);
    Maps(0)[1].starReq = c.secondReq;
    OpenStage(0);
    ASSERT_TRUE(Visible("UI/Maps"));
    EXPECT_EQ(StarsShown(0), c.stars);
    EXPECT_EQ(StarsShown(0), RaceManager::SavedStars(0, 0, 0));
    EXPECT_TRUE(Visible(MapTile(0) + "/" + c.state));
    EXPECT_EQ(Visible(MapTile(0) + "/Record"), c.record);
    if (std::string(c.state) == "Active") {
      EXPECT_EQ(drv::Text(MapTile(0) + "/Active/Cash"), "300");
    }
    EXPECT_FALSE(Visible(MapTile(0) + "/Locked"));
    EXPECT_EQ(Visible(MapTile(1) + "/Locked"), c.secondLocked);
    if (c.secondLocked) {
      EXPECT_EQ(drv::Text(MapTile(1) + "/Locked/Req"), std::to_string(c.secondReq));
      // A locked map ignores the tap: the choice stays where it was.
      Session().currentRace = 0;
      drv::Tap(MapTile(1));
      Frames(1);
      EXPECT_EQ(Session().currentRace, 0);
      EXPECT_EQ(engine().ActiveScene(), "Menu");
    }
  }
}

TEST_F(ModeSelectorTest, TheRecordLineReadsTheBestTimeAndTheCareerLineTheShareOfStars) {
  SaveTime(0, 0, 65.25f);  // two stars
  SaveTime(0, 1, 30);      // three
  OpenStage(0);
  EXPECT_EQ(drv::Text(MapTile(0) + "/Record/Text"), "Record 01:05:25");
  // Five of the twelve stars the career's four maps hold.
  ModeSelector* m = ModeSelector::Instance.get();
  ASSERT_TRUE(m);
  EXPECT_EQ(m->statCareer, "41%");
  EXPECT_EQ(drv::Text("UI/ModePage/InfoCareer"), "Completed 41%");
}

TEST_F(ModeSelectorTest, StagesLockByLevelAndShowWhatIsStillToEarn) {
  SaveTime(0, 0, 100);  // 2 stars: 100 + 200 of stage 0's 1200
  OpenMenu();
  ASSERT_TRUE(Tap("UI/MainPage/BtnPlay"));
  ASSERT_TRUE(Tap("UI/ModePage/BtnCareer"));
  const std::string first = "UI/Stages/Scroll/Grid/Stage0", second = "UI/Stages/Scroll/Grid/Stage1";
  EXPECT_TRUE(Visible(first + "/Unlock"));
  EXPECT_EQ(drv::Text(first + "/Title"), "STAGE 1");
  EXPECT_EQ(drv::Text(first + "/Unlock/Progress"), "25%");
  EXPECT_FLOAT_EQ(drv::Fill(first + "/Unlock/ProgressFill"), 0.25f);
  EXPECT_EQ(drv::Text(first + "/Unlock/RewardCash"), "900");
  // Stage 2 needs level 3: only its lock shows, and a tap on it opens nothing.
  EXPECT_TRUE(Visible(second + "/Lock"));
  EXPECT_FALSE(Visible(second + "/Unlock"));
  EXPECT_FALSE(Visible(second + "/Done"));
  EXPECT_EQ(drv::Text(second + "/Lock/LvlNeed"), "3 Level");
  Tap(second);
  EXPECT_FALSE(Visible("UI/Maps"));
  EXPECT_EQ(Session().currentStage, 0);

  // Every star of stage 0 taken: done (the list is built once per menu, so the menu reloads).
  SaveTime(0, 0, 10);
  SaveTime(0, 1, 10);
  OpenMenu();
  ASSERT_TRUE(Tap("UI/MainPage/BtnPlay"));
  ASSERT_TRUE(Tap("UI/ModePage/BtnCareer"));
  EXPECT_TRUE(Visible(first + "/Done"));
  EXPECT_FALSE(Visible(first + "/Unlock"));
}

TEST_F(ModeSelectorTest, AMapListWithFewerMapsHidesTheSurplusTiles) {
  OpenStage(0);
  EXPECT_TRUE(Visible(MapTile(1)));
  Maps(1).resize(1);
  Session().currentStage = 1;
  ModeSelector::Instance->SelectMode(0);
  Frames(1);
  EXPECT_TRUE(Visible(MapTile(0)));
  EXPECT_FALSE(Visible(MapTile(1)));
  EXPECT_EQ(drv::Text("UI/Maps/Title"), "STAGE 2");
}

TEST_F(ModeSelectorTest, AMapTapHandsTheChoiceToTheSessionAndLoadsItsScene) {
  SaveTime(0, 0, 50);  // the sprint opens
  Maps(0)[1].times = {9000, 90, 45};
  OpenStage(0);
  ASSERT_TRUE(Tap(MapTile(1)));
  ConfirmTheCar();
  SessionData& s = Session();
  EXPECT_EQ(s.singleMode, SessionData::SingleMode::Race);
  EXPECT_EQ(s.currentStage, 0);
  EXPECT_EQ(s.currentRace, 1);
  EXPECT_EQ(s.timeReqs, (std::vector<float>{9000, 90, 45}));
  EXPECT_EQ(s.rewards, (std::vector<int>{100, 200, 300}));
  EXPECT_EQ(s.expRewards, s.rewards);
  EXPECT_TRUE(Visible("UI/Popups/PopupLoading"));
  Session().init = true;  // as the start-up leaves it: the loading screen waits for it
  std::string loaded;
  auto token = engine().sceneLoaded.Add([&](const std::string& n) { loaded = n; });
  for (int i = 0; i < 300 && loaded.empty(); ++i) engine().Step();
  engine().sceneLoaded.Remove(token);
  EXPECT_EQ(loaded, "Race_Sprint");
}

TEST_F(ModeSelectorTest, AMapWhoseSceneCannotLoadLeavesThePlayerOnTheMenuWithoutTheLoadingPopup) {
  Maps(0)[0].mapIndex = 99;
  OpenStage(0);
  dmtest::LogCapture log;
  ASSERT_TRUE(Tap(MapTile(0)));
  ConfirmTheCar();
  EXPECT_TRUE(Visible("UI/Popups/PopupLoading"));
  Frames(10);  // past the popup's 0.1 s
  EXPECT_FALSE(Visible("UI/Popups/PopupLoading"));
  EXPECT_EQ(engine().ActiveScene(), "Menu");
  EXPECT_TRUE(log.Contains("names no scene")) << "the reason is told";
}

TEST_F(ModeSelectorTest, OnTheWayToAMatchTheGarageConfirmsTheCarAndItsDriveButtonLoads) {
  OpenStage(0);
  const std::string gui = kGarage;
  ASSERT_FALSE(Session().isStartFromGarage);  // the play button leads to the mode choice
  ASSERT_TRUE(Tap(MapTile(0)));
  EXPECT_TRUE(Visible(gui));
  EXPECT_FALSE(Visible("UI/Popups/PopupLoading"));
  // The garage leads back to the map list it came from, and on to the match.
  EXPECT_FALSE(Visible("UI/Maps"));
  EXPECT_TRUE(Visible(gui + "/BtnBackToPrev"));
  EXPECT_TRUE(Visible(gui + "/BtnDriveToGame"));
  EXPECT_FALSE(Visible(gui + "/BtnBackToMain"));
  EXPECT_FALSE(Visible(gui + "/BtnDriveToSelect"));
  GarageManager* garage = GarageManager::Instance.get();
  ASSERT_TRUE(garage);
  EXPECT_EQ(garage->btnBackToPrev->toOpen.get(), drv::Find("UI/Maps"));
  ASSERT_TRUE(Tap(gui + "/BtnBackToPrev"));
  Frames(20);
  EXPECT_FALSE(Visible(gui));
  EXPECT_TRUE(Visible("UI/Maps"));
  // Back on the map, the garage asks again, and this time the drive button loads.
  ASSERT_TRUE(Tap(MapTile(0)));
  ASSERT_TRUE(Tap(gui + "/BtnDriveToGame"));
  EXPECT_TRUE(Visible("UI/Popups/PopupLoading"));
  EXPECT_EQ(Session().currentRace, 0);
}

TEST_F(ModeSelectorTest, FromTheMainPagesGarageAMapLoadsAtOnce) {
  OpenMenu();
  ASSERT_TRUE(Tap("UI/MainPage/BtnGarage"));
  const std::string gui = kGarage;
  EXPECT_TRUE(Visible(gui));
  EXPECT_FALSE(Visible("UI/MainPage"));
  EXPECT_TRUE(Session().isStartFromGarage);
  EXPECT_TRUE(Visible(gui + "/BtnBackToMain"));
  EXPECT_FALSE(Visible(gui + "/BtnDriveToGame"));
  ASSERT_TRUE(Tap(gui + "/BtnDriveToSelect"));
  Frames(20);
  EXPECT_FALSE(Visible(gui));
  ASSERT_TRUE(Visible("UI/ModePage"));
  ASSERT_TRUE(Tap("UI/ModePage/BtnCareer"));
  ASSERT_TRUE(Tap("UI/Stages/Scroll/Grid/Stage0"));
  ASSERT_TRUE(Tap(MapTile(0)));
  EXPECT_FALSE(Visible(gui));
  EXPECT_TRUE(Visible("UI/Popups/PopupLoading"));
}

TEST_F(ModeSelectorTest, DerbyZonesLockByLevelAndTheVariantGoesIntoTheSession) {
  OpenMenu();
  ASSERT_TRUE(Tap("UI/MainPage/BtnPlay"));
  ASSERT_TRUE(Tap("UI/ModePage/BtnDerby"));
  ASSERT_TRUE(Tap("UI/DerbyModes/BtnDeathmatch"));
  SessionData& s = Session();
  EXPECT_EQ(s.singleMode, SessionData::SingleMode::Derby);
  EXPECT_EQ(s.derbyMode, SessionData::DerbyMode::Deathmatch);
  EXPECT_EQ(s.currentScreen.get(), drv::Find("UI/DerbyMaps"));
  EXPECT_EQ(drv::Text("UI/DerbyMaps/Title"), "DERBY ZONES");
  const std::string arena = "UI/DerbyMaps/Scroll/Grid/Zone0",
                    pit = "UI/DerbyMaps/Scroll/Grid/Zone1";
  EXPECT_FALSE(Visible(arena + "/LevelLock"));
  // The pit needs level 2: its lock covers the tile and takes the tap.
  EXPECT_TRUE(Visible(pit + "/LevelLock"));
  EXPECT_FALSE(drv::Tap(pit));
  EXPECT_TRUE(Tap(arena));
  EXPECT_EQ(s.currentRace, 0);
  ConfirmTheCar();
  EXPECT_TRUE(Visible("UI/Popups/PopupLoading"));
}

TEST_F(ModeSelectorTest, TheDerbyZonesShowTheDerbysOwnTargetFlagsWhateverModeCameBefore) {
  auto& zone = GameData::ModesData().modes[2].stages[0].modesDatas[0];
  zone.targetsInfos.resize(2);
  zone.targetsInfos[0].wordID = "win_derby";
  GameData::SavedValues().GetRace(2, 0, 0).SaveTarget(0);
  Session().singleMode = SessionData::SingleMode::Race;  // the last match was a race
  OpenMenu();
  ASSERT_TRUE(Tap("UI/MainPage/BtnPlay"));
  ASSERT_TRUE(Tap("UI/ModePage/BtnDerby"));
  MapItem* tile = ModeSelector::Instance->derbies.at(0).get();
  ASSERT_TRUE(tile);
  ASSERT_EQ(tile->bonusTargetItems.size(), zone.targetsInfos.size());
  BonusTargetItem* first = tile->bonusTargetItems[0].get();
  ASSERT_TRUE(first && first->done && first->progress);
  EXPECT_TRUE(first->done->gameObject()->activeSelf());
  EXPECT_FALSE(first->progress->gameObject()->activeSelf());
}

TEST_F(ModeSelectorTest, TheFreeRideZonesCountTheirStoredCoinsAndATileRidesItsZone) {
  // The city's zones hold 6, 5 and 5 coins, numbered across the zones in that order: coins 0
  // and 5 are the first zone's, 6 to 10 the whole second zone.
  auto& saved = GameData::SavedValues().GetRace(1, 0, 0);
  for (int coin : {0, 5, 6, 7, 8, 9, 10}) saved.SaveCoin(coin);
  saved.goal = 7;
  OpenMenu();
  ASSERT_TRUE(Tap("UI/MainPage/BtnPlay"));
  EXPECT_EQ(ModeSelector::Instance->statFreemode, "7/26");  // both maps' coins
  ASSERT_TRUE(Tap("UI/ModePage/BtnFreeride"));
  ASSERT_TRUE(Visible("UI/FreemodeMaps"));
  EXPECT_FALSE(Visible("UI/ModePage"));
  SessionData& s = Session();
  EXPECT_EQ(s.singleMode, SessionData::SingleMode::Freeride);
  EXPECT_EQ(s.currentScreen.get(), drv::Find("UI/FreemodeMaps"));
  const std::string zone = "UI/FreemodeMaps/Scroll/Grid/Biome";
  struct Case {
    int tile;
    const char* title;
    bool done;
    const char* count;
    const char* reward;
  } cases[] = {{0, "Old Town", false, "2 / 6", "2000"},
               {1, "Harbour", true, "5 / 5", ""},
               {2, "Hill", false, "0 / 5", "2500"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tile);
    const std::string tile = zone + std::to_string(c.tile);
    ASSERT_TRUE(Visible(tile));
    EXPECT_EQ(drv::Text(tile + "/Title"), c.title);
    EXPECT_EQ(Visible(tile + "/Done"), c.done);
    EXPECT_EQ(Visible(tile + "/Unlock"), !c.done);
    EXPECT_FALSE(Visible(tile + "/Lock"));
    if (c.done) {
      EXPECT_EQ(drv::Text(tile + "/Done/CompletedPercent"), c.count);
    } else {
      EXPECT_EQ(drv::Text(tile + "/Unlock/Progress"), c.count);
      EXPECT_EQ(drv::Text(tile + "/Unlock/RewardCash"), c.reward);
    }
  }
  EXPECT_FALSE(drv::Find(zone + "3"));
  // The copy the zones are read from stands switched off: its coins are nobody's to collect.
  for (Coin* coin : engine().FindObjectsOfType<Coin>(true))
    EXPECT_FALSE(coin->gameObject()->activeInHierarchy());

  ASSERT_TRUE(Tap(zone + "2"));
  EXPECT_EQ(s.currentRace, 2);
  EXPECT_EQ(s.currentStage, 0);
}

TEST_F(ModeSelectorTest, BackFromTheMapsGoesToTheStagesOfTheCareer) {
  OpenStage(0);
  ASSERT_TRUE(Tap("UI/Maps/BtnBack"));
  EXPECT_FALSE(Visible("UI/Maps"));
  EXPECT_TRUE(Visible("UI/Stages"));
  ASSERT_TRUE(Tap("UI/Stages/BtnBack"));
  EXPECT_TRUE(Visible("UI/ModePage"));
  EXPECT_EQ(Session().currentStage, 0);
}

}  // namespace
