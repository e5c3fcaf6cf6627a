// The race manager on the circuit and the sprint: the grid, the countdown's phases, gates and
// laps, places, the wrong-way check, the stars, rewards and best time at the finish, and whole
// races to the finish.
#include <array>
#include <cmath>

#include "gameplay/car/CarHealth.h"
#include "gameplay/modes/MatchHud.h"
#include "gameplay/modes/MatchNotices.h"
#include "gameplay/scoring/Listener.h"
#include "gameplay/scoring/ScoreCounter.h"
#include "gameplay/world/CameraManager.h"
#include "state/CurrencyManager.h"
#include "state/GameHooks.h"
#include "state/RoomState.h"
#include "tests/gameplay/race_fixture.h"

namespace dmtest {
namespace {

using dm::Vec3;

class RaceManagerTest : public RaceTest {
 protected:
  std::vector<CarInfo*> Records() {
    std::vector<CarInfo*> out;
    for (auto& r : rm()->_carInfos)
      if (r) out.push_back(r.get());
    return out;
  }
  dm::Transform* Gate(int i) { return rm()->checkPointContainer->transform()->GetChild(i); }
  // Moves a car's body to a point at once (before the next physics step reads it).
  static void Place(dm::VehicleController* car, Vec3 p) {
    car->rigid()->SetPosition(p);
    car->rigid()->SetVelocity(Vec3::Zero());
  }
  // The record passes gates in order, as the gate triggers would report them.
  void PassGates(CarInfo* record, int n) {
    auto* cpc = rm()->checkPointContainer.get();
    for (int i = 0; i < n && !record->isFinished(); ++i)
      rm()->CarInfoEnteredCheckpoint(record, cpc->GetNextPoint(&record->nextPoint->transform()));
  }
};

TEST_F(RaceManagerTest, GridPutsThePlayerOnSlotZeroAndTheBotsBehind) {
  LoadRace(0, 0);
  UntilGrid();
  CheckPointsContainer* track = rm()->checkPointContainer.get();
  ASSERT_GE(track->startPoints.size(), 6u);
  auto cars = dm::VehicleSceneManager::Get().allVehicles();
  ASSERT_EQ(cars.size(), 4u);  // three bots and the player
  EXPECT_EQ(cars[0], player());
  for (size_t i = 0; i < cars.size(); ++i) {
    dm::Transform* slot = track->StartPoint(static_cast<int>(i));
    EXPECT_LT(Vec3::Distance(cars[i]->transform()->position(), slot->position()), 0.5f) << i;
    EXPECT_FALSE(cars[i]->canControl);
    EXPECT_FLOAT_EQ(cars[i]->RearLeftWheelCollider->mass, 1);
    ASSERT_TRUE(cars[i]->GetComponent<CarInfo>());
    EXPECT_EQ(cars[i]->GetComponent<CarInfo>()->nextPoint.get(), Gate(1)->gameObject());
  }
  EXPECT_EQ(playerRecord(), player()->GetComponent<CarInfo>());
  EXPECT_EQ(CarSpawner::bot_list.size(), 3u);
}

TEST_F(RaceManagerTest, CountdownBrakesUntilThreeThenHoldsAtFullThrottleUntilPlay) {
  LoadRace(0, 0);
  UntilGrid();
  Tap();
  EXPECT_TRUE(SessionData::Instance()->isGameStarted);
  EXPECT_EQ(InGameGUI::Instance->raceCountdown->text, "4");
  double tap = engine().time();
  bool sawBrake = false, sawLaunch = false;
  while (rm()->countingToStart) {
    Frames(1);
    float t = rm()->countingTimer;
    double since = engine().time() - tap;
    if (!rm()->countingToStart) break;
    for (dm::VehicleController* car : dm::VehicleSceneManager::Get().allVehicles()) {
      if (t >= 3) {
        sawBrake = true;
        EXPECT_EQ(car->brakeInput, 1) << since;
        EXPECT_EQ(car->handbrakeInput, 1) << since;
        EXPECT_FALSE(car->rigid()->isKinematic()) << since;
      } else {
        sawLaunch = true;
        EXPECT_TRUE(car->rigid()->isKinematic()) << since;
        EXPECT_EQ(car->throttleInput, 1) << since;
        EXPECT_EQ(car->brakeInput, 0) << since;
        EXPECT_GT(t, 0.8f);
      }
    }
    ASSERT_LT(since, 4.0);
  }
  EXPECT_TRUE(sawBrake);
  EXPECT_TRUE(sawLaunch);
  // Play starts 3.2 s after the tap, within a frame.
  EXPECT_NEAR(engine().time() - tap, 3.2, 1.0 / 60 + 1e-3);
  EXPECT_EQ(rm()->countingTimer, 0);
  EXPECT_FALSE(InGameGUI::Instance->raceCountdown->gameObject()->activeSelf());
  for (CarInfo* r : Records()) {
    EXPECT_TRUE(r->isRaceStarted);
    auto* car = r->GetComponent<dm::VehicleController>();
    EXPECT_TRUE(car->canControl);
    EXPECT_FALSE(car->rigid()->isKinematic());
    EXPECT_FLOAT_EQ(car->RearLeftWheelCollider->mass, car->rigid()->mass() / 15);
  }
  // After the start nothing holds the brakes any more.
  player()->brakeInput = 0;
  Frames(1);
  EXPECT_EQ(player()->handbrakeInput, 0);
}

struct LapCase {
  int stage, race;
  int gates;  // gates the player passes to finish
  std::vector<int> lapsAt;
};

TEST_F(RaceManagerTest, GatesCountLapsAndTheFinishOnBothMaps) {
  for (const LapCase& c : {LapCase{0, 0, 24, {8, 16, 24}}, LapCase{0, 1, 6, {6}}}) {
    SCOPED_TRACE(c.race);
    LoadRace(c.stage, c.race);
    UntilGrid();
    CarInfo* me = playerRecord();
    int G = rm()->checkPointContainer->GateCount();
    std::vector<int> lapsAt;
    int lastLaps = 0;
    for (int p = 1; p <= c.gates + 2 && !me->isFinished(); ++p) {
      PassGates(me, 1);
      if (me->lapsPassed != lastLaps) lapsAt.push_back(me->checkPointsPassed);
      lastLaps = me->lapsPassed;
    }
    EXPECT_EQ(lapsAt, c.lapsAt);
    EXPECT_TRUE(me->isFinished());
    EXPECT_EQ(me->checkPointsPassed, c.gates);
    EXPECT_EQ(me->lapsPassed, rm()->lapsToFinish);
    // The last gate passed: the start gate on the circuit, the last one on the sprint.
    EXPECT_EQ(me->currentPoint.get(), Gate(c.race == 0 ? 0 : G - 1)->gameObject());
  }
}

TEST_F(RaceManagerTest, GateTriggersTakeOnlyTheNextGateAndThePlayerMustTouchItsInnerBox) {
  LoadRace(0, 0);
  UntilGrid();
  Tap();
  while (rm()->countingToStart) Frames(1);
  CarInfo* me = playerRecord();
  dm::VehicleController* car = player();
  // Gate 2 is not the next gate: nothing happens.
  Place(car, Gate(2)->position());
  Frames(3);
  EXPECT_EQ(me->checkPointsPassed, 0);
  // The widened outer half of gate 1 does not count for the player...
  Vec3 side = Gate(1)->right();
  Place(car, Gate(1)->position() + side * 12.5f + Vec3(0, -1, 0));
  Frames(3);
  EXPECT_EQ(me->checkPointsPassed, 0);
  // ...but does for a bot.
  dm::VehicleController* bot = CarSpawner::bot_list[0]->car();
  CarInfo* botRecord = bot->GetComponent<CarInfo>();
  Place(bot, Gate(1)->position() + side * 12.5f + Vec3(0, -1, 0));
  Frames(3);
  EXPECT_EQ(botRecord->checkPointsPassed, 1);
  // The player through the middle of the gate passes it once.
  Place(car, Gate(1)->position() - Gate(1)->forward() * 15 + Vec3(0, -1, 0));
  Frames(3);
  Place(car, Gate(1)->position() + Vec3(0, -1, 0));
  Frames(3);
  EXPECT_EQ(me->checkPointsPassed, 1);
  EXPECT_EQ(me->nextPoint.get(), Gate(2)->gameObject());
  EXPECT_EQ(me->respawnTransform.get(), Gate(1)->gameObject());
}

TEST_F(RaceManagerTest, ArchTurnsHalfWayThroughEachLap) {
  LoadRace(0, 0);
  UntilGrid();
  CarInfo* me = playerRecord();
  StartFinObject* arch = rm()->startFin.get();
  ASSERT_TRUE(arch);
  PassGates(me, 3);
  Frames(1);
  EXPECT_FALSE(arch->speed->activeSelf());
  PassGates(me, 1);  // 4 = 8 / 2
  Frames(1);
  EXPECT_TRUE(arch->speed->activeSelf());
  EXPECT_FALSE(arch->start->activeSelf());
  PassGates(me, 16);  // 20 = 8 * 2 + 4: the last lap
  Frames(1);
  EXPECT_TRUE(arch->finish->activeSelf());
  EXPECT_FALSE(arch->speed->activeSelf());
}

TEST_F(RaceManagerTest, PlacesAreRecountedEveryFrame) {
  LoadRace(0, 0);
  UntilGrid();
  Tap();
  auto records = Records();
  ASSERT_EQ(records.size(), 4u);
  CarInfo* me = playerRecord();
  CarInfo* other = records[1];
  // Ahead of the grid, the player is nearest to gate 1.
  player()->transform()->SetPosition(Gate(1)->position() - Gate(1)->forward() * 5);
  EXPECT_EQ(rm()->GetCurrentPosition(me), 1);
  other->checkPointsPassed = 1;
  EXPECT_EQ(rm()->GetCurrentPosition(me), 2);
  Frames(1);
  EXPECT_EQ(InGameGUI::Instance->racePosition->text, "2/4");
  other->checkPointsPassed = 0;
  Frames(1);
  EXPECT_EQ(InGameGUI::Instance->racePosition->text, "1/4");
  // Equal gates and equal distance: both take the larger place.
  auto* car = other->GetComponent<dm::VehicleController>();
  car->transform()->SetPosition(player()->transform()->position());
  EXPECT_EQ(rm()->GetCurrentPosition(me), rm()->GetCurrentPosition(other));
  // A finished car is ahead whatever its gates.
  other->SetFinished(true);
  EXPECT_GT(rm()->GetCurrentPosition(me), 1);
}

TEST_F(RaceManagerTest, WrongWayShowsOnlyPastTheMargin) {
  LoadRace(0, 0);
  UntilGrid();
  CarInfo* me = playerRecord();
  dm::Transform* next = &me->nextPoint->transform();
  Vec3 dir = next->forward();
  // Nearest approach: 10 m before the gate (squared 100).
  player()->transform()->SetPosition(next->position() - dir * 10);
  Frames(1);
  EXPECT_FLOAT_EQ(rm()->minDistance, me->distanceToNextPoint());
  struct Step {
    float back;  // metres behind the gate
    bool warned;
  };
  // 1600 more in squared distance than the best: sqrt(1700) ~ 41.23 m.
  for (Step s : {Step{41.0f, false}, Step{41.5f, true}}) {
    player()->transform()->SetPosition(next->position() - dir * s.back);
    Frames(1);
    EXPECT_EQ(rm()->wrongDirection_time > 0, s.warned) << s.back;
  }
  // The sign counts 5 s down: the time grows while the car stays wrong.
  player()->transform()->SetPosition(next->position() - dir * 60);
  Frames(30);
  EXPECT_NEAR(rm()->wrongDirection_time, 31.0f / 60, 1e-3);
  // Coming back more than 1000 (squared) nearer restarts the tracking from there.
  player()->transform()->SetPosition(next->position() - dir * 20);
  Frames(1);
  EXPECT_EQ(rm()->wrongDirection_time, 0);
  EXPECT_EQ(rm()->oldDistance, 0);
}

struct StarCase {
  float time;
  float savedBest;  // 9999: never finished
  int preset;
  int stars;
  int oldStars;
  int savedStars;  // what the menu counts from the kept best time afterwards
};

TEST_F(RaceManagerTest, StarsAndRewardsAtTheTimeLimits) {
  // Stage 1 race 1 has an authored table: times 9999 / 300 / 140, rewards 150 / 250 / 400.
  const std::vector<StarCase> cases = {
      {140.0f, 9999, 0, 3, 0, 3},    // on the third limit
      {140.01f, 9999, 0, 2, 0, 2},   // just over it
      {300.0f, 9999, 0, 2, 0, 2},    // on the second limit
      {300.5f, 9999, 0, 1, 0, 1},    // just over it
      {140.0f, 300.0f, 0, 3, 2, 3},  // a saved best on the second limit already earned two stars
      {120.0f, 140.0f, 0, 3, 3, 3},  // all three were earned before: no star pays again
      {100.0f, 9999, 2, 2, 0, 3},    // a preset count stays
  };
  const int rewards[3] = {150, 250, 400};
  for (const StarCase& c : cases) {
    SCOPED_TRACE(c.time);
    ResetGameState();
    LoadRace(1, 1);
    UntilGrid();
    GameData::SavedValues().GetRace(0, 1, 1).time = c.savedBest;
    int coins0 = CurrencyManager::Instance()->coins, exp0 = GameData::TotalExp();
    SessionData::Instance()->currentCoinReward = 25;  // a bonus target booked during the race
    CarInfo* me = playerRecord();
    me->timerSinceStartRace = c.time;
    rm()->stars = c.preset;
    me->SetFinished(true);
    EXPECT_EQ(rm()->stars, c.stars);
    EXPECT_EQ(RaceManager::SavedStars(0, 1, 1), c.savedStars);
    int paid = 25, exp = 0;
    for (int k = c.oldStars; k < c.stars; ++k) {
      paid += rewards[k];
      exp += rewards[k];
    }
    EXPECT_EQ(CurrencyManager::Instance()->coins - coins0, paid);
    EXPECT_EQ(GameData::TotalExp() - exp0, exp);
    EXPECT_FLOAT_EQ(GameData::SavedValues().GetRace(0, 1, 1).time, std::min(c.time, c.savedBest));
    // Finishing again books nothing more.
    me->SetFinished(true);
    EXPECT_EQ(CurrencyManager::Instance()->coins - coins0, paid);
  }
}

TEST_F(RaceManagerTest, TheBestTimeIsKept) {
  LoadRace(0, 0);
  UntilGrid();
  GameData::SavedValues().GetRace(0, 0, 0).time = 80;
  playerRecord()->timerSinceStartRace = 95;
  playerRecord()->SetFinished(true);
  EXPECT_FLOAT_EQ(GameData::SavedValues().GetRace(0, 0, 0).time, 80);
  EXPECT_FLOAT_EQ(SessionData::Instance()->timeSinceStart, 95);
}

TEST_F(RaceManagerTest, AnotherCarsFinishCountsOnce) {
  LoadRace(0, 1);
  UntilGrid();
  CarInfo* bot = Records()[1];
  int place0 = SessionData::Instance()->place;
  PassGates(bot, 6);
  EXPECT_TRUE(bot->isFinished());
  // Driving on through more gates never finishes it again.
  bot->SetFinished(true);
  rm()->CarInfoEnteredCheckpoint(bot, Gate(0));
  EXPECT_EQ(SessionData::Instance()->place, place0 + 1);
}

TEST_F(RaceManagerTest, TheFinishStopsThePlayersCar) {
  LoadRace(0, 1);
  UntilGrid();
  Tap();
  while (rm()->countingToStart) Frames(1);
  int complete = 0, first = 0;
  auto t1 = RaceManager::OnRaceComplete.Add([&] { ++complete; });
  auto t2 = RaceManager::OnFirst.Add([&] { ++first; });
  PassGates(playerRecord(), 6);
  RaceManager::OnRaceComplete.Remove(t1);
  RaceManager::OnFirst.Remove(t2);
  EXPECT_EQ(complete, 1);
  EXPECT_EQ(first, 1);
  EXPECT_FALSE(player()->canControl);
  EXPECT_FALSE(player()->engineRunning);
  EXPECT_FALSE(player()->GetComponent<CarHealth>()->isEnableWreck);
  EXPECT_EQ(Events("GameModeFinished").size(), 1u);
}

TEST_F(RaceManagerTest, TheGridWaitsForTheBotsReallySpawnedAndAFailedSpawnIsToldOnce) {
  // Every car but the player's names a template no content registers, so a bot that draws one
  // of them is never spawned.
  auto& cars = GameData::carInfos();
  const int mine = GameData::PlayerCar();
  ASSERT_TRUE(GameData::LoadCarPrefab(mine));
  for (int i = 0; i < static_cast<int>(cars.size()); ++i)
    if (i != mine) {
      cars[i].prefabName = "Missing";
      cars[i].prefab = nullptr;
    }
  dm::Random::InitState(7);
  dm::Log::SetEnabled(false);  // as the game runs
  LogCapture log;
  LoadRace(0, 0);  // three bots
  UntilGrid();
  const size_t bots = CarSpawner::bot_list.size();
  ASSERT_LT(bots, 3u) << "this seed draws at least one broken car";
  EXPECT_EQ(dm::VehicleSceneManager::Get().allVehicles().size(), bots + 1);
  EXPECT_EQ(Records().size(), bots + 1);
  size_t told = 0;
  for (const std::string& line : log.lines())
    if (line.find("could not be spawned") != std::string::npos) ++told;
  EXPECT_EQ(told, 1u);
  // The race runs with the cars it has, and counts them.
  Tap();
  Frames(2);
  const std::string& shown = InGameGUI::Instance->racePosition->text;
  ASSERT_NE(shown.find('/'), std::string::npos) << shown;
  EXPECT_EQ(shown.substr(shown.find('/')), "/" + std::to_string(bots + 1)) << shown;
}

TEST_F(RaceManagerTest, ARaceWithoutThePlayersCarIsToldInTheSameOneLine) {
  for (auto& car : GameData::carInfos()) {
    car.prefabName = "Missing";
    car.prefab = nullptr;
  }
  dm::Log::SetEnabled(false);
  LogCapture log;
  LoadRace(0, 0);
  Frames(5);
  ASSERT_TRUE(rm());
  std::vector<std::string> told;
  for (const std::string& line : log.lines())
    if (line.find("could not be spawned") != std::string::npos) told.push_back(line);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_NE(told[0].find("3 of 3 bots"), std::string::npos) << told[0];
  EXPECT_NE(told[0].find("the player's car"), std::string::npos) << told[0];
  EXPECT_FALSE(rm()->isStarted);
}

struct LapsCase {
  bool online;
  int race;       // 0: the circuit, 1: the sprint
  int catalogue;  // the catalogue's laps for the race
  int room;       // the room's "Laps" online
  int lapsToFinish;
};

TEST_F(RaceManagerTest, OfflineLapsComeFromTheCatalogueAndAnOnlineSprintKeepsOne) {
  const LapsCase cases[] = {
      {false, 1, 2, 0, 2},  // an offline sprint runs the laps its entry gives
      {false, 0, 4, 0, 4},
      {true, 1, 1, 3, 1},  // a room asking a sprint for three laps keeps one
      {true, 0, 3, 5, 5},
  };
  for (const LapsCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.online) + " " + std::to_string(c.race));
    ResetGameState();
    ModeData& entry = GameData::ModesData().modes[0].stages[0].modesDatas[c.race];
    entry.laps = c.catalogue;
    if (!c.online) {
      LoadRace(0, c.race);
      UntilGrid();
      EXPECT_EQ(rm()->lapsToFinish, c.lapsToFinish);
      Tap();
      Frames(1);
      EXPECT_EQ(InGameGUI::Instance->raceLaps->plainText(),
                dm::Texts::Get("laps") + " 1/" + std::to_string(c.lapsToFinish));
      continue;
    }
    SessionData* s = SessionData::Instance();
    s->MultiplayerMode = true;
    s->currentStage = 0;
    s->currentRace = c.race;
    s->currentModeData = &entry;
    RoomState::Current().properties = {{"Laps", c.room}};
    dm::GameObject* go = dm::CreateObject("RaceManager");
    go->AddComponent<RaceManager>();
    EXPECT_EQ(rm()->lapsToFinish, c.lapsToFinish);
    dm::Destroy(go);
    Frames(1);
    s->currentModeData = nullptr;
    s->MultiplayerMode = false;
    RoomState::Current().properties.clear();
  }
}

TEST_F(RaceManagerTest, ALapLeaderBonusOnTheFinalLapIsPaidWithTheFinish) {
  LoadRace(0, 0);  // three laps
  UntilGrid();
  SessionData* s = SessionData::Instance();
  int coins0 = CurrencyManager::Instance()->coins;
  int leads = 0;
  // A bonus target books its cash into the match reward when the player leads a lap.
  auto token = RaceManager::OnLapLeader.Add([&] {
    ++leads;
    s->currentCoinReward += 70;
  });
  PassGates(playerRecord(), 24);
  RaceManager::OnLapLeader.Remove(token);
  ASSERT_TRUE(playerRecord()->isFinished());
  EXPECT_EQ(leads, 3);
  // What the results show is what the wallet got.
  EXPECT_EQ(CurrencyManager::Instance()->coins - coins0, s->currentCoinReward);
  int stars = 0;
  for (int k = 0; k < rm()->stars; ++k) stars += s->rewards[k];
  EXPECT_EQ(s->currentCoinReward, stars + 3 * 70);
}

// The HUD that records how the match handed over to the results.
class ResultsSpy : public InGameGUI {
 public:
  std::vector<std::array<int, 3>> calls;
  void ShowGameOver(bool isWin, int stars, int oldStars) override {
    calls.push_back({isWin ? 1 : 0, stars, oldStars});
  }
};

TEST_F(RaceManagerTest, AWreckedPlayerLosesWithOneStarHeld) {
  LoadRace(0, 0);
  UntilGrid();
  Tap();
  auto* spy = dm::CreateObject("Spy")->AddComponent<ResultsSpy>();
  ASSERT_EQ(MatchHud::Current.get(), spy);
  // A bot's wreck ends nothing.
  CarSpawner::bot_list[0]->car()->GetComponent<CarHealth>()->WreckCar();
  EXPECT_TRUE(spy->calls.empty());
  player()->GetComponent<CarHealth>()->WreckCar();
  ASSERT_EQ(spy->calls.size(), 1u);
  EXPECT_EQ(spy->calls[0], (std::array<int, 3>{0, 1, 1}));
}

// Whole races on the real maps, the player on autopilot among the bots.
TEST_F(RaceManagerTest, CircuitRunsThreeLapsToTheFinish) {
  LoadRace(0, 0);
  UntilGrid();
  Autopilot();
  Tap();
  ASSERT_TRUE(RunUntilFinished(400));
  CarInfo* me = playerRecord();
  EXPECT_EQ(me->lapsPassed, 3);
  EXPECT_EQ(me->checkPointsPassed, 3 * rm()->checkPointContainer->GateCount());
  std::printf("circuit: %.2f s, stars %d\n", me->timerSinceStartRace, rm()->stars);
}

TEST_F(RaceManagerTest, SprintFinishesAtItsLastGate) {
  LoadRace(0, 1);
  UntilGrid();
  Autopilot();
  Tap();
  ASSERT_TRUE(RunUntilFinished(300));
  CarInfo* me = playerRecord();
  EXPECT_EQ(me->lapsPassed, 1);
  EXPECT_EQ(me->checkPointsPassed, rm()->checkPointContainer->GateCount() - 1);
  std::printf("sprint: %.2f s, stars %d\n", me->timerSinceStartRace, rm()->stars);
}

TEST_F(RaceManagerTest, AMapWithoutItsRaceSettingsIsToldToThePlayer) {
  // One catalogue entry names a template that does not exist, another one without a track.
  engine().RegisterTemplate("MapSettings/NoTrack", [] { return dm::CreateObject("NoTrack"); });
  for (const char* path : {"MapSettings/Missing", "MapSettings/NoTrack"}) {
    SCOPED_TRACE(path);
    ModeData entry;
    entry.name = "Broken";
    entry.settingsPrefab = path;
    SessionData* s = SessionData::Instance();
    s->MultiplayerMode = false;
    s->currentModeData = &entry;
    dm::Log::SetEnabled(false);  // as the game runs
    LogCapture log;
    dm::GameObject* go = dm::CreateObject("RaceManager");
    go->AddComponent<RaceManager>();
    EXPECT_GE(log.CountAlerts(), 1u);
    EXPECT_TRUE(log.Contains(path)) << "the message names the settings";
    dm::Destroy(go);
    Frames(1);
    s->currentModeData = nullptr;
  }
}

// A new engine in the same process starts as a fresh process does: nothing of the last race is
// left (its handles, the listeners of the match's events, the bots, the room, the hooks, the
// catalogue's car templates), and the same race runs again.
TEST_F(RaceManagerTest, ANewEngineStartsWithNothingOfTheLastRace) {
  LoadRace(0, 0);
  UntilGrid();
  ASSERT_TRUE(GameData::LoadCarPrefab(0));
  int heard = 0;
  auto hear = [&heard] { ++heard; };
  RaceManager::OnLapLeader.Add(hear);
  RaceManager::OnFirst.Add(hear);
  RaceManager::OnRaceComplete.Add(hear);
  CarHealth::OnWrecked.Add(hear);
  CarHealth::OnDamageTaken.Add(
      [&heard](float, dm::VehicleController*, dm::VehicleController*) { ++heard; });
  for (auto* e : {&ScoreCounter::OnDestroyObject, &ScoreCounter::OnCrash, &ScoreCounter::OnDrift,
                  &ScoreCounter::OnAir})
    e->Add([&heard](float) { ++heard; });
  Listener::OnValueAdded.Add([&heard](Listener*, float) { ++heard; });
  RoomState::Current().properties = {{"Mode", std::string("RACE")}};
  ASSERT_TRUE(GameHooks::isMatchRunning && GameHooks::isMatchRunning());
  ASSERT_EQ(CarSpawner::bot_list.size(), 3u);

  engine_.reset();
  engine_ = std::make_unique<dm::Engine>(dm::MakeVirtualClock());

  EXPECT_EQ(RaceManager::OnLapLeader.Count() + RaceManager::OnFirst.Count() +
                RaceManager::OnRaceComplete.Count(),
            0u);
  EXPECT_EQ(CarHealth::OnWrecked.Count() + CarHealth::OnDamageTaken.Count(), 0u);
  EXPECT_EQ(ScoreCounter::OnDestroyObject.Count() + ScoreCounter::OnCrash.Count() +
                ScoreCounter::OnDrift.Count() + ScoreCounter::OnAir.Count(),
            0u);
  EXPECT_EQ(Listener::OnValueAdded.Count(), 0u);
  EXPECT_TRUE(CarSpawner::bot_list.empty());
  EXPECT_FALSE(CarSpawner::currentPlayerSpawnPoint);
  EXPECT_TRUE(RoomState::Current().properties.empty());
  EXPECT_FALSE(GameHooks::isMatchRunning);
  EXPECT_FALSE(SessionData::Exists());
  EXPECT_FALSE(CurrencyManager::Exists());
  EXPECT_FALSE(RaceManager::instance());
  EXPECT_FALSE(GameModManager::Instance || CameraManager::Instance);
  EXPECT_FALSE(MatchHud::Current || MatchNotices::Current || InGameGUI::Instance);
  ASSERT_FALSE(GameData::carInfos().empty());
  EXPECT_FALSE(GameData::carInfos()[0].prefab) << "the last engine's template was forgotten";

  RegisterContent(engine());
  LoadRace(0, 0);
  UntilGrid();
  EXPECT_EQ(CarSpawner::bot_list.size(), 3u);
  EXPECT_EQ(playerRecord(), player()->GetComponent<CarInfo>());
  EXPECT_EQ(heard, 0);
}

// The next-gate marker: an icon over the gate and an arrow at the screen's edge, green at the
// finish and the race's own colour at the other gates; the player's car has its own edge marker.
TEST_F(RaceManagerTest, TheNextGateMarkerTakesTheFinishesGreenAndTheRacesColourElsewhere) {
  const dm::Color green{0, 1, 0, 1};
  const dm::Color raceColour = GameData::GameSettings().hudIndicatorColor;
  for (int race : {0, 1}) {
    SCOPED_TRACE(race == 0 ? "circuit" : "sprint");
    LoadRace(0, race);
    UntilGrid();
    Frames(1);
    dm::GameObject* marker = rm()->navigationGO.get();
    ASSERT_TRUE(marker) << "the race's indicator template";
    auto* icon = marker->GetComponent<dm::ui::Indicator>();
    ASSERT_TRUE(icon);
    EXPECT_TRUE(icon->showOnScreen && icon->showOffScreen);
    EXPECT_EQ(marker->transform().parent(), Gate(1));
    CarInfo* me = playerRecord();
    const int gates = static_cast<int>(rm()->checkPointContainer->checkpoints.size());
    for (int passed = 0; passed < gates - 1; ++passed) {
      SCOPED_TRACE(passed);
      dm::GameObject* next = me->nextPoint.get();
      ASSERT_EQ(marker->transform().parent(), &next->transform());
      bool finish = rm()->sprintMode ? next == rm()->checkPointContainer->checkpoints.back().get()
                                     : next == rm()->checkPointContainer->checkpoints.front().get();
      if (finish) {
        EXPECT_EQ(icon->color, green);
      } else if (!rm()->sprintMode) {
        EXPECT_EQ(icon->color, raceColour);
      }
      PassGates(me, 1);
      Frames(1);
    }
    // In a lap race the marker ends on the start gate, green.
    if (!rm()->sprintMode) {
      EXPECT_EQ(icon->color, green);
    }
    auto* own = player()->gameObject()->GetComponentInChildren<dm::ui::Indicator>(true);
    ASSERT_TRUE(own) << "the player's car is marked at the screen's edge";
    EXPECT_FALSE(own->showOnScreen);
    EXPECT_TRUE(own->showOffScreen);
  }
}

}  // namespace
}  // namespace dmtest
