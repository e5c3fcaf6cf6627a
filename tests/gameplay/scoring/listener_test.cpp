// The listener family: the float and int value rules, the first frame's report, every
// frame-driven kind on the player's car, every event-driven kind on its event, and the kinds with
// rules of their own (fall height, safe ride, derby wins, damage dealt, barrels).
#include "gameplay/scoring/Listener.h"

#include <cmath>
#include <functional>
#include <limits>

#include "gameplay/modes/DerbyManager.h"
#include "gameplay/modes/OnlineFreeRide.h"
#include "gameplay/modes/RaceManager.h"
#include "gameplay/scoring/FallHeightListener.h"
#include "gameplay/scoring/SaferideListener.h"
#include "gameplay/world/CameraPostProcessEffect.h"
#include "gameplay/world/ExplodeBarrel.h"
#include "gameplay/world/KruppSaw.h"
#include "gameplay/world/SpeedLine.h"
#include "platform/camera.h"
#include "tests/gameplay/scoring/scoring_fixture.h"

namespace dmtest {
namespace {

class ListenerTest : public ScoringTest {
 protected:
  void SetUp() override {
    ScoringTest::SetUp();
    token = Listener::OnValueAdded.Add([this](Listener* l, float v) { reports.push_back({l, v}); });
  }
  void TearDown() override {
    Listener::OnValueAdded.Remove(token);
    ScoringTest::TearDown();
  }
  // A listener made from its template, as the bonus targets and the quests make them.
  Listener* Make(const std::string& kind) {
    dm::TemplateRef t = engine().LoadTemplate("Listeners/" + kind);
    EXPECT_TRUE(t) << kind;
    return t ? dm::Instantiate(*t)->GetComponent<Listener>() : nullptr;
  }
  // What this listener reported, in order.
  std::vector<float> ReportsOf(const Listener* l) const {
    std::vector<float> out;
    for (auto& [who, v] : reports)
      if (who == l) out.push_back(v);
    return out;
  }
  struct Report {
    Listener* who;
    float value;
  };
  std::vector<Report> reports;
  dm::EventToken token = 0;
};

TEST_F(ListenerTest, AnIntKindCountsAFloatPlusATenthTruncated) {
  struct Case {
    float stored;
    float count;
  } cases[] = {{4.95f, 5}, {4.89f, 4}, {2.999f, 3}, {2.95f, 3},
               {0, 0},     {-0.5f, 0}, {NAN, 0},    {1e20f, 2147483520.0f}};
  Listener* kills = Make("KillListener");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    kills->SetValue(c.stored);
    EXPECT_FLOAT_EQ(kills->GetValue(), c.count);
  }
  // A float kind keeps what it is given.
  Listener* air = Make("AirListener");
  air->SetValue(4.95f);
  EXPECT_FLOAT_EQ(air->GetValue(), 4.95f);
}

TEST_F(ListenerTest, TheFirstFrameReportsTheTotalOnce) {
  Listener* air = Make("AirListener");
  Listener* kills = Make("KillListener");
  kills->SetValue(4.95f);
  Listener* destroyed = Make("DestroyObjectListener");
  Listener* freshRide = Make("SaferideListener");
  Listener* restoredRide = Make("SaferideListener");
  restoredRide->SetValue(12);
  Frames(3);
  EXPECT_EQ(ReportsOf(air), std::vector<float>{0});
  EXPECT_EQ(ReportsOf(kills), std::vector<float>{5});
  EXPECT_EQ(ReportsOf(destroyed), std::vector<float>{0});
  EXPECT_EQ(ReportsOf(freshRide), std::vector<float>{0});
  EXPECT_TRUE(ReportsOf(restoredRide).empty()) << "nothing until a run beats the restored best";
  ScoreCounter::OnDestroyObject.Invoke(250);
  EXPECT_EQ(ReportsOf(destroyed), (std::vector<float>{0, 1})) << "one prop, whatever its reward";
}

TEST_F(ListenerTest, EachFrameKindCountsWhatThePlayersCarDoes) {
  dm::VehicleController* car = SpawnScriptedCar(false);
  // The kit camera's actual camera with the underwater look.
  dm::GameObject* kitCam = dm::CreateObject("KitCamera");
  dm::GameObject* cam = dm::CreateObject("Camera", &kitCam->transform());
  cam->AddComponent<dm::Camera>();
  auto* effect = cam->AddComponent<CameraPostProcessEffect>();
  dm::VehicleSceneManager::Get().activePlayerCamera = kitCam->AddComponent<dm::VehicleCamera>();
  const float dt = 0.02f;
  struct Case {
    const char* kind;
    std::function<void()> set;
    float perFrame;
  } cases[] = {
      {"AirListener", [&] { car->airtimeNow = true; }, dt},
      {"AirDistanceListener", [&] { car->airtimeNow = true, car->speed = 72; }, 72 * dt},
      {"AirDistanceListener", [&] { car->speed = 72; }, 0},
      {"DistanceListener", [&] { car->speed = 72; }, 72 * dt},
      {"DistanceListener", [&] { car->airtimeNow = true, car->speed = 72; }, 0},
      {"BackPedalingListener", [&] { car->direction = -1, car->speed = 36; }, 36 * dt / 10},
      {"BackPedalingListener", [&] { car->speed = 36; }, 0},
      {"DriftListener", [&] { car->driftingNow = true; }, dt},
      {"NitroListener", [&] { car->usingNitro = true; }, dt},
      {"UnderwaterListener", [&] { effect->isUnderWater = true; }, dt},
      {"UnderwaterListener", [] {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(c.perFrame));
    car->airtimeNow = car->driftingNow = car->usingNitro = effect->isUnderWater = false;
    car->speed = 0;
    car->direction = 1;
    c.set();
    Listener* l = Make(c.kind);
    Frames(1);  // its first frame, counting already
    Frames(49);
    EXPECT_NEAR(l->GetValue(), 50 * c.perFrame, 1e-3);
    // In slow motion it counts at the slowed rate; paused, not at all.
    float before = l->GetValue();
    dm::Time::SetTimeScale(0.5f);
    Frames(50);
    EXPECT_NEAR(l->GetValue() - before, 25 * c.perFrame, 1e-3);
    dm::Time::SetTimeScale(0);
    Frames(10);
    EXPECT_NEAR(l->GetValue() - before, 25 * c.perFrame, 1e-3);
    dm::Time::SetTimeScale(1);
    // Deactivated (its target reached), it stops.
    l->gameObject()->SetActive(false);
    Frames(10);
    EXPECT_NEAR(l->GetValue() - before, 25 * c.perFrame, 1e-3);
    dm::Destroy(l->gameObject());
  }
  // Without a player's car nothing counts.
  car->airtimeNow = true;
  dm::VehicleSceneManager::Get().activePlayerVehicle.reset();
  Listener* air = Make("AirListener");
  Frames(20);
  EXPECT_EQ(air->GetValue(), 0);
}

TEST_F(ListenerTest, EachEventKindCountsItsEventWhileActive) {
  struct Case {
    const char* kind;
    std::function<void()> raise;
    float each;
  } cases[] = {
      {"KillListener", [] { CarHealth::OnWrecked.Invoke(); }, 1},
      {"FirstPlaceListener", [] { RaceManager::OnFirst.Invoke(); }, 1},
      {"LapLeaderListener", [] { RaceManager::OnLapLeader.Invoke(); }, 1},
      {"RaceCompleteListener", [] { RaceManager::OnRaceComplete.Invoke(); }, 1},
      {"TouchKruppListener", [] { KruppSaw::OnKrupp.Invoke(); }, 1},
      {"SpeedLineListener", [] { SpeedLine::OnSpeedLineTouched.Invoke(); }, 1},
      {"OnlineCoinListener", [] { OnlineFreeRide::OnOnlineCoinCollected.Invoke(); }, 1},
      {"DestroyObjectListener", [] { ScoreCounter::OnDestroyObject.Invoke(75); }, 1},
      {"DestroyObjectScoreListener", [] { ScoreCounter::OnDestroyObject.Invoke(75); }, 75},
      {"AirScoreListener", [] { ScoreCounter::OnAir.Invoke(30); }, 30},
      {"DriftScoreListener", [] { ScoreCounter::OnDrift.Invoke(12.5f); }, 12.5f},
      {"CrashScoreListener", [] { ScoreCounter::OnCrash.Invoke(4.5f); }, 4.5f},
      {"DerbyWinListener", [] { DerbyManager::OnDerbyWin.Invoke(0.8f); }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    Listener* l = Make(c.kind);
    Frames(1);
    c.raise();
    c.raise();
    EXPECT_FLOAT_EQ(l->GetValue(), 2 * c.each);
    EXPECT_FLOAT_EQ(ReportsOf(l).back(), 2 * c.each) << "each change is reported at once";
    l->gameObject()->SetActive(false);
    c.raise();
    EXPECT_FLOAT_EQ(l->GetValue(), 2 * c.each) << "deactivated, it no longer listens";
    dm::Destroy(l->gameObject());
    Frames(1);
  }
}

TEST_F(ListenerTest, ABarrelCountsOnceHoweverManyOfTheCarsCollidersItReached) {
  Listener* barrels = Make("BarrelExplodeListener");
  Frames(1);
  dm::GameObject* a = dm::CreateObject("BarrelA");
  dm::GameObject* b = dm::CreateObject("BarrelB");
  auto* first = a->AddComponent<ExplodeBarrel>();
  auto* second = b->AddComponent<ExplodeBarrel>();
  for (int i = 0; i < 3; ++i) ExplodeBarrel::OnBarrelExploded.Invoke(first);
  EXPECT_EQ(barrels->GetValue(), 1);
  ExplodeBarrel::OnBarrelExploded.Invoke(second);
  ExplodeBarrel::OnBarrelExploded.Invoke(second);
  EXPECT_EQ(barrels->GetValue(), 2);
  EXPECT_EQ(ReportsOf(barrels), (std::vector<float>{0, 1, 2}));
}

TEST_F(ListenerTest, FallHeightCountsOneLandingAfterAFallOfItsHeight) {
  dm::VehicleController* car = SpawnScriptedCar(false);
  auto* fall = static_cast<FallHeightListener*>(Make("FallHeightListener"));
  ASSERT_EQ(fall->needHeight, 5);
  Frames(1);
  auto at = [&](float y, bool air) {
    dm::Vec3 p = car->transform()->position();
    car->transform()->SetPosition({p.x, y, p.z});
    car->airtimeNow = air;
    Frames(1);
  };
  // A jump from 10 m that peaks 4.9 m above where it lands: nothing.
  at(10, false);
  for (float y : {12.0f, 14.9f, 13.0f}) at(y, true);
  at(10, false);
  EXPECT_EQ(fall->GetValue(), 0);
  // Peaking exactly 5 m above the landing: one, and not again on the next frames on the ground.
  for (float y : {12.0f, 15.0f, 13.0f}) at(y, true);
  at(10, false);
  at(10, false);
  at(10, false);
  EXPECT_EQ(fall->GetValue(), 1);
  // A landing from a great height that rose from even higher ground counts by its own peak.
  for (float y : {30.0f, 22.0f}) at(y, true);
  at(26, false);
  EXPECT_EQ(fall->GetValue(), 1);
}

TEST_F(ListenerTest, SafeRideKeepsTheLongestRunBetweenHits) {
  dm::VehicleController* car = SpawnScriptedCar(false);
  auto* ride = static_cast<SaferideListener*>(Make("SaferideListener"));
  Frames(1);
  car->speed = 40;
  Frames(600);  // 12 s
  EXPECT_NEAR(ride->GetValue(), 12, 0.03);
  size_t told = ReportsOf(ride).size();
  // A hit to another car changes nothing; one to the player's car starts the run again.
  CarHealth::OnDamageTaken.Invoke(3, nullptr, car);
  EXPECT_NEAR(ride->totalSaferide, 12, 0.03);
  CarHealth::OnDamageTaken.Invoke(3, car, nullptr);
  EXPECT_EQ(ride->totalSaferide, 0);
  Frames(400);  // 8 s
  EXPECT_NEAR(ride->GetValue(), 12, 0.03);
  EXPECT_EQ(ReportsOf(ride).size(), told) << "the second run never beat the best";
  // Exactly 10 km/h is not driving; a wrecked car does not drive.
  car->speed = 10;
  Frames(400);
  EXPECT_NEAR(ride->totalSaferide, 8, 0.03);
  car->speed = 40;
  car->GetComponent<CarHealth>()->isWrecked = true;
  Frames(400);
  EXPECT_NEAR(ride->totalSaferide, 8, 0.03);
}

TEST_F(ListenerTest, DerbyWinsCountAtOrBelowTheirHealthFraction) {
  Listener* any = Make("DerbyWinListener");
  Listener* low = Make("DerbyWinLowHpListener");
  Frames(1);
  for (float fraction : {1.0f, 0.31f, 0.3f, 0.0f}) DerbyManager::OnDerbyWin.Invoke(fraction);
  EXPECT_EQ(any->GetValue(), 4);
  EXPECT_EQ(low->GetValue(), 2);
}

TEST_F(ListenerTest, DamageDoneCountsOnlyThePlayersHits) {
  dm::VehicleController* car = SpawnScriptedCar(false);
  Listener* dealt = Make("DamageDoneListener");
  Frames(1);
  dm::GameObject* botGo = dm::CreateObject("Bot");
  botGo->SetActive(false);  // a stand-in: only its identity is used
  auto* bot = botGo->AddComponent<dm::VehicleController>();
  CarHealth::OnDamageTaken.Invoke(7.5f, bot, car);
  CarHealth::OnDamageTaken.Invoke(3, car, bot);      // the bot hit the player
  CarHealth::OnDamageTaken.Invoke(4, bot, nullptr);  // a barrel or a hazard
  CarHealth::OnDamageTaken.Invoke(2.5f, bot, car);
  EXPECT_FLOAT_EQ(dealt->GetValue(), 10);
}

}  // namespace
}  // namespace dmtest
