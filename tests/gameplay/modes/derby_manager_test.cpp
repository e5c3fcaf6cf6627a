// The offline derby on its arena: the arena's preparation, the countdown, kills and their
// payout, the classic win and loss, deathmatch replacement bots, the idle-death timer, the
// leaderboard order and the one end of the match with what it stores.
#include <algorithm>
#include <cmath>

#include "gameplay/car/CarHealth.h"
#include "gameplay/modes/DerbyInfo.h"
#include "gameplay/modes/DerbyManager.h"
#include "gameplay/modes/DerbySettings.h"
#include "gameplay/world/ArenaMachines.h"
#include "state/CurrencyManager.h"
#include "state/GameConstants.h"
#include "tests/gameplay/race_fixture.h"

namespace dmtest {
namespace {

using dm::Vec3;
using DM = SessionData::DerbyMode;

class DerbyTest : public RaceTest {
 protected:
  // Chooses the derby arena as the derby screen does, loads it, and leaves the start panel
  // with `bots` bots.
  void LoadDerby(int race, DM mode, int bots) {
    SessionData* s = SessionData::Instance();
    s->MultiplayerMode = false;
    s->singleMode = SessionData::SingleMode::Derby;
    s->derbyMode = mode;
    s->currentStage = 0;
    s->currentRace = race;
    ModeData& entry = GameData::ModesData().modes[2].stages[0].modesDatas[race];
    ASSERT_TRUE(engine().LoadScene(GameData::SceneData().scenesInfos[entry.mapIndex].name));
    Frames(2);
    s->botsCount = bots;
    ASSERT_TRUE(dm()) << "no derby manager";
  }
  DerbyManager* dm() { return DerbyManager::Instance.get(); }
  // The start tap, then frames until play has started.
  void StartPlay() {
    Tap();
    double end = engine().time() + 10;
    while (engine().time() < end && (!dm()->isStarted || dm()->countingToStart)) Frames(1);
    ASSERT_TRUE(dm()->isStarted);
    ASSERT_FALSE(dm()->countingToStart);
  }
  std::vector<dm::VehicleController*> Bots() {
    std::vector<dm::VehicleController*> out;
    for (auto* car : dm::VehicleSceneManager::Get().allVehicles())
      if (car != player()) out.push_back(car);
    return out;
  }
  static CarHealth* Health(dm::VehicleController* car) { return car->GetComponent<CarHealth>(); }
  // The last hit on a car, dealt by `by` (or no one): it wrecks the car (a hit takes at most a
  // third of the maximum, so the car is at its last point first).
  static void Wreck(dm::VehicleController* car, dm::VehicleController* by) {
    CarHealth* h = Health(car);
    h->isImmuneDamage = false;
    h->SetCarHp(0.01f);
    h->DamageCar(1, by);
  }
  void Seconds(double t) {
    double end = engine().time() + t;
    while (engine().time() < end) Frames(1);
  }
};

TEST_F(DerbyTest, TheArenaPutsEveryCarOnItsSpawnPointFacingItsSpotAndEveryCarChases) {
  LoadDerby(0, DM::Classic, 7);
  ASSERT_TRUE(dm()->currentSettings);
  ASSERT_EQ(dm()->currentSettings->spawnPoints.size(), 8u);
  ASSERT_TRUE(player());
  Tap();
  for (int i = 0; i < 5 && !dm()->isStarted; ++i) Frames(1);
  ASSERT_TRUE(dm()->isStarted);
  auto cars = dm::VehicleSceneManager::Get().allVehicles();
  ASSERT_EQ(cars.size(), 8u);
  EXPECT_EQ(cars[0], player());
  for (size_t i = 0; i < cars.size(); ++i) {
    SCOPED_TRACE(i);
    dm::Transform* point = dm()->currentSettings->SpawnPoint(static_cast<int>(i));
    EXPECT_LT(Vec3::Distance(cars[i]->transform()->position(), point->position()), 0.5f);
    Vec3 to = point->parent()->position() - point->position();
    to.y = 0;
    EXPECT_GT(Vec3::Dot(cars[i]->transform()->forward(), to.Normalized()), 0.95f);
    EXPECT_FALSE(cars[i]->canControl);
    EXPECT_EQ(cars[i]->gameObject()->tag, "Player");
    EXPECT_TRUE(cars[i]->GetComponent<DerbyInfo>());
    if (auto* ai = cars[i]->GetComponent<dm::VehicleAiController>()) {
      EXPECT_EQ(ai->navigationMode, dm::VehicleAiController::NavigationMode::ChaseTarget);
    }
  }
  EXPECT_EQ(dm()->_playerCarInfo.get(), player()->GetComponent<DerbyInfo>());
  // Play starts once the countdown has fallen to 0.8 s, with the idle timer at 60.
  Seconds(3.1);
  EXPECT_TRUE(dm()->countingToStart);
  EXPECT_FALSE(player()->canControl);
  Seconds(0.2);
  EXPECT_FALSE(dm()->countingToStart);
  for (auto* car : cars) EXPECT_TRUE(car->canControl);
  EXPECT_NEAR(dm()->lastCollisionTime, 60, 0.3);
}

TEST_F(DerbyTest, ClassicIsWonWhenTheLastBotIsWreckedAndEveryPlayerKillPaysAtOnce) {
  // No bonus targets, so the wallet shows the kills alone (a kill target would pay on top).
  GameData::ModesData().derbyTargets.clear();
  LoadDerby(0, DM::Classic, 3);
  StartPlay();
  int wins = 0;
  float fraction = -1;
  DerbyManager::OnDerbyWin.Add([&](float f) {
    ++wins;
    fraction = f;
  });
  Health(player())->SetCarHp(Health(player())->originalCarHP / 2);
  auto bots = Bots();
  ASSERT_EQ(bots.size(), 3u);
  int coins0 = GameData::Money();
  for (size_t i = 0; i < bots.size(); ++i) {
    EXPECT_FALSE(dm()->gameOverShowed) << i;
    Wreck(bots[i], player());
    Frames(1);
    SessionData* s = SessionData::Instance();
    const int k = static_cast<int>(i) + 1;
    EXPECT_EQ(s->kills, k);
    EXPECT_EQ(GameData::Money() - coins0, 300 * k);
    EXPECT_EQ(s->currentCoinReward, 300 * k);
    EXPECT_EQ(s->currentExpReward, 300 * k);
    EXPECT_EQ(GameData::TotalKills(), k);
    EXPECT_EQ(player()->GetComponent<DerbyInfo>()->score, k);
    EXPECT_TRUE(bots[i]->GetComponent<DerbyInfo>()->isWrecked);
  }
  EXPECT_TRUE(dm()->gameOverShowed);
  EXPECT_EQ(wins, 1);
  EXPECT_NEAR(fraction, 0.5f, 1e-4);
  EXPECT_FALSE(player()->canControl);
  EXPECT_FALSE(Health(player())->isEnableWreck);
  // The player's wreck in the same frame as the last kill changes nothing.
  dm()->GameOver(false);
  EXPECT_EQ(wins, 1);

  // The stored record holds the last kill too: what the results show.
  GameData::ResetInstance();
  GameData::Load();
  EXPECT_EQ(GameData::Money() - coins0, 900);
  EXPECT_EQ(GameData::TotalKills(), 3);
  EXPECT_EQ(GameData::TotalExp(), 900);
}

TEST_F(DerbyTest, ALostClassicIsNoDerbyWinAndABotsKillPaysNothing) {
  LoadDerby(0, DM::Classic, 2);
  StartPlay();
  int wins = 0;
  DerbyManager::OnDerbyWin.Add([&](float) { ++wins; });
  auto bots = Bots();
  ASSERT_EQ(bots.size(), 2u);
  Wreck(bots[0], bots[1]);
  Frames(1);
  EXPECT_EQ(bots[1]->GetComponent<DerbyInfo>()->score, 1);
  EXPECT_EQ(SessionData::Instance()->kills, 0);
  EXPECT_EQ(GameData::Money(), 0);
  EXPECT_EQ(SessionData::Instance()->currentCoinReward, 0);
  EXPECT_EQ(dm()->botCount, 1);
  EXPECT_FALSE(dm()->gameOverShowed);
  Wreck(player(), bots[1]);
  Frames(1);
  EXPECT_TRUE(dm()->gameOverShowed);
  EXPECT_EQ(wins, 0);
  EXPECT_EQ(bots[1]->GetComponent<DerbyInfo>()->score, 2);
}

TEST_F(DerbyTest, DeathmatchReplacesEveryWreckedBotAndTheCounterShowsThePlayersKills) {
  LoadDerby(0, DM::Deathmatch, 2);
  StartPlay();
  InGameGUI* g = InGameGUI::Instance.get();
  ASSERT_TRUE(g && g->enemiesLeft);
  EXPECT_EQ(g->enemiesNum->text, dm::Texts::Get("enemies_destroyed"));
  for (int k = 1; k <= 4; ++k) {
    SCOPED_TRACE(k);
    auto bots = Bots();
    dm::VehicleController* victim = nullptr;
    for (auto* b : bots)
      if (!Health(b)->isWrecked) victim = b;
    ASSERT_TRUE(victim);
    size_t before = dm::VehicleSceneManager::Get().allVehicles().size();
    Wreck(victim, player());
    Frames(1);
    // The wreck's controller is switched off, which takes it off the list; the new bot joins it.
    auto after = dm::VehicleSceneManager::Get().allVehicles();
    ASSERT_EQ(after.size(), before);
    EXPECT_EQ(std::count(after.begin(), after.end(), victim), 0);
    dm::VehicleController* fresh = after.back();
    EXPECT_FALSE(Health(fresh)->isWrecked);
    EXPECT_TRUE(fresh->GetComponent<DerbyInfo>());
    EXPECT_TRUE(fresh->canControl);
    EXPECT_EQ(fresh->gameObject()->tag, "Player");
    // Replacement bots are named from the pool however many there have been.
    Frames(1);
    EXPECT_EQ(player()->GetComponent<DerbyInfo>()->score, k);
    EXPECT_TRUE(g->enemiesNum->gameObject()->activeInHierarchy());
    EXPECT_FALSE(Health(fresh)->tmpNickName.empty());
    EXPECT_EQ(g->enemiesLeft->text, std::to_string(k));
    EXPECT_FALSE(dm()->gameOverShowed);
  }
  Wreck(player(), nullptr);
  EXPECT_TRUE(dm()->gameOverShowed);
}

TEST_F(DerbyTest, TheIdleDeathTimerShowsFromThirtySecondsWrecksAtZeroAndStaysOffAfterTheEnd) {
  LoadDerby(0, DM::Classic, 2);
  StartPlay();
  // The bots hold still: a touch of the player's car would start the timer again.
  for (auto* b : Bots()) b->canControl = false;
  InGameGUI* g = InGameGUI::Instance.get();
  ASSERT_TRUE(g && g->deathTimer);
  struct Point {
    double at;  // seconds of play
    bool shown, wrecked;
  } timeline[] = {{10, false, false}, {29.8, false, false}, {30.3, true, false},
                  {59.5, true, false}, {60.3, false, true}};
  double t0 = engine().time();
  for (const Point& p : timeline) {
    SCOPED_TRACE(p.at);
    Seconds(p.at - (engine().time() - t0));
    EXPECT_EQ(g->deathTimer->activeSelf(), p.shown);
    EXPECT_EQ(Health(player())->isWrecked, p.wrecked);
  }
  EXPECT_TRUE(dm()->gameOverShowed);
  EXPECT_EQ(dm()->lastCollisionTime, 9999);
  // A car destroyed after the end does not bring the timer back.
  dm::Destroy(Bots()[0]->gameObject());
  Seconds(1);
  EXPECT_EQ(dm()->lastCollisionTime, 9999);
  EXPECT_FALSE(g->deathTimer->activeSelf());
}

TEST_F(DerbyTest, WithOnlyThePlayersRecordLeftTheIdleTimerHoldsAtSixty) {
  LoadDerby(0, DM::Classic, 1);
  StartPlay();
  dm::Destroy(Bots()[0]->gameObject());
  Seconds(40);
  EXPECT_NEAR(dm()->lastCollisionTime, 60, 0.01);
  EXPECT_FALSE(Health(player())->isWrecked);
}

TEST_F(DerbyTest, ThePositionCountsEveryOtherRecordWithAsManyKillsOrMore) {
  LoadDerby(0, DM::Classic, 3);
  StartPlay();
  std::vector<DerbyInfo*> r;
  for (auto& x : dm()->_derbyInfos) r.push_back(x.get());
  ASSERT_EQ(r.size(), 4u);
  struct Case {
    int scores[4];
    int positions[4];
  } cases[] = {{{0, 0, 0, 0}, {4, 4, 4, 4}},
               {{3, 1, 2, 0}, {1, 3, 2, 4}},
               {{2, 2, 1, 0}, {2, 2, 3, 4}}};
  for (const Case& c : cases)
    for (int i = 0; i < 4; ++i) {
      for (int j = 0; j < 4; ++j) r[j]->score = c.scores[j];
      EXPECT_EQ(dm()->GetCurrentPosition(r[i]), c.positions[i]) << c.scores[0] << " " << i;
    }
}

TEST_F(DerbyTest, BonusTargetCashBookedIntoTheMatchIsPaidAtTheEnd) {
  LoadDerby(0, DM::Classic, 1);
  StartPlay();
  // A bonus target done during the match books its cash as the targets' rewards do.
  SessionData::Instance()->currentCoinReward += 250;
  Wreck(Bots()[0], player());
  Frames(1);
  EXPECT_TRUE(dm()->gameOverShowed);
  EXPECT_EQ(SessionData::Instance()->currentCoinReward, 550);
  EXPECT_EQ(GameData::Money(), 550);
}

TEST_F(DerbyTest, AStuckBotIsPutBackAtItsStartSpotAfterTenSeconds) {
  LoadDerby(0, DM::Classic, 1);
  StartPlay();
  dm::VehicleController* bot = Bots()[0];
  auto* record = bot->GetComponent<DerbyInfo>();
  Frames(2);
  Vec3 start = record->resetPos;
  ASSERT_NE(start, Vec3::Zero());
  // Held in place away from its start spot: no move of 5 units for 10 s.
  bot->canControl = false;
  Vec3 away = start + Vec3(0, 0.5f, 8);
  bot->rigid()->SetPosition(away);
  bot->rigid()->SetKinematic(true);
  record->oldPos = away;
  record->stuckTimer = 0;
  Seconds(9.5);
  EXPECT_LT(Vec3::Distance(bot->transform()->position(), away), 1);
  Seconds(1);
  EXPECT_LT(Vec3::Distance(bot->transform()->position(), start), 1.5f);
}

TEST_F(DerbyTest, TheArenasMachinesSleepUntilThePlayerComesNearAndTheFloodSendsBotsRoundIt) {
  LoadDerby(0, DM::Classic, 2);
  auto* bagger = engine().FindObjectOfType<KruppBagger>();
  auto* crane = engine().FindObjectOfType<CozelTweening>();
  ASSERT_TRUE(bagger && crane);
  StartPlay();
  // The player's car starts well inside both machines' 300 m.
  EXPECT_TRUE(bagger->IsEnabled());
  EXPECT_TRUE(crane->IsEnabled());

  LoadDerby(1, DM::Classic, 2);
  auto* basin = engine().FindObjectOfType<DynamicWater>();
  ASSERT_TRUE(basin && basin->safeWPs);
  StartPlay();
  ASSERT_TRUE(basin->IsEnabled());
  double t0 = engine().time();
  while (basin->isUp && engine().time() - t0 < 10) Frames(1);
  // The walls are coming down: every bot takes the route round the basin.
  EXPECT_TRUE(basin->dangerCube->activeSelf());
  for (auto* bot : Bots())
    EXPECT_EQ(bot->GetComponent<dm::VehicleAiController>()->waypointsContainer.get(),
              basin->safeWPs.get());
}

}  // namespace
}  // namespace dmtest
