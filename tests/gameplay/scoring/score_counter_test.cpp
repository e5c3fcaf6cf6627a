// The trick scorer, one physics step at a time: air, drift and crash actions, the 10-point
// banking rule, crash replacement, the 2 s combo window and the best combo with its delayed
// money pop-up; then the same on a real car on the race track.
#include <cmath>

#include "content/hud/match_ui_parts.h"
#include "gameplay/car/VehicleControllerMembers.h"
#include "gameplay/car/VehicleDamageMembers.h"
#include "gameplay/scoring/PreviousScore.h"
#include "gameplay/scoring/ScoreCanvas.h"
#include "platform/ui.h"
#include "tests/gameplay/scoring/scoring_fixture.h"

namespace dmtest {
namespace {

using Kind = ScoreCanvas::scoretype;

class ScoreCounterTest : public ScoringTest {
 protected:
  void SetUp() override {
    ScoringTest::SetUp();
    {
      dm::BuildBatch batch;
      match_ui::BuildComboPanel(dm::CreateObject("HUD"));
    }
    car = SpawnScriptedCar();
    session().isGameStarted = true;
    Frames(1);  // the scorer's first frame
    exp0 = GameData::TotalExp();
    coins0 = Coins();
  }
  // Physics steps with the car in the air, drifting at a speed, or neither.
  void Steps(int n, bool air, bool drift, float kmh = 0) {
    for (int i = 0; i < n; ++i) {
      car->airtimeNow = air;
      car->driftingNow = drift;
      car->speed = kmh;
      Frames(1);
    }
    car->airtimeNow = car->driftingNow = false;
    car->speed = 0;
  }
  ScoreCanvas& panel() { return *ScoreCanvas::Current; }
  std::string Shown(const dm::Ref<dm::ui::Label>& l) { return l ? l->text : "?"; }
  bool ComboShown() { return panel().ui_container->transform().localScale().x > 0.5f; }

  dm::VehicleController* car = nullptr;
  int exp0 = 0, coins0 = 0;
};

TEST_F(ScoreCounterTest, OneFrameIsOnePhysicsStep) {
  int64_t before = engine().fixedStepCount();
  Frames(10);
  EXPECT_EQ(engine().fixedStepCount() - before, 10);
}

TEST_F(ScoreCounterTest, AnActionOfTenOrMoreIsBankedTwiceOverWhenTheNextKindStarts) {
  // Air earns 10 points a second (0.2 a step); the drift after it ends the air action.
  struct Case {
    int airSteps;
    int banked;  // points of the air action, as the combo counts them
    int paid;    // twice its points, truncated: coins and experience
  } cases[] = {{45, 0, 0}, {76, 15, 30}, {101, 20, 40}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.airSteps);
    Heard air(ScoreCounter::OnAir);
    int exp = GameData::TotalExp(), coins = Coins(), expAir = session().expAir;
    Steps(c.airSteps, true, false);
    EXPECT_EQ(Coins(), coins) << "nothing is paid while the action runs";
    if (c.banked) {
      EXPECT_EQ(Shown(panel().Multiplicator), "X1");
    }
    Steps(1, false, true, 50);
    EXPECT_EQ(Coins(), coins + c.paid);
    EXPECT_EQ(GameData::TotalExp(), exp + c.paid);
    EXPECT_EQ(session().expAir, expAir + c.paid);
    EXPECT_EQ(air.values, c.paid ? std::vector<float>{1.0f * c.paid} : std::vector<float>{});
    EXPECT_EQ(scorer->score, c.banked);
    EXPECT_EQ(scorer->lastScoretype, Kind::drift);
    // The first drift display (at 10 points: 0.12 x 50 km/h = 6 a second) shows the multiplier
    // raised only when the air action was banked.
    Steps(90, false, true, 50);
    EXPECT_EQ(Shown(panel().Multiplicator), c.banked ? "X2" : "X1");
    EXPECT_EQ(Shown(panel().Title), dm::Texts::Get("drift") + "!");
    scorer->FailScore();
  }
  EXPECT_TRUE(session().isToSave);
}

TEST_F(ScoreCounterTest, ACrashReplacesTheRunningPointsAndIsBankedOnlyByWhatFollows) {
  Heard crash(ScoreCounter::OnCrash);
  // 5 points: shown with the combo and refilling the nitro, but never banked.
  scorer->CrashScore(0.5f, nullptr);
  EXPECT_EQ(crash.values, std::vector<float>{5});
  EXPECT_FLOAT_EQ(car->NoS, 5);
  EXPECT_TRUE(ComboShown());
  EXPECT_EQ(Shown(panel().Score), "5");
  EXPECT_EQ(Shown(panel().Title), dm::Texts::Get("crash") + "!");
  // A second crash worth 12 ends the first (dropped); a third banks the 12 and replaces them.
  scorer->CrashScore(1.2f, nullptr);
  EXPECT_EQ(Coins(), coins0);
  EXPECT_FLOAT_EQ(scorer->currActionScore, 12);
  scorer->CrashScore(0.4f, nullptr);
  EXPECT_EQ(Coins(), coins0 + 24);
  EXPECT_EQ(session().expCrush, 24);
  EXPECT_FLOAT_EQ(scorer->currActionScore, 4) << "a crash never adds to another";
  EXPECT_EQ(scorer->score, 12);
  EXPECT_EQ(crash.values, (std::vector<float>{5, 12, 4}));
  // The banked crash raised the multiplier; from X2 on a crash also shows in the ring of crash
  // pop-ups, starting with the ring's second (the index moves on first).
  EXPECT_EQ(scorer->multiplicator, 2);
  EXPECT_FALSE(panel().DerbyScores[1]->gameObject()->activeSelf());
  scorer->CrashScore(0.6f, nullptr);
  PreviousScore* second = panel().DerbyScores[1].get();
  EXPECT_TRUE(second->gameObject()->activeSelf());
  EXPECT_EQ(Shown(second->Score), "6");
  EXPECT_EQ(Shown(second->Title), "CRASH!");
  EXPECT_FALSE(panel().DerbyScores[0]->gameObject()->activeSelf());
  // The combo lapses 2 s after the last crash: its 6 points are dropped, the 12 stay paid.
  Steps(101, false, false);
  EXPECT_FALSE(scorer->reseted);
  Steps(1, false, false);
  EXPECT_TRUE(scorer->reseted);
  EXPECT_EQ(Coins(), coins0 + 24);
  EXPECT_FALSE(ComboShown());
}

TEST_F(ScoreCounterTest, AirAndDriftInOneStepTakeTurns) {
  // Air first, then the drift ends it; in the next step the air ends the drift, and so on: the
  // running action never holds more than one step's points.
  const float driftStep = 0.12f * 80 * 0.02f;
  Steps(1, true, true, 80);
  EXPECT_EQ(scorer->lastScoretype, Kind::drift);
  EXPECT_NEAR(scorer->currActionScore, driftStep, 1e-4);
  Steps(300, true, true, 80);
  EXPECT_EQ(scorer->lastScoretype, Kind::drift);
  EXPECT_NEAR(scorer->currActionScore, driftStep, 1e-4);
  EXPECT_EQ(Coins(), coins0);
  EXPECT_EQ(scorer->multiplicator, 1);
}

TEST_F(ScoreCounterTest, ADestroyedPropIsACrashOfItsReward) {
  Heard destroyed(ScoreCounter::OnDestroyObject), crash(ScoreCounter::OnCrash);
  scorer->CrashObject(50);
  EXPECT_EQ(destroyed.values, std::vector<float>{50});
  EXPECT_EQ(crash.values, std::vector<float>{50});
  EXPECT_FLOAT_EQ(car->NoS, 50);
  Steps(105, false, false);
  EXPECT_EQ(Coins(), coins0 + 100);
  EXPECT_EQ(GameData::TotalExp(), exp0 + 100);
  EXPECT_EQ(session().expCrush, 100);
  // Before play starts a prop scores nothing at all.
  session().isGameStarted = false;
  scorer->CrashObject(50);
  EXPECT_EQ(destroyed.values.size(), 1u);
}

TEST_F(ScoreCounterTest, ANewBestComboShowsItsMoneyOneSecondLater) {
  struct Case {
    int storedBest;
    bool newBest;
  } cases[] = {{100, true}, {120, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.storedBest);
    GameData::SetBestCombo(c.storedBest);
    ScoreCanvas::HideMoneyReward();
    scorer->CrashObject(120);
    Steps(105, false, false);  // the window lapsed 3 steps ago
    EXPECT_EQ(GameData::BestCombo(), 120);
    EXPECT_EQ(Shown(panel().bestComboAmount), c.newBest ? "120" : "");
    EXPECT_EQ(panel().MoneyReward->activeSelf(), !c.newBest);
    Steps(50, false, false);
    EXPECT_TRUE(panel().MoneyReward->activeSelf());
    EXPECT_EQ(Shown(panel().MoneyRewardText), "120") << "the combo total; twice it was paid";
    EXPECT_EQ(Shown(panel().bestComboAmount), "");
  }
}

TEST_F(ScoreCounterTest, FailScoreStillBanksButCancelsThePopUps) {
  GameData::SetBestCombo(0);
  scorer->CrashObject(30);
  Steps(1, true, false);  // the crash is banked as the air starts
  EXPECT_EQ(Coins(), coins0 + 60);
  Steps(60, true, false);  // 12 points of air
  scorer->FailScore();
  EXPECT_EQ(Coins(), coins0 + 60 + 24) << "the running action is still banked";
  EXPECT_EQ(GameData::BestCombo(), 42);
  Steps(60, false, false);
  EXPECT_FALSE(panel().MoneyReward->activeSelf()) << "the delayed pop-up was cancelled";
  EXPECT_EQ(Shown(panel().bestComboAmount), "");
}

TEST_F(ScoreCounterTest, AWreckedCarOrAMatchNotStartedScoresNothing) {
  scorer->CrashObject(40);
  car->GetComponent<CarHealth>()->WreckCar();
  Steps(200, true, false);
  scorer->CrashScore(5, nullptr);
  scorer->ResetScore();
  EXPECT_EQ(Coins(), coins0);
  EXPECT_FLOAT_EQ(scorer->currActionScore, 40) << "neither banked nor cleared";
  EXPECT_FALSE(scorer->reseted);

  session().isGameStarted = false;
  // A car that is not wrecked (a repair never revives a wreck: as a respawned car stands).
  car->GetComponent<CarHealth>()->isWrecked = false;
  scorer->FailScore();
  Steps(200, true, false);
  EXPECT_TRUE(scorer->reseted);
  EXPECT_EQ(scorer->currActionScore, 0);
}

TEST_F(ScoreCounterTest, TheFirstFrameAndPlayStartClearTheMatchTricks) {
  session().expAir = session().expDrift = session().expCrush = 7;
  // A respawned car's new scorer starts them again.
  dm::Destroy(car->gameObject());
  Frames(1);
  SpawnScriptedCar();
  Frames(1);
  EXPECT_EQ(session().expAir + session().expDrift + session().expCrush, 0);
}

TEST_F(ScoreCounterTest, CrashesComeFromTheCarsDamageEventWhileTheScorerIsEnabled) {
  Heard crash(ScoreCounter::OnCrash);
  auto* members = car->gameObject()->GetComponent<VehicleDamageMembers>();
  ASSERT_TRUE(members);
  members->OnDamageTaken.Invoke(2.5f, nullptr);
  ASSERT_EQ(crash.values.size(), 1u);
  EXPECT_FLOAT_EQ(crash.values[0], 25) << "10 points for each unit of the event's impulse";
  EXPECT_EQ(scorer->lastScoretype, Kind::crash);

  scorer->SetEnabled(false);
  members->OnDamageTaken.Invoke(3, nullptr);
  EXPECT_EQ(crash.values.size(), 1u) << "a disabled scorer hears no damage";
  // Enabled again (twice over), it hears each hit once.
  scorer->SetEnabled(true);
  scorer->SetEnabled(true);
  members->OnDamageTaken.Invoke(1.5f, nullptr);
  ASSERT_EQ(crash.values.size(), 2u);
  EXPECT_FLOAT_EQ(crash.values[1], 15);
  // The second hit banked the first: twice its 25 points.
  EXPECT_EQ(Coins(), coins0 + 50);
}

TEST_F(ScoreCounterTest, WithoutAComboPanelTheScorerStillCounts) {
  dm::Destroy(ScoreCanvas::Instance.get());
  Frames(1);
  ASSERT_FALSE(ScoreCanvas::Current);
  scorer->CrashObject(20);
  Steps(105, false, false);
  EXPECT_EQ(Coins(), coins0 + 40);
}

// A real car on flat ground: the wheels' ground state, the tyres' slip and the contacts.
class ScoreCounterOnTheGround : public ScoringTest {
 protected:
  void SetUp() override {
    ScoringTest::SetUp();
    dm::GameObject* ground = dm::CreateObject("Ground");
    ground->transform().SetPosition({0, -0.5f, 0});
    ground->AddComponent<dm::BoxCollider>()->SetSize({400, 1, 400});
    dm::TemplateRef t = engine().LoadTemplate("ReadyCars/Bolt");
    ASSERT_TRUE(t);
    car = dm::VehicleSceneManager::SpawnVehicle(*t, {0, 0.5f, 0}, dm::Quat::Identity(), true, true,
                                                true);
    ASSERT_TRUE(car);
    // Equipped as the spawner equips the player's car.
    VehicleControllerMembers::Of(car);
    car->gameObject()->AddComponent<CarHealth>();
    scorer = car->gameObject()->AddComponent<ScoreCounter>();
    session().isGameStarted = true;
    Frames(100);  // settled on its wheels
  }
  dm::VehicleController* car = nullptr;
};

TEST_F(ScoreCounterOnTheGround, AFallBanksItsAir) {
  Heard air(ScoreCounter::OnAir);
  car->rigid()->SetPosition(car->rigid()->position() + dm::Vec3{0, 25, 0});
  car->rigid()->SetVelocity({0, 0, 0});
  bool sawAir = false;
  for (int i = 0; i < 300; ++i) {
    Frames(1);
    sawAir = sawAir || car->airtimeNow;
  }
  EXPECT_TRUE(sawAir);
  ASSERT_EQ(air.values.size(), 1u) << "about 2 s in the air, banked once";
  EXPECT_GT(air.values[0], 20);
  EXPECT_EQ(session().expAir, static_cast<int>(air.values[0]));
}

TEST_F(ScoreCounterOnTheGround, ASlideIsADrift) {
  Heard drift(ScoreCounter::OnDrift);
  dm::Transform* t = car->transform();
  bool sawDrift = false;
  // Thrown along at 24 degrees to its heading, 80 km/h, for 1.5 s.
  for (int i = 0; i < 75; ++i) {
    car->rigid()->SetVelocity(t->forward() * 20.0f + t->right() * 9.0f);
    Frames(1);
    sawDrift = sawDrift || car->driftingNow;
  }
  EXPECT_TRUE(sawDrift);
  Frames(150);
  ASSERT_EQ(drift.values.size(), 1u);
  EXPECT_GT(drift.values[0], 20);
  EXPECT_EQ(session().expDrift, static_cast<int>(drift.values[0]));
}

TEST_F(ScoreCounterOnTheGround, HittingAWallIsACrashOfItsImpulse) {
  Heard crash(ScoreCounter::OnCrash);
  dm::GameObject* wall = dm::CreateObject("Wall");
  wall->transform().SetPosition(car->transform()->position() + car->transform()->forward() * 12.0f +
                                dm::Vec3{0, 1, 0});
  wall->AddComponent<dm::BoxCollider>()->SetSize({20, 2, 1});
  for (int i = 0; i < 50 && crash.values.empty(); ++i) {
    car->rigid()->SetVelocity(car->transform()->forward() * 25.0f);
    Frames(1);
  }
  ASSERT_FALSE(crash.values.empty());
  EXPECT_GE(crash.values[0], 10) << "a hard hit: 10 points for each unit of impulse value";
  EXPECT_LE(crash.values[0], 100);
  EXPECT_EQ(scorer->lastScoretype, Kind::crash);
}

}  // namespace
}  // namespace dmtest
