// The scripted match of a headless run, in-process on the virtual clock: a whole race on
// autopilot from the menu to the results, and the record it leaves in storage.
#include "app/session.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "content/content.h"
#include "frontend/garage/GarageManager.h"
#include "frontend/hud/InGameGUI.h"
#include "frontend/widgets/CustomButton.h"
#include "gameplay/car/CarStats.h"
#include "gameplay/modes/CheckPointsContainer.h"
#include "gameplay/modes/RaceManager.h"
#include "gameplay/scoring/BonusTargetManager.h"
#include "gameplay/scoring/Listener.h"
#include "platform/localization.h"
#include "platform/save.h"
#include "platform/sound.h"
#include "platform/ui.h"
#include "platform/vehicle.h"
#include "state/CurrencyManager.h"
#include "state/GameConstants.h"
#include "state/GameData.h"
#include "state/SessionData.h"
#include "tests/state/state_fixture.h"

namespace {

class Session : public dmtest::StateTest {
 protected:
  void SetUp() override {
    StateTest::SetUp();
    RegisterContent(engine());
    engine().LoadScene("Start");
  }
  // Runs the session and keeps what it printed.
  int Run(const SessionOptions& o) {
    char* buf = nullptr;
    size_t len = 0;
    std::FILE* out = open_memstream(&buf, &len);
    int rc = RunMatchSession(engine(), o, out);
    std::fclose(out);
    printed.assign(buf, len);
    std::free(buf);
    return rc;
  }
  // Real-time frames until the next scene load has happened (at most 10 s).
  bool UntilSceneLoaded() {
    bool loaded = false;
    auto token = engine().sceneLoaded.Add([&](const std::string&) { loaded = true; });
    for (int i = 0; i < 600 && !loaded; ++i) engine().Step();
    engine().sceneLoaded.Remove(token);
    Frames(2);
    return loaded;
  }
  bool Printed(const std::string& s) const { return printed.find(s) != std::string::npos; }
  std::string printed;
};

TEST_F(Session, AWholeRaceOnAutopilotStoresItsStarsBestTimeCoinsAndExperience) {
  SessionOptions o;
  o.mode = "race";
  o.stage = 0;
  o.race = 0;
  o.autopilot = true;
  ASSERT_EQ(Run(o), 0) << printed;
  for (const char* line :
       {"countdown: 3", "countdown: 2", "countdown: 1", "countdown: GO!", "lap: LAP 1/3",
        "lap: LAP 3/3", "finish: won", "results: screen", "saved record:"})
    EXPECT_TRUE(Printed(line)) << line << "\n" << printed;
  // The car stands on show at the sixth start slot, frozen.
  dm::VehicleController* car = dm::VehicleSceneManager::Get().activePlayerVehicle.get();
  ASSERT_TRUE(car);
  dm::Transform& t = car->gameObject()->transform();
  ASSERT_TRUE(t.parent());
  EXPECT_EQ(t.parent(), RaceManager::instance()->checkPointContainer->StartPoint(5));
  // Still on the road where the show put it (not fallen through it).
  EXPECT_LT(dm::Vec3::Distance(t.localPosition(), {0, -1.5f, 0}), 0.3f);
  EXPECT_TRUE(car->disableReset);

  // What storage holds, read back as a new run would.
  GameData::ResetInstance();
  GameData::Load();
  auto& entry = GameData::ModesData().modes[0].stages[0].modesDatas[0];
  auto& saved = GameData::SavedValues().GetRace(0, 0, 0);
  ASSERT_LT(saved.time, 9999) << printed;
  std::vector<float> limits(entry.GetTimes().begin(), entry.GetTimes().end());
  int stars = RaceManager::StarsForTime(saved.time, limits);
  EXPECT_GE(stars, 1);
  EXPECT_EQ(RaceManager::SavedStars(0, 0, 0), stars);
  EXPECT_TRUE(Printed("results: stars " + std::to_string(stars))) << printed;
  // A fresh player earns every star up to the ones of this time, the bonus targets reached in
  // the race and the tricks banked, and nothing else.
  int coins = 0;
  for (int k = 0; k < stars; ++k) coins += entry.GetRewards()[k];
  SessionData& s = *SessionData::Instance();
  int tricks = s.expAir + s.expDrift + s.expCrush;
  int targetCash = 0, targetExp = 0;
  BonusTargetManager* bt = BonusTargetManager::Instance.get();
  ASSERT_TRUE(bt);
  for (size_t i = 0; i < bt->currentTargets.size(); ++i)
    if (Listener* l = bt->currentListeners[i].get(); l && !l->gameObject()->activeSelf()) {
      targetCash += bt->currentTargets[i].rewardCash;
      targetExp += static_cast<int>(bt->currentTargets[i].rewardExp);
    }
  EXPECT_EQ(s.currentTargetsRewards, targetExp);
  EXPECT_EQ(GameData::Money(), coins + targetCash + tricks);
  EXPECT_EQ(GameData::TotalExp(), coins + targetExp + tricks);
  // The race's distance target is reached and paid with the race; the crashes on the way are
  // banked.
  EXPECT_TRUE(Printed("bonus target reached: Free_Distance3000, 200 coins and 100 experience"))
      << printed;
  EXPECT_TRUE(Printed("results: BONUS 100")) << printed;
  EXPECT_GT(s.expCrush, 0) << printed;
  EXPECT_TRUE(Printed("results: CRASH " + std::to_string(s.expCrush))) << printed;
}

TEST_F(Session, AWholeClassicDerbyOnAutopilotRunsToItsResultsAndPrintsTheLeaderboard) {
  SessionOptions o;
  o.mode = "derby";
  o.stage = 0;
  o.race = 0;
  o.autopilot = true;
  ASSERT_EQ(Run(o), 0) << printed;
  for (const char* line : {"scene Derby_Arena", "countdown: GO!", "Enemies left: 2", "finish: classic",
                           "winner: ", "leaderboard 1: ", "leaderboard 3: ", "results: screen",
                           "saved record: total kills"})
    EXPECT_TRUE(Printed(line)) << line << "\n" << printed;
  // Every car of the arena is on the board: the player and the start panel's two bots.
  EXPECT_FALSE(Printed("leaderboard 4: ")) << printed;
  EXPECT_TRUE(Printed("(player)")) << printed;
}

TEST_F(Session, TheSecondArenaWithItsFloodingBasinRunsToItsResultsOnceThePlayerMayEnterIt) {
  SessionOptions o;
  o.mode = "derby";
  o.stage = 0;
  o.race = 1;
  o.autopilot = true;
  ASSERT_EQ(Run(o), 1);
  EXPECT_TRUE(Printed("Derby_Pit is locked: it needs level 2")) << printed;
  while (GameData::Level() < 2) GameData::AddExp(1000);
  GameData::Save(false);
  ASSERT_EQ(Run(o), 0) << printed;
  for (const char* line : {"scene Derby_Pit", "countdown: GO!", "finish: classic", "winner: ",
                           "results: screen", "saved record: total kills"})
    EXPECT_TRUE(Printed(line)) << line << "\n" << printed;
}

TEST_F(Session, AFreeRideOnAutopilotCollectsTheCoinsAndTheNextRunFindsThemGone) {
  SessionOptions o;
  o.mode = "freeride";
  o.autopilot = true;
  o.seconds = 150;
  ASSERT_EQ(Run(o), 0) << printed;
  for (const char* line :
       {"scene Freeride_City", "free ride: 0 of 16 coin(s) collected before, 6 pickup(s)",
        "coin collected: 1/16, wallet 500", "coin collected: 16/16", "pickup collected: Nitro",
        "pickup collected: Shield",
        "saved record: free-ride coins 16 collected, flags 1111111111111111"})
    EXPECT_TRUE(Printed(line)) << line << "\n" << printed;
  // What storage holds, read back over the record in memory: every coin paid once.
  GameData::SavedValues() = SavedValues();
  GameData::Load();
  auto& saved = GameData::SavedValues().GetRace(1, 0, 0);
  EXPECT_EQ(saved.goal, 16);
  EXPECT_GE(GameData::Money(), 16 * 500);

  const int money = GameData::Money();
  // Back to the menu, as the pause's menu button takes the player, and into free ride again.
  ASSERT_TRUE(dm::ui::driver::Tap("MatchUI/HUD/ControlButtons/BtnPause"));
  ASSERT_TRUE(dm::ui::driver::Tap("MatchUI/Pause/BtnMenu"));
  ASSERT_TRUE(UntilSceneLoaded());
  o.seconds = 30;
  // Another zone of the same map: the race number is the zone, as on the zone screen.
  o.race = 2;
  ASSERT_EQ(Run(o), 0) << printed;
  EXPECT_TRUE(Printed("(scene Freeride_City)")) << printed;
  EXPECT_EQ(SessionData::Instance()->currentBiom, 2);
  EXPECT_TRUE(Printed("free ride: 16 of 16 coin(s) collected before")) << printed;
  // The pickups are the match's: every visit has them again.
  EXPECT_TRUE(Printed("pickup collected:")) << printed;
  EXPECT_FALSE(Printed("coin collected:")) << printed;
  GameData::Load();
  EXPECT_EQ(GameData::Money(), money);
}

TEST_F(Session, RestartFromTheResultsRunsTheRaceAfreshAndNextFromThePauseGoesOn) {
  namespace drv = dm::ui::driver;
  SessionOptions o;
  o.mode = "race";
  o.autopilot = true;
  ASSERT_EQ(Run(o), 0) << printed;

  ASSERT_TRUE(drv::Tap("MatchUI/Results/PopupGameOver/Buttons/BtnRestart"));
  ASSERT_TRUE(UntilSceneLoaded());
  EXPECT_EQ(engine().ActiveScene(), "Race_Circuit");
  SessionData& s = *SessionData::Instance();
  EXPECT_FALSE(s.isGameStarted);
  EXPECT_EQ(s.currentRace, 0);
  EXPECT_TRUE(drv::Visible("MatchUI/StartPanel"));
  EXPECT_FALSE(drv::Visible("MatchUI/Results/PopupGameOver"));
  EXPECT_FALSE(RaceManager::instance()->countingToStart);

  ASSERT_TRUE(drv::Tap("MatchUI/StartPanel/BtnStart"));
  ASSERT_TRUE(drv::Tap("MatchUI/HUD/ControlButtons/BtnPause"));
  EXPECT_EQ(dm::Time::timeScale(), 0);
  ASSERT_TRUE(drv::Tap("MatchUI/Pause/BtnNext"));
  ASSERT_TRUE(UntilSceneLoaded());
  EXPECT_EQ(engine().ActiveScene(), "Race_Sprint");
  EXPECT_EQ(s.currentRace, 1);
  EXPECT_EQ(dm::Time::timeScale(), 1);
  float volume = 0;
  dm::AudioMixer::GetFloat("volume", volume);
  EXPECT_NEAR(volume, GameData::ValueToVolume(GameData::VolumeFx(), 0), 0.01);
  EXPECT_TRUE(drv::Visible("MatchUI/StartPanel"));
  // The sprint's own limits are the ones in play now.
  auto& sprint = GameData::ModesData().modes[0].stages[0].modesDatas[1];
  EXPECT_EQ(s.timeReqs, sprint.GetTimes());
}

TEST_F(Session, TheSessionGoesWhereAPlayersTapsGoThroughTheMenuAndTheGarage) {
  // The menu's garage asks to confirm the car on the way to a match.
  SessionOptions o;
  o.mode = "race";
  o.seconds = 3;  // into the countdown
  ASSERT_EQ(Run(o), 0) << printed;
  size_t at = 0;
  for (const char* line : {"menu: tap UI/MainPage/BtnPlay", "menu: tap UI/ModePage/BtnCareer",
                           "menu: tap UI/Stages/Scroll/Grid/Stage0", "scene Race_Circuit",
                           "menu: tap UI/Maps/Scroll/Grid/Map0",
                           "menu: tap UI/Garage/GarageGui/BtnDriveToGame", "countdown: 3"}) {
    size_t found = printed.find(line, at);
    ASSERT_NE(found, std::string::npos) << line << "\n" << printed;
    at = found;
  }
  // What the match plays is what the menu wrote.
  EXPECT_EQ(engine().ActiveScene(), "Race_Circuit");
  SessionData& s = *SessionData::Instance();
  EXPECT_EQ(s.singleMode, SessionData::SingleMode::Race);
  EXPECT_EQ(s.currentStage, 0);
  EXPECT_EQ(s.currentRace, 0);
  EXPECT_FALSE(s.isStartFromGarage);
  auto& entry = GameData::ModesData().modes[0].stages[0].modesDatas[0];
  EXPECT_EQ(s.timeReqs, entry.GetTimes());
}

// A player's way through the menu by its widgets: a car bought, its engine upgraded twice and
// its paint changed in the garage, then a derby zone picked and driven in it; the stored record
// is read back after every step.
TEST_F(Session, AMenuSessionBuysUpgradesAndPaintsACarThenDrivesADerbyInIt) {
  namespace drv = dm::ui::driver;
  for (int i = 0; i < 600 && engine().ActiveScene() != "Menu"; ++i) engine().Step();
  ASSERT_EQ(engine().ActiveScene(), "Menu");
  Frames(5);
  CurrencyManager::Instance()->AddCoins(5000);
  auto tap = [&](const std::string& path) {
    bool landed = drv::Tap(path);
    Frames(20);  // a button acts after its click sequence
    return landed;
  };
  // The record as storage holds it, read beside the one in play.
  SavedValues record;
  auto stored = [&](const std::string& car) -> const SavedValues::CarInfo& {
    dm::SaveKit::Load(GameConstants::SavedValuesKey, true,
                      [&](std::optional<std::string> bytes, dm::SaveResult, const std::string&) {
                        std::string why;
                        auto read = bytes ? SavedValues::Deserialize(*bytes, &why) : std::nullopt;
                        record = read ? *read : SavedValues();
                      });
    static const SavedValues::CarInfo none;
    for (const auto& c : record.carInfos)
      if (c.Name == car) return c;
    return none;
  };
  const std::string gui = "UI/Garage/GarageGui";
  ASSERT_TRUE(tap("UI/MainPage/BtnGarage"));
  ASSERT_TRUE(drv::Visible(gui));
  ASSERT_FALSE(stored("CAR_BOLT").IsUnlocked);
  EXPECT_EQ(record.Money, 5000);

  ASSERT_TRUE(tap(gui + "/Cars/Grid/CAR_BOLT"));
  EXPECT_EQ(drv::Text(gui + "/MainName"), "Bolt");
  ASSERT_TRUE(tap(gui + "/BtnsLock/BtnCoins"));
  EXPECT_TRUE(stored("CAR_BOLT").IsUnlocked);
  EXPECT_EQ(record.Money, 3500);
  // The shop's popup stands over the garage until the player closes it.
  ASSERT_TRUE(drv::Visible("UI/Popups/BuySuccess"));
  ASSERT_TRUE(tap("UI/Popups/BuySuccess/BtnOk"));
  auto& cars = GameData::carInfos();
  const int bolt = static_cast<int>(
      std::find_if(cars.begin(), cars.end(), [](auto& c) { return c.prefsName == "CAR_BOLT"; }) -
      cars.begin());
  EXPECT_EQ(GameData::PlayerCar(), bolt);

  ASSERT_TRUE(tap(gui + "/BtnsUnlock/BtnUpgrade"));
  for (int level = 1; level <= 2; ++level) {
    ASSERT_TRUE(tap(gui + "/SpecWindow/UpgradeGroup/BtnCoins"));
    EXPECT_EQ(stored("CAR_BOLT").EngineSaved, level);
  }
  EXPECT_EQ(record.Money, 3470);
  ASSERT_TRUE(tap(gui + "/SpecWindow/BtnClose"));

  ASSERT_TRUE(tap(gui + "/BtnsUnlock/BtnCustomize"));
  ASSERT_TRUE(tap(gui + "/CustomizeWindow/Categories/Category3"));
  const std::string items = gui + "/CustomizeWindow/Items";
  ASSERT_TRUE(tap(items + "/List/Grid/Item1"));
  EXPECT_EQ(stored("CAR_BOLT").SkinNum, 0) << "a preview stores nothing";
  ASSERT_TRUE(tap(items + "/BuyGroup/BtnCoins"));
  EXPECT_EQ(stored("CAR_BOLT").SkinNum, 1);
  EXPECT_EQ(record.Money, 2945);
  // The popup, the windows and the garage closed as a player closes them.
  ASSERT_TRUE(drv::Visible("UI/Popups/BuySuccess"));
  ASSERT_TRUE(tap("UI/Popups/BuySuccess/BtnOk"));
  ASSERT_TRUE(tap(items + "/BtnBack"));
  ASSERT_TRUE(tap(gui + "/CustomizeWindow/Categories/BtnClose"));
  ASSERT_TRUE(tap(gui + "/BtnBackToMain"));
  ASSERT_TRUE(drv::Visible("UI/MainPage"));
  ASSERT_FALSE(drv::Visible(gui));

  // On to a derby zone: the garage asks to confirm the car, and the match is driven in it.
  SessionOptions o;
  o.mode = "derby";
  o.autopilot = true;
  ASSERT_EQ(Run(o), 0) << printed;
  size_t at = 0;
  for (const char* line :
       {"menu: tap UI/ModePage/BtnDerby", "menu: tap UI/DerbyModes/BtnClassic",
        "(scene Derby_Arena)", "menu: tap UI/DerbyMaps/Scroll/Grid/Zone0",
        "menu: tap UI/Garage/GarageGui/BtnDriveToGame", "autopilot: driving Bolt", "countdown: GO!",
        "finish: classic", "saved record: total kills"}) {
    size_t found = printed.find(line, at);
    ASSERT_NE(found, std::string::npos) << line << "\n" << printed;
    at = found;
  }
  dm::VehicleController* car = dm::VehicleSceneManager::Get().activePlayerVehicle.get();
  ASSERT_TRUE(car);
  CarStats* stats = car->GetComponent<CarStats>();
  ASSERT_TRUE(stats);
  EXPECT_EQ(stats->myInfo.prefsName, "CAR_BOLT");
  EXPECT_EQ(stats->carData.EngineSaved, 2);
  EXPECT_EQ(stats->carData.SkinNum, 1);
  // What the derby paid comes on top of what the garage left; the car is as bought.
  const SavedValues::CarInfo& after = stored("CAR_BOLT");
  EXPECT_TRUE(after.IsUnlocked);
  EXPECT_EQ(after.EngineSaved, 2);
  EXPECT_EQ(after.SkinNum, 1);
  EXPECT_EQ(GameData::PlayerCar(), bolt);
  EXPECT_GT(record.Money, 2945);
  EXPECT_TRUE(Printed("saved record: money " + std::to_string(record.Money))) << printed;
  EXPECT_TRUE(Printed("saved record: total kills " + std::to_string(record.TotalKills))) << printed;
}

TEST_F(Session, AMapOutsideItsListsViewIsDraggedIntoViewBeforeTheTap) {
  // Six maps in the first stage: the last ones stand beyond the list's right edge.
  auto& maps = GameData::ModesData().modes[0].stages[0].modesDatas;
  maps.resize(6, maps[0]);
  for (auto& m : maps) m.starReq = 0;
  SessionOptions o;
  o.mode = "race";
  o.race = 5;
  o.seconds = 2;
  ASSERT_EQ(Run(o), 0) << printed;
  EXPECT_TRUE(Printed("menu: drag UI/Maps/Scroll/Grid/Map")) << printed;
  EXPECT_TRUE(Printed("menu: tap UI/Maps/Scroll/Grid/Map5")) << printed;
  EXPECT_EQ(SessionData::Instance()->currentRace, 5);
  EXPECT_EQ(engine().ActiveScene(), "Race_Circuit");
}

TEST_F(Session, NextAfterAStagesLastRaceReopensTheCareerWithTheStarsJustEarned) {
  namespace drv = dm::ui::driver;
  GameData::ModesData().modes[0].stages[0].modesDatas.resize(1);  // the race ends its stage
  SessionOptions o;
  o.mode = "race";
  o.autopilot = true;
  ASSERT_EQ(Run(o), 0) << printed;
  int stars = RaceManager::SavedStars(0, 0, 0);
  ASSERT_GE(stars, 1) << printed;

  ASSERT_TRUE(drv::Tap("MatchUI/Results/PopupGameOver/Buttons/BtnNext"));
  ASSERT_TRUE(UntilSceneLoaded());
  EXPECT_EQ(engine().ActiveScene(), "Menu");
  EXPECT_TRUE(drv::Visible("UI/Stages"));
  EXPECT_FALSE(drv::Visible("UI/MainPage"));
  EXPECT_EQ(SessionData::Instance()->lastMenuState, SessionData::LastMenuState::MainPage);
  // The first menu start after the first one offers the daily rewards over the page.
  ASSERT_TRUE(drv::Visible("UI/Popups/DailyRewards"));
  ASSERT_TRUE(drv::Tap("UI/Popups/DailyRewards/BtnClose"));
  Frames(30);
  EXPECT_FALSE(drv::Visible("UI/Popups/DailyRewards"));
  ASSERT_TRUE(drv::Tap("UI/Stages/Scroll/Grid/Stage0"));
  Frames(1);
  int shown = 0;
  for (int k = 0; k < 3; ++k)
    if (auto* star =
            drv::Get<dm::ui::Sprite>("UI/Maps/Scroll/Grid/Map0/Stars/Star" + std::to_string(k)))
      shown += star->spriteName == "star_on" ? 1 : 0;
  EXPECT_EQ(shown, stars);
}

TEST_F(Session, AChoiceTheMenuWouldRefuseEndsWithAClearMessage) {
  struct Case {
    std::string mode;
    int stage, race;
    std::string says;
  } cases[] = {{"race", 7, 0, "has no stage 7"},
               {"race", 0, 9, "has no race 9"},
               {"race", 1, 0, "is locked: it needs level 3"},
               {"race", 0, 1, "is locked: it needs 1 star(s) from the races before it"},
               {"freeride", 0, 3, "free ride offers no zone 3 on Freeride_City"}};
  for (auto& c : cases) {
    SessionOptions o;
    o.mode = c.mode;
    o.stage = c.stage;
    o.race = c.race;
    EXPECT_EQ(Run(o), 1) << c.says;
    EXPECT_TRUE(Printed(c.says)) << printed;
  }
}

TEST_F(Session, GivenSecondsEndTheSessionAfterThatMuchGameTime) {
  SessionOptions o;
  o.mode = "race";
  o.seconds = 6;  // into the countdown, long before any finish
  const double before = engine().time();
  EXPECT_EQ(Run(o), 0) << printed;
  EXPECT_TRUE(Printed("session: ended after 6 s of game time, as --seconds asked")) << printed;
  EXPECT_TRUE(Printed("saved record:")) << printed;
  EXPECT_FALSE(Printed("finish:")) << printed;
  EXPECT_NEAR(engine().time() - before, 6.0, 0.05);
}

TEST_F(Session, ABrokenTextsFileIsToldAndTheRaceStillRunsToItsResults) {
  const std::string old = dm::Resources::ContentRoot();
  const std::string dir = dmtest::TempDir("content");
  std::filesystem::copy(old, dir, std::filesystem::copy_options::recursive);
  std::ofstream(dir + "/Texts/Localization.json") << "{\"languages\": [";
  dm::Resources::SetContentRoot(dir);
  dm::Localization::Unload();
  dmtest::LogCapture log;
  SessionOptions o;
  o.mode = "race";
  o.autopilot = true;
  int rc = -1;
  EXPECT_NO_THROW(rc = Run(o));
  dm::Resources::SetContentRoot(old);
  dm::Localization::Unload();
  EXPECT_EQ(rc, 0) << printed;
  EXPECT_TRUE(Printed("results: screen")) << printed;
  EXPECT_TRUE(log.Contains("Texts/Localization.json")) << "the broken file is named";
}

}  // namespace
