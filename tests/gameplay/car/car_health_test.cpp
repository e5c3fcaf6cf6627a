// A car's health: the contact rule, the loss of a hit, immunity and the attacker memory, smoke
// and fire, the wreck in its order, the repair and the remote wreck and repair.
#include <cmath>

#include "gameplay/car/DetachablePart.h"
#include "gameplay/modes/CarInfo.h"
#include "gameplay/modes/DerbyManager.h"
#include "gameplay/world/CameraShake.h"
#include "gameplay/world/DamageAbility.h"
#include "platform/camera.h"
#include "state/RoomState.h"
#include "tests/gameplay/car/damage_fixture.h"

namespace dmtest {
namespace {

using dm::Vec3;

// A body part that tells which hits it took.
struct SpyPart : DetachablePart {
  std::vector<float> hits;
  void OnCollision(float impulse) override {
    // The hit is noted before the base class handles it, so the part still loosens and breaks like
    // an ordinary one while the test reads the impulses in order.
    hits.push_back(impulse);
    DetachablePart::OnCollision(impulse);
  }
};

using CarHealthTest = DamageTest;

// The rule is asked directly with hand-made collisions, so no physics step can alter the numbers.
// The order of its steps matters: scale, mass, minimum and cap, then the power-up.
TEST_F(CarHealthTest, AContactCostsItsImpulseTimesTheOtherMassWithinTheKitsMinimumAndCap) {
  dm::GameObject* wall = dm::CreateObject("Wall");
  auto* wallBox = wall->AddComponent<dm::BoxCollider>();
  dm::GameObject* other = dm::CreateObject("OtherCar");
  auto* otherBox = other->AddComponent<dm::BoxCollider>();
  other->AddComponent<dm::Rigidbody>()->SetMass(1500);
  struct Case {
    float impulse;
    bool withBody;
    float xDamage;  // 0: no power-up on the other car
    float expected;
  };
  // The last row traces the whole rule: 150000 / 10000 is 15, x 1.5 for the mass is 22.5, capped
  // to 10, then doubled by the power-up to 20. Capping last would give 10.
  const Case cases[] = {
      {20000, false, 0, 2},    // |impulse| / 10000
      {20000, true, 0, 3},     // x 1500 / 1000
      {9000, false, 0, 0},     // below the minimum of 1
      {6000, true, 0, 0},      // 0.9 after the mass: still below
      {150000, false, 0, 10},  // capped
      {20000, true, 2, 6},     // the damage power-up
      {150000, true, 2, 20},   // capped before the power-up
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.impulse) + (c.withBody ? " with a body" : " static") + " x" +
                 std::to_string(c.xDamage));
    // The power-up of the case before is removed first, and the frame lets the removal finish, so
    // GetComponent cannot find an old multiplier in a case that has none.
    if (auto* p = other->GetComponent<DamageAbility>()) dm::Destroy(p);
    Frames(1);
    if (c.xDamage > 0) other->AddComponent<DamageAbility>()->xDamage = c.xDamage;
    dm::Collision hit;
    // The impulse points backwards on purpose: the expected values are positive, so the rule must
    // take its length and not its z component.
    hit.impulse = {0, 0, -c.impulse};
    hit.collider = c.withBody ? static_cast<dm::Collider*>(otherBox) : wallBox;
    hit.rigidbody = c.withBody ? other->GetComponent<dm::Rigidbody>() : nullptr;
    hit.gameObject = c.withBody ? other : wall;
    EXPECT_NEAR(VehicleDamageMembers::ContactImpulse(hit, 1), c.expected, 1e-4f);
  }
}

// A contact of `car` with `other` carrying `impulse` N·s, as the physics reports it.
dm::Collision ContactWith(dm::VehicleController* other, float impulse) {
  dm::Collision c;
  c.impulse = {0, 0, impulse};
  c.gameObject = other->gameObject();
  c.rigidbody = other->rigid();
  c.collider = other->gameObject()->GetComponentInChildren<dm::BoxCollider>();
  dm::ContactPoint p;
  p.point = other->transform()->position();
  c.contacts.push_back(p);
  return c;
}

TEST_F(CarHealthTest, TheContactChainTellsTheHealthShakesThePlayersCameraAndScratches) {
  dm::GameObject* cam = dm::CreateObject("MainCamera");
  cam->AddComponent<dm::Camera>();
  auto* shake = cam->AddComponent<CameraShake>();
  dm::VehicleController* player = Player(kScrap, {0, 0.2f, 0});
  dm::VehicleController* bot = Bot(kBolt, {10, 0.2f, 30});
  Frames(1);
  auto* mine = VehicleDamageMembers::Of(player->damage.get());
  auto* theirs = VehicleDamageMembers::Of(bot->damage.get());
  // The bot's starting amount is not fixed, so it is read here and the later expectation is worked
  // out from it.
  const float botStart = theirs->additiveImpulse;
  EXPECT_GE(botStart, 0);
  EXPECT_LT(botStart, 3.0001f) << "a bot starts somewhere towards its first scratch";
  std::vector<std::string> heard;
  mine->OnDamageTaken.Add([&](float v, dm::VehicleController* by) {
    heard.push_back(std::to_string(v) + (by == bot ? " by the bot" : ""));
  });

  // The bot (1250 kg) rams the player: 40000 N·s is 4, x 1.25.
  float imp = mine->OnCollision(ContactWith(bot, 40000));
  EXPECT_FLOAT_EQ(imp, 5);
  EXPECT_EQ(heard, std::vector<std::string>{std::to_string(5.0f) + " by the bot"});
  // The event carries the contact's 5, but the health falls by 7.5, because a bot's hit counts 1.5
  // times offline. The two numbers must not be mixed up.
  EXPECT_NEAR(Health(player)->originalCarHP - Health(player)->CarHp(), 7.5f, 1e-4f);
  EXPECT_EQ(Health(player)->lastVehicleTouch.get(), bot);
  EXPECT_TRUE(shake->shaking()) << "the player's camera";
  EXPECT_EQ(player->indicatorsOn, 3) << "hazard lights after a hit over 3";
  EXPECT_FLOAT_EQ(mine->additiveImpulse, 0) << "the player's car scratches at every hit";

  // The player rams the bot lightly: no shake of the player's camera, no hazard lights, and the
  // bot's scratch waits until its impulse adds up to 3.
  shake->SetEnabled(false);
  shake->SetEnabled(true);
  float light = player->rigid()->mass() / 1000 * 1.2f;
  imp = theirs->OnCollision(ContactWith(player, 12000));
  EXPECT_NEAR(imp, light, 1e-4f);
  EXPECT_FALSE(shake->shaking());
  EXPECT_EQ(bot->indicatorsOn, 0);
  // Reaching 3 makes the scratch and starts the count from 0 again. With a player of 1250 kg the
  // contact is 1.5: a start of 1 gives 2.5, while a start of 2 gives 3.5 and so 0.
  float expected = botStart + light >= 3 ? 0 : botStart + light;
  EXPECT_NEAR(theirs->additiveImpulse, expected, 1e-4f);
  EXPECT_NEAR(Health(bot)->originalCarHP - Health(bot)->CarHp(), light * 5, 1e-3f)
      << "the player's hit, five times";

  // Below the kit's minimum nothing happens at all.
  engine().RunFor(1);
  float hp = Health(player)->CarHp();
  EXPECT_EQ(mine->OnCollision(ContactWith(bot, 5000)), 0);
  EXPECT_FLOAT_EQ(Health(player)->CarHp(), hp);
  EXPECT_EQ(heard.size(), 1u);

  // At the lowest graphics quality nothing gathers towards a scratch.
  GameData::SetGraphicQuality(0);
  mine->OnCollision(ContactWith(bot, 40000));
  // The count stands at the threshold of 3: the hit's 5 is not added, and no scratch puts it back
  // to 0 as the first hit did.
  EXPECT_FLOAT_EQ(mine->additiveImpulse, 3);
}

TEST_F(CarHealthTest, AHitLosesByWhoDealtItNeverMoreThanAThirdOfTheMaximum) {
  dm::VehicleController* player = Player(kScrap, {0, 0.2f, 0});
  struct Case {
    bool online;
    int attacker;  // 0 none, 1 the player's car, 2 another bot
    float damage, maximum, loss;
  };
  // The loss is the smaller of damage x factor and maximum / 3. In the fifth row 5 x 5 is 25, over
  // 49.99 / 3 or about 16.66; in the last 30 x 1.5 is 45, over 30.
  const Case cases[] = {
      {false, 1, 2, 49.99f, 10},          // the player's hits count five times offline
      {false, 2, 2, 49.99f, 3},           // a bot's 1.5 times
      {false, 0, 2, 49.99f, 3},           // a hazard's 1.5 times
      {true, 1, 2, 49.99f, 3},            // online every hit 1.5 times
      {false, 1, 5, 49.99f, 49.99f / 3},  // a third of the maximum at most
      {false, 2, 30, 90, 30},
  };
  int i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(i);
    // Each case gets new cars, so no immunity carries over from the hit before. The index goes up
    // here and is reused on the next line, which puts both cars of a case at the same x and each
    // case 10 further along.
    dm::VehicleController* bot = Bot(kBolt, {10.0f * ++i, 0.2f, 30});
    dm::VehicleController* other = Bot(kBolt, {10.0f * i, 0.2f, 50});
    Frames(1);
    // The mode changes after the cars have had their first frame, so they are set up as offline
    // cars and only the rule for the loss sees the online mode.
    SessionData::Instance()->MultiplayerMode = c.online;
    CarHealth* h = Health(bot);
    // Both values are set because the cap is a third of the maximum, while the loss comes off the
    // current health.
    h->originalCarHP = c.maximum;
    h->SetCarHp(c.maximum);
    std::vector<float> heard;
    // The event is shared by all cars, so the listener has to pick out the bot under test.
    dm::EventToken t = CarHealth::OnDamageTaken.Add(
        [&](float v, dm::VehicleController* who, dm::VehicleController*) {
          if (who == bot) heard.push_back(v);
        });
    dm::VehicleController* by = c.attacker == 1 ? player : c.attacker == 2 ? other : nullptr;
    h->DamageCar(c.damage, by);
    // The listener and the mode are put back before the ASSERT, which leaves the test at once when
    // it fails. The listener holds references to locals of this loop and must not outlive them.
    CarHealth::OnDamageTaken.Remove(t);
    SessionData::Instance()->MultiplayerMode = false;
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_NEAR(heard[0], c.loss, 1e-4f);
    EXPECT_NEAR(h->CarHp(), c.maximum - c.loss, 1e-4f);
    EXPECT_EQ(h->lastVehicleTouch.get(), by);
  }
}

TEST_F(CarHealthTest, ImmunityLastsHalfASecondOfRealTimeAndTheIgnoredAttackerIsStillRemembered) {
  dm::VehicleController* player = Player(kScrap, {0, 0.2f, 0});
  dm::VehicleController* bot = Bot(kBolt, {10, 0.2f, 30});
  dm::VehicleController* other = Bot(kBolt, {-10, 0.2f, 30});
  Frames(1);
  CarHealth* h = Health(bot);
  const float full = h->CarHp();
  h->DamageCar(1, other);
  EXPECT_TRUE(h->isImmuneDamage);
  // The game stands still; immunity counts real time all the same.
  dm::Time::SetTimeScale(0);
  // The ignored hit comes 0.3 s after the first and the next wait ends at 0.55 s. Immunity is over
  // by then, so an ignored hit must not restart it; if it did, it would last until 0.8 s.
  engine().StepSeconds(0.3);
  h->DamageCar(1, player);
  EXPECT_NEAR(h->CarHp(), full - 1.5f, 1e-4f) << "the second hit is ignored";
  EXPECT_EQ(h->lastVehicleTouch.get(), player) << "but its attacker is remembered";
  engine().StepSeconds(0.25);
  EXPECT_FALSE(h->isImmuneDamage);
  h->DamageCar(1, player);
  // Two hits of 1 were counted: 1.5 from the other bot and 5 from the player. The one in between
  // left no trace on the health.
  EXPECT_NEAR(h->CarHp(), full - 1.5f - 5, 1e-4f);
  dm::Time::SetTimeScale(1);
}

TEST_F(CarHealthTest, TheAttackerIsForgottenThirtySecondsOfGameTimeAfterItsLastHit) {
  // The two waits lie on either side of the 30 s limit. Both also outlast the immunity, so the
  // finishing hit is counted in each round.
  for (double wait : {29.0, 31.0}) {
    SCOPED_TRACE(wait);
    dm::VehicleController* player = Player(kScrap, {0, 0.2f, 0});
    dm::VehicleController* bot = Bot(kBolt, {10, 0.2f, 30});
    Frames(1);
    int wrecked = 0;
    dm::EventToken t = CarHealth::OnWrecked.Add([&] { ++wrecked; });
    CarHealth* h = Health(bot);
    h->DamageCar(1, player);
    engine().RunFor(wait);
    EXPECT_EQ(h->lastVehicleTouch.get() == player, wait < 30);
    // With 1 left, a hazard's hit of 1 costs 1.5 and wrecks the car. Having no attacker of its
    // own, it leaves the remembered one in place, and that decides who gets the kill.
    h->SetCarHp(1);
    h->DamageCar(1, nullptr);  // a hazard finishes it
    EXPECT_TRUE(h->isWrecked);
    EXPECT_EQ(wrecked, wait < 30 ? 1 : 0) << "the kill is the player's only within the memory";
    CarHealth::OnWrecked.Remove(t);
    // The player's car is deregistered before it is destroyed, since the next round spawns another
    // player in the same scene.
    dm::VehicleSceneManager::Get().DeRegisterPlayer();
    dm::Destroy(player->gameObject());
    dm::Destroy(bot->gameObject());
    Frames(1);
  }
}

TEST_F(CarHealthTest, SmokeAtTwoFifthsFireAtAFifthNeitherUnderWaterOrAtTheLowestQuality) {
  struct Case {
    float healthLeft;  // percent after the hit
    int quality;
    bool inWater;
    bool smoke, fire;
  };
  // Both limits are inclusive: exactly 40 smokes and exactly 20 burns. Fire replaces smoke, so the
  // two are not expected together in any row.
  const Case cases[] = {
      {41, 1, false, false, false}, {40, 1, false, true, false}, {21, 1, false, true, false},
      {20, 1, false, false, true},  {30, 1, true, false, false}, {10, 0, false, false, false},
  };
  int i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.healthLeft) + "% at quality " + std::to_string(c.quality) +
                 (c.inWater ? " in water" : ""));
    GameData::SetGraphicQuality(c.quality);
    dm::VehicleController* bot = Bot(kBolt, {10.0f * ++i, 0.2f, 30});
    Frames(1);
    CarHealth* h = Health(bot);
    CarDeadVFX* vfx = h->carDeadVFX.get();
    ASSERT_TRUE(vfx);
    EXPECT_FALSE(vfx->SmokeFX->activeSelf() || vfx->FireFX->activeSelf());
    // A maximum of 100 makes health and percent the same number. The car starts 10 above the
    // target, and a hazard's 10 / 1.5 counts 1.5 times, which takes off exactly 10 and stays under
    // the cap of a third.
    h->originalCarHP = 100;
    h->SetCarHp(c.healthLeft + 10);
    if (c.inWater) vfx->CarInWater(true);
    h->DamageCar(10 / 1.5f, nullptr);
    EXPECT_NEAR(h->CarHp(), c.healthLeft, 1e-3f);
    EXPECT_EQ(vfx->SmokeFX->activeSelf(), c.smoke);
    EXPECT_EQ(vfx->FireFX->activeSelf(), c.fire);
    if (c.inWater) {
      // Out of the water nothing comes back until the next hit.
      vfx->CarInWater(false);
      EXPECT_FALSE(vfx->SmokeFX->activeSelf());
      // The wait outlasts the half second of immunity. The tiny hit then costs 0.15, which takes
      // 30 to 29.85, still in the smoke range, so it is enough to bring the smoke back.
      engine().RunFor(0.6);
      h->DamageCar(0.1f, nullptr);
      EXPECT_TRUE(vfx->SmokeFX->activeSelf());
    }
  }
}

TEST_F(CarHealthTest, ABotsWreckRunsInItsOrderOnceAndItsExplosionIsHeard) {
  dm::VehicleController* player = Player(kScrap, {0, 0.2f, 0});
  dm::VehicleController* bot = Bot(kBolt, {10, 0.2f, 30});
  auto* part = dm::CreateObject("Hood", bot->transform())->AddComponent<SpyPart>();
  part->addTorqueAfterLoose = {0, 2, 0};
  auto* engineSound = bot->gameObject()->AddComponent<dm::AudioSource>();
  engineSound->clip = "car_engine";
  engineSound->loop = true;
  engineSound->Play();
  // The tag and the layer are given values other than the defaults, so that the wreck putting them
  // back to Untagged and 0 can be seen.
  bot->gameObject()->tag = "Bot";
  bot->gameObject()->SetLayerRecursively(8);
  bot->gameObject()->AddComponent<CarInfo>();
  engine().RunFor(1);  // settled on its wheels
  CarHealth* h = Health(bot);
  ASSERT_TRUE(h->BotCanvas) << "an offline bot wears a plate";
  ASSERT_FALSE(h->tmpNickName.empty());
  // The reference turns false when the plate is destroyed, so the test can tell a destroyed plate
  // from a hidden one later on.
  dm::Ref<dm::GameObject> plate = h->BotCanvas;
  auto* members = VehicleDamageMembers::Of(bot->damage.get());

  // What the wreck had done when it told that the player's car was the attacker: the kill is
  // told before anything could end the match on it.
  struct Seen {
    bool wrecked, plate, layer0, controllerOff;
  };
  std::vector<Seen> seen;
  // The listener runs in the middle of the wreck and calls back into it. isWrecked is still false
  // at that moment, so that flag alone cannot stop a second start; without another guard the calls
  // below would recurse.
  dm::EventToken t = CarHealth::OnWrecked.Add([&] {
    seen.push_back({h->isWrecked, static_cast<bool>(h->BotCanvas), bot->gameObject()->layer == 0,
                    !bot->enabled()});
    // Whatever the wreck sets off cannot start it again.
    h->WreckCar();
    h->DamageCar(100, player);
  });
  // A hit of 1 by the player counts five times, more than the 1 that is left, so the wreck starts
  // from ordinary damage and not from a direct call.
  h->SetCarHp(1);
  h->DamageCar(1, player);
  CarHealth::OnWrecked.Remove(t);

  ASSERT_EQ(seen.size(), 1u) << "raised once";
  EXPECT_FALSE(seen[0].wrecked);
  EXPECT_TRUE(seen[0].plate);
  EXPECT_FALSE(seen[0].layer0 || seen[0].controllerOff);
  EXPECT_EQ(bot->gameObject()->layer, 0);
  EXPECT_FALSE(bot->enabled());
  EXPECT_FALSE(bot->GetComponent<CarInfo>()->enabled());
  EXPECT_EQ(calls.Count("destroyed " + h->tmpNickName), 1) << "the race's notice, once";
  // A bot's wreck does not end the match; only the notice to the race is expected.
  EXPECT_EQ(calls.Count("game over 0 1 1"), 0);
  EXPECT_EQ(bot->gameObject()->tag, "Untagged");
  EXPECT_TRUE(h->isWrecked);
  EXPECT_FALSE(bot->engineRunning);
  EXPECT_FALSE(bot->canControl);

  // The detonation: every wheel knocked off, every part hit with 30 and its torque raised.
  EXPECT_EQ(members->clonedWheels.size(), 4u);
  for (auto& w : bot->allWheelColliders) EXPECT_FALSE(w->gameObject()->activeSelf());
  // The whole list is compared, so a second detonation would show up as another 30.
  EXPECT_EQ(part->hits, std::vector<float>{30});
  EXPECT_NEAR(part->addTorqueAfterLoose.y, 20, 1e-5f);
  // The sound of the car stops; the explosion's own source plays on, unmuted.
  dm::AudioSource* boom = nullptr;
  // Inactive children are searched too, and the source is found by its object's name, because the
  // engine's source on the same car has to be kept apart from it.
  for (dm::AudioSource* s : bot->gameObject()->GetComponentsInChildren<dm::AudioSource>(true))
    if (s->gameObject()->name == "Explosion AudioSource") boom = s;
  ASSERT_TRUE(boom);
  EXPECT_EQ(boom->clip, "car_explosion");
  EXPECT_TRUE(boom->isPlaying());
  EXPECT_FALSE(boom->mute);
  EXPECT_FLOAT_EQ(boom->maxDistance, 25);
  EXPECT_EQ(boom->rolloff, dm::AudioRolloff::Linear);
  EXPECT_TRUE(engineSound->mute);
  EXPECT_TRUE(h->carDeadVFX->ExplosionFX->activeSelf());
  EXPECT_TRUE(h->carDeadVFX->GlassShatterFX->activeSelf());

  dm::Ref<dm::AudioSource> boomRef(boom);
  Frames(2);
  EXPECT_FALSE(plate) << "the plate is destroyed";
  EXPECT_LT(bot->rigid()->velocity().y, 0.5f) << "a heavy bot's blast is its mass x 1";
  // The list is copied so that the handles stay at hand for the check after the wait, whatever
  // becomes of the kit's own list.
  std::vector<dm::Ref<dm::GameObject>> wheels = members->clonedWheels;
  engine().RunFor(3.1);
  for (auto& w : wheels) EXPECT_FALSE(w) << "the loose wheels go after 3 s";
  EXPECT_FALSE(boomRef) << "the explosion's source goes when its clip ends";
}

TEST_F(CarHealthTest, ThePlayersWreckClosesPhotoModeAndEndsTheMatchAsALossOnce) {
  dm::VehicleController* player = Player(kScrap, {0, 0.2f, 0});
  auto* engineSound = player->gameObject()->AddComponent<dm::AudioSource>();
  engineSound->loop = true;
  Frames(1);
  CarHealth* h = Health(player);
  ASSERT_TRUE(h->IsPlayer());
  EXPECT_FALSE(h->BotCanvas) << "offline the player's car has no plate";
  engine().RunFor(1);  // settled on its wheels
  // The second call must add nothing. Comparing the full list below checks the order as well as
  // the count: photo mode closes before the game-over call.
  h->WreckCar();
  h->WreckCar();
  EXPECT_EQ(calls.list, (std::vector<std::string>{"photo mode closed", "game over 0 1 1"}));
  EXPECT_FALSE(engineSound->mute) << "the player's own sounds stay";
  Frames(2);
  EXPECT_GT(player->rigid()->velocity().y, 2) << "thrown up by the blast: its mass x 200";
}

TEST_F(CarHealthTest, RepairBringsHealthAndLooksBackButNeverAWreckedCar) {
  dm::VehicleController* player = Player(kScrap, {0, 0.2f, 0});
  Frames(1);
  CarHealth* h = Health(player);
  const float full = h->originalCarHP;
  // A hazard's hit of 1 takes 1.5 off 30% of the health, which is below the smoke limit of 40%.
  // The repair then has smoke to clear.
  h->SetCarHp(full * 0.3f);
  h->DamageCar(1, nullptr);
  ASSERT_TRUE(h->carDeadVFX->SmokeFX->activeSelf());
  int repairs = player->damage->repairs();
  h->RepairCar();
  EXPECT_FLOAT_EQ(h->CarHp(), full);
  EXPECT_FALSE(h->carDeadVFX->SmokeFX->activeSelf());
  EXPECT_FLOAT_EQ(bar->hp, full);
  // The kit's own repair is not finished inside RepairCar, so its counter is read after two
  // frames, while the health and the bar are right at once.
  Frames(2);
  EXPECT_GT(player->damage->repairs(), repairs) << "the kit repaired the car";
  EXPECT_TRUE(h->isImmuneDamage) << "immunity is left as it was";

  // A heal pickup on a wreck: it stays a wreck.
  h->SetCarHp(10);
  h->WreckCar();
  h->RepairCar();
  EXPECT_TRUE(h->isWrecked);
  EXPECT_FLOAT_EQ(h->CarHp(), 10);
  EXPECT_TRUE(h->carDeadVFX->ExplosionFX->activeSelf()) << "the wreck still burns";
  h->RPCRepair(player->gameObject()->name);
  EXPECT_TRUE(h->isWrecked);
}

TEST_F(CarHealthTest, RemoteWreckAndRepairActOnlyOnTheCarTheyName) {
  dm::VehicleController* bot = Bot(kBolt, {10, 0.2f, 30});
  Frames(1);
  CarHealth* h = Health(bot);
  h->SetCarHp(10);
  // Repair messages carry a car's name, and a car that is not the one named must leave itself
  // alone.
  h->RPCRepair("SomeoneElse");
  EXPECT_FLOAT_EQ(h->CarHp(), 10);
  h->RPCRepair(bot->gameObject()->name);
  EXPECT_FLOAT_EQ(h->CarHp(), h->originalCarHP);
  int wrecked = 0;
  dm::EventToken t = CarHealth::OnWrecked.Add([&] { ++wrecked; });
  h->RPCWreck("SomeoneElse", "");
  EXPECT_FALSE(h->isWrecked);
  h->RPCWreck(bot->gameObject()->name, "");
  // The repeated message must do nothing; four cloned wheels at the end, not eight, show that the
  // detonation ran once.
  h->RPCWreck(bot->gameObject()->name, "");
  CarHealth::OnWrecked.Remove(t);
  EXPECT_TRUE(h->isWrecked);
  EXPECT_FALSE(h->BotCanvas->activeSelf()) << "the plate is hidden, not destroyed";
  EXPECT_FALSE(bot->canControl);
  EXPECT_EQ(wrecked, 0) << "no events, no game over, no notices";
  EXPECT_TRUE(calls.list.empty());
  EXPECT_EQ(VehicleDamageMembers::Of(bot->damage.get())->clonedWheels.size(), 4u);
}

TEST_F(CarHealthTest, ARepairAfterTheWreckBringsThePartsTorqueBack) {
  dm::VehicleController* bot = Bot(kBolt, {10, 0.2f, 30});
  engine().RunFor(0.5);
  std::vector<DetachablePart*> parts =
      bot->gameObject()->GetComponentsInChildren<DetachablePart>(true);
  ASSERT_FALSE(parts.empty()) << "the car sheets give every car its parts";
  // The torques are noted before the wreck, which multiplies them by 10 in place.
  std::vector<Vec3> before;
  for (DetachablePart* p : parts) before.push_back(p->addTorqueAfterLoose);
  Health(bot)->WreckCar();
  for (size_t i = 0; i < parts.size(); ++i)
    EXPECT_NEAR(parts[i]->addTorqueAfterLoose.y, before[i].y * 10, 1e-4f);
  bot->Repair();
  // The repair is given time to finish before the parts are read. If it left the torque raised, a
  // second wreck would multiply again: 2 would become 20 and then 200.
  engine().RunFor(1);
  for (size_t i = 0; i < parts.size(); ++i) {
    SCOPED_TRACE(parts[i]->gameObject()->name);
    EXPECT_EQ(parts[i]->addTorqueAfterLoose, before[i]) << "a second wreck starts from 1 x again";
    EXPECT_FLOAT_EQ(parts[i]->strength, parts[i]->OrgStrength());
  }
}

TEST_F(CarHealthTest, OnlineTheOwnCarTellsItsWreckAndRepairAndACopyWrecksOnlyByItsOwner) {
  SessionData* s = SessionData::Instance();
  // The mode, the local player and the room are set before the cars are made, because plates,
  // crown and ownership are settled by the end of the cars' first frame.
  s->MultiplayerMode = true;
  s->multiMode = SessionData::MultiMode::Derby;
  s->derbyMode = SessionData::DerbyMode::Classic;
  s->isGameStarted = true;
  RoomState::Current().localPlayer = "ME";
  dm::CreateObject("DerbyManager")->AddComponent<DerbyManager>();
  auto* room = dm::CreateObject("DerbyHelper")->AddComponent<FakeDerbyRoom>();
  DerbyRoom::Current = room;
  room->leader = "U2";

  dm::VehicleController* mine = Player(kScrap, {0, 0.2f, 0});
  auto* myNet = mine->gameObject()->AddComponent<FakeNetwork>();
  myNet->mine = true;
  myNet->owner = "ME";
  dm::TemplateRef t = GameData::LoadCarPrefab(kBolt);
  // The copy is put together by hand so that it has its network component, with owner, nick and
  // properties, before the first frame runs.
  dm::VehicleController* copy = dm::VehicleSceneManager::SpawnVehicle(
      *t, {10, 0.2f, 30}, dm::Quat::Identity(), false, false, true);
  copy->gameObject()->AddComponent<dm::VehicleAiController>();
  copy->gameObject()->AddComponent<CarHealth>();
  auto* theirNet = copy->gameObject()->AddComponent<FakeNetwork>();
  theirNet->owner = "U2";
  theirNet->nick = "Rival";
  theirNet->props = {{"LEVEL", 7}, {"AVATAR", 1}};
  Frames(1);

  CarHealth* own = Health(mine);
  CarHealth* other = Health(copy);
  ASSERT_TRUE(own->BotCanvas && other->BotCanvas);
  EXPECT_FALSE(own->BotCanvas->activeSelf()) << "the own plate stays hidden";
  EXPECT_TRUE(other->BotCanvas->activeSelf());
  EXPECT_FALSE(other->isEnableWreck);
  auto* nick = other->BotCanvas->transform().Find("Plate/Nick");
  ASSERT_TRUE(nick);
  EXPECT_EQ(nick->gameObject()->GetComponent<dm::ui::Label>()->text, "Rival");
  auto* crown = other->BotCanvas->transform().Find("Plate/Leader");
  ASSERT_TRUE(crown);
  EXPECT_TRUE(crown->gameObject()->activeSelf()) << "the room's leader wears the crown";

  // The copy never wrecks here, however hard it is hit.
  for (int i = 0; i < 5; ++i) {
    // Each hit is capped at a third of the maximum, so three would empty the car and the other two
    // strike it at zero. The waits outlast the immunity, and the health must stop at 0 without
    // going negative.
    other->DamageCar(100, mine);
    engine().RunFor(0.6);
  }
  EXPECT_FLOAT_EQ(other->CarHp(), 0);
  EXPECT_FALSE(other->isWrecked);

  // The own car: a repair is told, one from the others is not taken twice.
  own->DamageCar(10, copy);
  own->RepairCar();
  own->RPCRepair(mine->gameObject()->name);
  EXPECT_EQ(myNet->sent, std::vector<std::string>{"RPCRepair " + mine->gameObject()->name});

  // Its wreck after the start: the kill to the last player who touched it, then the wreck to all.
  engine().RunFor(0.6);
  // After the wait the hit is counted, and with 1 left it wrecks the car. The points go to the
  // copy's owner because the copy was the last to touch this car.
  own->SetCarHp(1);
  own->DamageCar(10, copy);
  EXPECT_TRUE(own->isWrecked);
  EXPECT_EQ(room->points, std::vector<std::string>{"'U2' killed 'ME'"});
  EXPECT_EQ(myNet->sent.back(), "RPCWreck " + mine->gameObject()->name + " ''");
  EXPECT_EQ(calls.Count("game over 0 1 1"), 0) << "a started classic derby ends through the derby";

  // The copy's owner wrecked it: here it goes up without any message of its own.
  other->RPCWreck(copy->gameObject()->name, "");
  EXPECT_TRUE(other->isWrecked);
  EXPECT_TRUE(theirNet->sent.empty());
  // The session and the room are shared state, so they are put back for the tests that follow.
  s->MultiplayerMode = false;
  s->isGameStarted = false;
  RoomState::Current().Clear();
}

TEST_F(CarHealthTest, InADerbyTouchingAnotherCarRestartsTheIdleDeathAndTheMemory) {
  dm::VehicleController* player = Player(kScrap, {0, 0.2f, 0});
  dm::VehicleController* bot = Bot(kBolt, {10, 0.2f, 30});
  Frames(1);
  CarHealth* mine = Health(player);
  // An impulse of 100 is 0.01 before the mass, far under the minimum that costs health. A touch
  // restarts the timers even when it does no damage.
  dm::Collision touch = ContactWith(bot, 100);
  mine->touchTime = 3;
  mine->OnCollisionEnter(touch);
  EXPECT_FLOAT_EQ(mine->touchTime, 3) << "no derby, nothing to restart";
  auto* derby = dm::CreateObject("DerbyManager")->AddComponent<DerbyManager>();
  // The values of 12 and 3 are chosen to differ from the full ones, so a restart shows as a jump
  // to 60 for the derby and to 30 for the attacker memory.
  derby->lastCollisionTime = 12;
  mine->OnCollisionEnter(touch);
  EXPECT_FLOAT_EQ(derby->lastCollisionTime, 60);
  EXPECT_FLOAT_EQ(mine->touchTime, 30);
  // A wreck is no one to touch; a bot's own touches restart nothing.
  derby->lastCollisionTime = 12;
  Health(bot)->OnCollisionEnter(ContactWith(player, 100));
  EXPECT_FLOAT_EQ(derby->lastCollisionTime, 12);
  // The same touch that restarted the timer above is repeated with the bot wrecked, so the wreck
  // is the one thing that differs.
  Health(bot)->WreckCar();
  mine->OnCollisionEnter(touch);
  EXPECT_FLOAT_EQ(derby->lastCollisionTime, 12);
}

TEST_F(CarHealthTest, ABotsPlateShowsItsNameLevelAndHealthAndColoursItsMark) {
  dm::VehicleController* bot = Bot(kBolt, {10, 0.2f, 30});
  auto* mark = dm::CreateObject("Mark", bot->transform())->AddComponent<dm::ui::Indicator>();
  Frames(1);
  CarHealth* h = Health(bot);
  CarHealthBar* plate = h->CarHealthSlider.get();
  ASSERT_TRUE(plate);
  EXPECT_EQ(h->BotCanvas->transform().parent(), bot->transform());
  auto* slider = h->BotCanvas->GetComponentInChildren<dm::ui::Slider>(true);
  ASSERT_TRUE(slider);
  EXPECT_FLOAT_EQ(slider->value(), 1);
  // A hazard's hit counts 1.5 times, so dividing by 1.5 and by 4 costs exactly a quarter of the
  // maximum. That is under the cap of a third and leaves the slider at 0.75.
  h->DamageCar(h->originalCarHP / 1.5f / 4, nullptr);
  EXPECT_NEAR(slider->value(), 0.75f, 1e-4f);
  EXPECT_EQ(mark->color, plate->HealthColor(0.75f));
  EXPECT_NE(plate->HealthColor(0.75f), plate->HealthColor(0.2f));
}

}  // namespace
}  // namespace dmtest
