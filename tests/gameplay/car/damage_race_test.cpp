// Damage in a whole race on the circuit: two cars meet head-on and the health, the body parts,
// the bar over the bot and the HUD's health bar all show the same crash.
#include <cmath>

#include "frontend/hud/CarHealthUI.h"
#include "gameplay/car/CarHealth.h"
#include "gameplay/car/CarHealthBar.h"
#include "gameplay/car/DetachablePart.h"
#include "gameplay/world/CameraShake.h"
#include "tests/gameplay/race_fixture.h"

namespace dmtest {
namespace {

using dm::Vec3;

class DamageRaceTest : public RaceTest {
 protected:
  // The car's body parts, the strength each has lost, summed.
  static float PartsWorn(dm::VehicleController* car) {
    float worn = 0;
    for (DetachablePart* p : car->gameObject()->GetComponentsInChildren<DetachablePart>(true))
      worn += p->OrgStrength() - p->strength;
    return worn;
  }
  static void Launch(dm::VehicleController* car, Vec3 at, float yaw, float speed) {
    dm::Rigidbody* rb = car->rigid();
    dm::Quat q = dm::Quat::Euler(0, yaw, 0);
    rb->SetPosition(at);
    rb->SetRotation(q);
    rb->SetVelocity(q * Vec3::Forward() * speed);
    rb->SetAngularVelocity(Vec3::Zero());
  }
};

TEST_F(DamageRaceTest, AHeadOnCrashShowsOnTheHealthThePartsAndBothBars) {
  LoadRace(0, 0);
  UntilGrid();
  Tap();
  for (int i = 0; i < 400 && !(SessionData::Instance()->isGameStarted && !rm()->countingToStart);
       ++i)
    Frames(1);
  ASSERT_FALSE(rm()->countingToStart);
  dm::VehicleController* me = player();
  dm::VehicleController* bot = CarSpawner::bot_list.front()->GetComponent<dm::VehicleController>();
  CarHealth* mine = me->GetComponent<CarHealth>();
  CarHealth* theirs = bot->GetComponent<CarHealth>();
  ASSERT_TRUE(mine && theirs && theirs->CarHealthSlider);
  ASSERT_TRUE(CameraShake::Instance) << "the race's camera shakes";
  const float myFull = mine->CarHp(), theirFull = theirs->CarHp();
  ASSERT_FALSE(me->gameObject()->GetComponentsInChildren<DetachablePart>(true).empty());
  EXPECT_EQ(PartsWorn(me), 0);

  // Down the main straight at each other, 72 km/h each, both at full throttle and straight on.
  bot->GetComponent<dm::VehicleAiController>()->SetEnabled(false);
  for (dm::VehicleController* car : {me, bot}) {
    car->externalController = true;
    car->throttleInput = 1;
    car->steerInput = car->brakeInput = car->handbrakeInput = 0;
  }
  Launch(me, {0, 0.5f, -24}, 0, 20);
  Launch(bot, {0, 0.5f, 24}, 180, 20);
  float damageHeard = 0;
  dm::EventToken t = CarHealth::OnDamageTaken.Add(
      [&](float v, dm::VehicleController* who, dm::VehicleController*) {
        if (who == me || who == bot) damageHeard += v;
      });
  bool shook = false;
  for (int i = 0; i < 120; ++i) {
    Frames(1);
    shook = shook || CameraShake::Instance->shaking();
  }
  CarHealth::OnDamageTaken.Remove(t);

  EXPECT_LT(mine->CarHp(), myFull);
  EXPECT_LT(theirs->CarHp(), theirFull);
  EXPECT_NEAR(damageHeard, (myFull - mine->CarHp()) + (theirFull - theirs->CarHp()), 1e-3f);
  // The player's hit counts five times on the bot.
  EXPECT_GT(theirFull - theirs->CarHp(), myFull - mine->CarHp());
  EXPECT_GT(PartsWorn(me), 0) << "the front of the car took the hit";
  EXPECT_GT(PartsWorn(bot), 0);
  EXPECT_TRUE(shook) << "the player's camera shook";
  // The HUD's bar and the bar over the bot read the same health.
  CarHealthUI* hud = CarHealthUI::UIManager.get();
  ASSERT_TRUE(hud);
  EXPECT_NEAR(hud->CarHealthSlider->fillAmount(), mine->CarHp() / mine->originalCarHP, 1e-5f);
  auto* plate = theirs->BotCanvas->GetComponentInChildren<dm::ui::Slider>(true);
  ASSERT_TRUE(plate);
  EXPECT_NEAR(plate->value(), theirs->CarHp() / theirs->originalCarHP, 1e-5f);
  // The repair button offers its price for the damage the player's car took.
  float fill = hud->CarHealthSlider->fillAmount();
  const float price = static_cast<float>(GameData::carInfos()[GameData::PlayerCar()].price);
  EXPECT_EQ(hud->btnRepair->price, static_cast<int>((1 - fill) * (price * 0.3f)));
}

}  // namespace
}  // namespace dmtest
