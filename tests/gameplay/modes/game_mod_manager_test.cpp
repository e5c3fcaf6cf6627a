// The match bootstrap: the mode from the session or the room, the one mode manager it makes,
// the bots' names, and the bots' reset rules on a race map.
#include <set>

#include "state/RoomState.h"
#include "tests/gameplay/race_fixture.h"

namespace dmtest {
namespace {

class GameModManagerTest : public RaceTest {
 protected:
  // A bootstrap on an empty stage, woken with the session as it stands.
  GameModManager* Boot() {
    return dm::CreateObject("GameModManager")->AddComponent<GameModManager>();
  }
};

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
    EXPECT_TRUE(dm::GameObject::Find(c.manager)) << c.manager;
    EXPECT_TRUE(s->isGameOn);
    ASSERT_TRUE(engine().LoadScene("Race_Circuit"));
    Frames(1);
  }
}

TEST_F(GameModManagerTest, UnknownRoomModeKeepsThePreviousOne) {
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
  EXPECT_EQ(s->currentRace, 0);
  EXPECT_EQ(s->currentModeData, &GameData::ModesData().modes[1].stages[0].modesDatas[0]);
}

TEST_F(GameModManagerTest, OfflineRaceBootstrapsOneRaceManagerAndZeroesTheRewards) {
  SessionData* s = SessionData::Instance();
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
  EXPECT_TRUE(static_cast<bool>(GameHooks::isMatchRunning) && GameHooks::isMatchRunning());
}

TEST_F(GameModManagerTest, BotsGetDistinctNamesFromThePool) {
  GameModManager* gm = Boot();
  ASSERT_EQ(gm->botNames.size(), 15u);
  std::set<std::string> names;
  for (int i = 0; i < 15; ++i) names.insert(gm->GetName());
  EXPECT_EQ(names.size(), 15u);
  // An empty pool is drawn afresh.
  EXPECT_FALSE(gm->GetName().empty());
  EXPECT_EQ(gm->botNames.size(), 14u);
}

TEST_F(GameModManagerTest, ANamesDrawLongerThanTheListFails) {
  size_t n = BotNameGenerator::CurrentNamesList().names.size();
  EXPECT_NO_THROW(BotNameGenerator::GetRandomNames(static_cast<int>(n)));
  try {
    BotNameGenerator::GetRandomNames(static_cast<int>(n) + 1);
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Asking for more random names than there actually are!");
  }
}

TEST_F(GameModManagerTest, RespawnWithoutAPlayerCarDoesNothing) {
  GameModManager* gm = Boot();
  gm->RespawnCar();
  gm->Win3stars();
  SUCCEED();
}

// The two ten-second rules for offline bots.
class BotResetTest : public RaceTest {
 protected:
  void SetUp() override {
    RaceTest::SetUp();
    LoadRace(0, 0);
    UntilGrid();
    Tap();
    while (rm()->countingToStart) Frames(1);
    bot_ = CarSpawner::bot_list[0]->car();
    record_ = bot_->GetComponent<CarInfo>();
    // Held still: the bot neither drives nor comes nearer to its gate.
    bot_->canControl = false;
  }
  void Pass(CarInfo* r, int n) {
    for (int i = 0; i < n; ++i)
      rm()->CarInfoEnteredCheckpoint(
          r, rm()->checkPointContainer->GetNextPoint(&r->nextPoint->transform()));
  }
  dm::VehicleController* bot_ = nullptr;
  CarInfo* record_ = nullptr;
};

TEST_F(BotResetTest, ABotFallenBehindIsBroughtUpToThePlayersPreviousGate) {
  CarInfo* me = playerRecord();
  Pass(me, 3);
  Pass(record_, 1);
  engine().RunFor(10.2);
  EXPECT_EQ(record_->checkPointsPassed, 2);
  EXPECT_EQ(record_->currentPoint.get(), me->prevPoint.get());
  EXPECT_EQ(record_->nextPoint.get(), me->currentPoint.get());
  EXPECT_LT(dm::Vec3::Distance(bot_->transform()->position(),
                               record_->currentPoint->transform().position()),
            6.0f);
}

TEST_F(BotResetTest, AStuckBotAheadGoesBackToItsOwnRespawnPoint) {
  Pass(record_, 2);
  dm::GameObject* respawn = record_->respawnTransform.get();
  engine().RunFor(10.2);
  EXPECT_EQ(record_->checkPointsPassed, 2);
  EXPECT_EQ(record_->respawnTransform.get(), respawn);
  EXPECT_LT(dm::Vec3::Distance(bot_->transform()->position(), respawn->transform().position()),
            6.0f);
}

}  // namespace
}  // namespace dmtest
