// The match bootstrap: the mode from the session or the room, the one mode manager it makes,
// the bots' names.
#include <set>

#include "gameplay/modes/OnlineFreeRide.h"
#include "online/DerbyManagerOnline.h"
#include "online/FreemodeManagerOnline.h"
#include "online/RaceManagerOnline.h"
#include "state/RoomState.h"
#include "tests/gameplay/race_fixture.h"

namespace dmtest {
namespace {

// Each test first writes the session, and online also the room's properties, then wakes a
// bootstrap and reads back what it wrote into the session. Mode, race and zone are settled as soon
// as the component is added, while the mode's own manager is looked for only after a frame has
// run. Tests that need a real race go through LoadRace instead, and the last ones check the bot
// names and the developer wins.
class GameModManagerTest : public RaceTest {
 protected:
  // A bootstrap on an empty stage, woken with the session as it stands.
  GameModManager* Boot() {
    return dm::CreateObject("GameModManager")->AddComponent<GameModManager>();
  }
};

// One room as the server describes it, then what the session and the scene must hold. For free
// ride the room's race number is the zone: race 3 gives currentRace 0 and currentBiom 3, while
// race 1 of a race stays currentRace 1.
struct RoomCase {
  std::string mode;
  int race;
  SessionData::MultiMode multiMode;
  int currentRace, currentBiom;
  const char* manager;
};

TEST_F(GameModManagerTest, OnlineModeComesFromTheRoom) {
  for (const RoomCase& c :
       {RoomCase{"FREE", 3, SessionData::MultiMode::Freeride, 0, 3, "FreemodeManagerOnline"},
        RoomCase{"RACE", 1, SessionData::MultiMode::Race, 1, 1, "RaceManagerOnline"},
        RoomCase{"DERBY", 0, SessionData::MultiMode::Derby, 0, 0, "DerbyManagerOnline"}}) {
    SCOPED_TRACE(c.mode);
    SessionData* s = SessionData::Instance();
    s->MultiplayerMode = true;
    // Place and stage start with leftovers of an earlier match, so the zeros expected below can
    // only come from the bootstrap.
    s->place = 5;
    s->currentStage = 2;
    RoomState& room = RoomState::Current();
    room.properties = {{"Mode", c.mode}, {"Race", c.race}, {"DerbyMode", 1}, {"Bank", 600}};
    Boot();
    EXPECT_EQ(s->multiMode, c.multiMode);
    EXPECT_EQ(s->currentStage, 0);
    EXPECT_EQ(s->currentRace, c.currentRace);
    EXPECT_EQ(s->currentBiom, c.currentBiom);
    EXPECT_EQ(s->derbyMode, SessionData::DerbyMode::Deathmatch);
    if (c.mode == "RACE") {
      EXPECT_EQ(s->place, 0);
      EXPECT_EQ(s->currentBank, 600);
    }
    Frames(1);
    dm::GameObject* made = dm::GameObject::Find(c.manager);
    ASSERT_TRUE(made) << c.manager;
    // The online manager itself, which the match then reaches as its own kind of manager.
    if (c.mode == "FREE") {
      EXPECT_TRUE(made->GetComponent<FreemodeManagerOnline>());
      // The cast proves that the handle shared with the offline code points at the online class,
      // not merely at some manager.
      EXPECT_TRUE(dynamic_cast<FreemodeManagerOnline*>(OnlineFreeRide::Current.get()));
    } else if (c.mode == "RACE") {
      EXPECT_TRUE(made->GetComponent<RaceManagerOnline>());
      EXPECT_TRUE(dynamic_cast<RaceManagerOnline*>(RaceManager::instance()));
    } else {
      EXPECT_TRUE(made->GetComponent<DerbyManagerOnline>());
      EXPECT_TRUE(dynamic_cast<DerbyManagerOnline*>(DerbyManager::Instance.get()));
    }
    EXPECT_TRUE(s->isGameOn);
    ASSERT_TRUE(engine().LoadScene("Race_Circuit"));
    Frames(1);
  }
}

TEST_F(GameModManagerTest, UnknownRoomModeKeepsThePreviousOne) {
  // The session has to be woken before the log is enabled, or its waking would switch the log off
  // again and the message would be missed.
  SessionData* s = SessionData::Instance();
  dm::Log::SetEnabled(true);  // the session switches the game's log off when it wakes
  LogCapture log;
  s->MultiplayerMode = true;
  s->multiMode = SessionData::MultiMode::Derby;
  RoomState::Current().properties = {{"Mode", std::string("SOCCER")}, {"Race", 0}};
  Boot();
  EXPECT_TRUE(log.Contains("WTF mode"));
  EXPECT_EQ(s->multiMode, SessionData::MultiMode::Derby);
}

TEST_F(GameModManagerTest, OfflineFreeRideTakesTheZoneAsBiome) {
  SessionData* s = SessionData::Instance();
  s->MultiplayerMode = false;
  s->singleMode = SessionData::SingleMode::Freeride;
  s->currentStage = 0;
  s->currentRace = 2;
  Boot();
  EXPECT_EQ(s->currentBiom, 2);
  // Zone 2 moves to the biome and the race index falls back to 0, so the entry taken is
  // modesDatas[0], not modesDatas[2].
  EXPECT_EQ(s->currentRace, 0);
  EXPECT_EQ(s->currentModeData, &GameData::ModesData().modes[1].stages[0].modesDatas[0]);
}

TEST_F(GameModManagerTest, OfflineRaceBootstrapsOneRaceManagerAndZeroesTheRewards) {
  SessionData* s = SessionData::Instance();
  // Non-zero rewards left from a previous match; without the reset they would be carried into this
  // one.
  s->currentCoinReward = 70;
  s->currentExpReward = 30;
  LoadRace(0, 0);
  Frames(1);
  EXPECT_EQ(s->currentCoinReward, 0);
  EXPECT_EQ(s->currentExpReward, 0);
  EXPECT_FALSE(s->isGameOn);
  EXPECT_EQ(engine().FindObjectsOfType<RaceManager>().size(), 1u);
  EXPECT_TRUE(dm::GameObject::Find("RaceManager"));
  EXPECT_EQ(Events("GameModeStarted"), std::vector<std::string>{R"({"Single_Race":""})"});
  // The manager's creation spawned three bots and the player at once.
  EXPECT_EQ(CarSpawner::bot_list.size(), 3u);
  EXPECT_TRUE(player());
  // The hook is tested for being set before it is called. A match already counts as running here
  // although isGameOn is still false.
  EXPECT_TRUE(static_cast<bool>(GameHooks::isMatchRunning) && GameHooks::isMatchRunning());
}

TEST_F(GameModManagerTest, BotsGetDistinctNamesFromThePool) {
  GameModManager* gm = Boot();
  ASSERT_EQ(gm->botNames.size(), 15u);
  std::set<std::string> names;
  // Fifteen draws use up the pool exactly, so a set of 15 means no name came twice. The sixteenth
  // draw refills it to 15 and takes one, leaving 14.
  for (int i = 0; i < 15; ++i) names.insert(gm->GetName());
  EXPECT_EQ(names.size(), 15u);
  // An empty pool is drawn afresh.
  EXPECT_FALSE(gm->GetName().empty());
  EXPECT_EQ(gm->botNames.size(), 14u);
}

TEST_F(GameModManagerTest, ANamesDrawLongerThanTheListFails) {
  size_t n = BotNameGenerator::CurrentNamesList().names.size();
  // Asking for exactly the whole list is still allowed; one more is the first count that throws.
  EXPECT_NO_THROW(BotNameGenerator::GetRandomNames(static_cast<int>(n)));
  try {
    BotNameGenerator::GetRandomNames(static_cast<int>(n) + 1);
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Asking for more random names than there actually are!");
  }
}

TEST_F(GameModManagerTest, RespawnAndDeveloperWinWithoutACarOrARaceChangeNothing) {
  GameModManager* gm = Boot();
  // Counted after the bootstrap is made, so its own object is part of the baseline, and no frame
  // runs before the second count.
  const size_t objects = engine().Objects().size();
  const int money = GameData::Money(), exp = GameData::TotalExp();
  gm->RespawnCar();
  gm->Win3stars();
  EXPECT_EQ(engine().Objects().size(), objects) << "nothing was made";
  EXPECT_FALSE(dm::VehicleSceneManager::Instance() &&
               dm::VehicleSceneManager::Instance()->activePlayerVehicle)
      << "no car was spawned";
  EXPECT_FALSE(RaceManager::instance());
  EXPECT_EQ(GameData::Money(), money);
  EXPECT_EQ(GameData::TotalExp(), exp);
  EXPECT_TRUE(Events("GameModeFinished").empty()) << "no race was finished";
}

TEST_F(GameModManagerTest, ADeveloperWinBeforeTheGridSetsTheStarsAndFinishesNothing) {
  LoadRace(0, 0);
  // Stops at the first frame that has a race manager, since running on would let the grid be
  // prepared and the player's record appear.
  for (int i = 0; i < 5 && !rm(); ++i) Frames(1);
  ASSERT_TRUE(rm());
  ASSERT_FALSE(rm()->GetPlayerInfo()) << "the grid is not prepared yet";
  GameModManager::Instance->Win2stars();
  EXPECT_EQ(rm()->stars, 2);
  EXPECT_TRUE(Events("GameModeFinished").empty());
  // Once the grid stands the preset count is the one the finish pays.
  UntilGrid();
  // The 1 replaces the 2 set earlier and is still there after the finish. A single event in total
  // shows that the early call finished nothing.
  GameModManager::Instance->Win1stars();
  ASSERT_TRUE(playerRecord());
  EXPECT_TRUE(playerRecord()->isFinished());
  EXPECT_EQ(rm()->stars, 1);
  EXPECT_EQ(Events("GameModeFinished").size(), 1u);
}

}  // namespace
}  // namespace dmtest
