// The props that react to cars: the barrel that goes off once and throws each car once, the
// breakable prop's rest, wake-up, break and sinking (never to return in the match), and the
// effect and replacement spots with their re-arming.
#include <cmath>

#include "gameplay/world/DestructibleObject.h"
#include "gameplay/world/ExplodeBarrel.h"
#include "gameplay/world/KruppSaw.h"
#include "gameplay/world/PlayParticleOnCollision.h"
#include "gameplay/world/PlayParticleOnTriggerEnter.h"
#include "gameplay/world/ReplaceObjectOnTriggerEnter.h"
#include "platform/pool.h"
#include "tests/gameplay/world/world_fixture.h"

namespace dmtest {
namespace {

using dm::Vec3;

// Builds barrels and props in code, with no map or prefab. Most tests then hand a contact or
// trigger entry straight to the component, so its timing and count are exact; others let physics
// steps deliver the touch.
class DestructibleTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    // A break scores nothing before the start, so the reward checks below depend on this flag. The
    // scoring test overrides it for each case.
    session().isGameStarted = true;
  }
  // A contact of `other`'s body as `receiver` would be told of it.
  static dm::Collision HitBy(dm::GameObject* other) {
    // Only these three fields are filled in. The body is looked up on the object itself, but the
    // collider may sit on a child, so `other` has to be the object that carries the Rigidbody.
    dm::Collision c;
    c.gameObject = other;
    c.rigidbody = other->GetComponent<dm::Rigidbody>();
    c.collider = other->GetComponentInChildren<dm::Collider>();
    return c;
  }
  ExplodeBarrel* Barrel(Vec3 at) {
    dm::GameObject* go = dm::CreateObject("Barrel");
    go->transform().SetPosition(at);
    // The batch stays open until the function returns, so it also spans the two child objects that
    // are assigned after the component is added.
    dm::BuildBatch batch;
    // Most tests here have no ground, so without gravity the barrel stays where the test measures
    // its distances from.
    go->AddComponent<dm::Rigidbody>()->SetUseGravity(false);
    go->AddComponent<dm::CapsuleCollider>();
    auto* b = go->AddComponent<ExplodeBarrel>();
    b->Barrel = dm::CreateObject("Intact", &go->transform());
    b->ExplosionEffect = dm::CreateObject("Blast", &go->transform());
    b->ExplosionEffect->SetActive(false);
    return b;
  }
  DestructibleObject* Prop(const std::string& name, Vec3 at) {
    dm::GameObject* go = dm::CreateObject(name);
    go->transform().SetPosition(at);
    dm::BuildBatch batch;
    // Gravity is left alone here, unlike for the barrel: a prop is expected to be kinematic at
    // rest and to move only once it is woken.
    go->AddComponent<dm::Rigidbody>()->SetMass(20);
    go->AddComponent<dm::BoxCollider>();
    return go->AddComponent<DestructibleObject>();
  }
};

TEST_F(DestructibleTest, ABarrelGoesOffOnceHurtingEachCarOnceAndThrowingEachCarOnce) {
  ExplodeBarrel* barrel = Barrel({0, 0, 0});
  // The player's car with three colliders in the blast and a sensor, and a bot with one, both
  // 3 m away on either side.
  dm::VehicleController* player = Car("Player", {{3, 0, 0}, false, 3, true, true});
  // A trigger collider under the detector's name, on the same car as the three solid ones. If the
  // blast counted it, the explosion event would come four times and not three.
  dm::GameObject* sensor = dm::CreateObject(ExplodeBarrel::kDetectorName, player->transform());
  sensor->AddComponent<dm::SphereCollider>()->SetTrigger(true);
  dm::VehicleController* bot = Car("Bot", {{-3, 0, 0}, true, 1, true});
  Frames(2);
  int exploded = 0, hurt = 0;
  ExplodeBarrel::OnBarrelExploded.Add([&](ExplodeBarrel* b) {
    EXPECT_EQ(b, barrel);
    ++exploded;
  });
  CarHealth::OnDamageTaken.Add(
      [&](float, dm::VehicleController*, dm::VehicleController*) { ++hurt; });
  // Listening starts before the first contact, so the single 10 expected below covers all three
  // contacts and both cars caught in the blast.
  Heard destroyed(ScoreCounter::OnDestroyObject);

  // Two of the player's colliders touch it in the same step, and it is touched again before the
  // body is gone: one detonation.
  for (int i = 0; i < 3; ++i) barrel->OnCollisionEnter(HitBy(player->gameObject()));
  EXPECT_TRUE(barrel->exploded());
  EXPECT_FALSE(barrel->Barrel->activeSelf());
  EXPECT_TRUE(barrel->ExplosionEffect->activeSelf());
  EXPECT_EQ(exploded, 3);  // once for each of the player's colliders, the sensor left out
  EXPECT_EQ(hurt, 2);      // each car's health takes the first hit only
  EXPECT_EQ(destroyed.values, std::vector<float>{10});
  // Thrown away from the barrel, each as hard as the other however many colliders it has.
  Vec3 pv = player->rigid()->velocity(), bv = bot->rigid()->velocity();
  EXPECT_GT(pv.x, 0.1f);
  EXPECT_LT(bv.x, -0.1f);
  EXPECT_GT(pv.y, 0.1f);
  // The player has three colliders in the blast and the bot one. A push given for each collider
  // would make the player's speed about three times the bot's, while one push for each car leaves
  // them equal.
  EXPECT_NEAR(pv.Length(), bv.Length(), 1e-3f);

  // The body and collider are looked for only after a frame has passed, since the contact itself
  // does not have to remove them at once.
  Frames(1);
  EXPECT_FALSE(barrel->GetComponent<dm::Rigidbody>());
  EXPECT_FALSE(barrel->GetComponent<dm::Collider>());
  Mark();
  // The barrel is destroyed during the wait, so it is watched through a Ref, which reads false
  // once the object is gone; a raw pointer would dangle. The times 2.9 and 3.1 bracket a removal
  // at 3 s.
  dm::Ref<dm::GameObject> gone(barrel->gameObject());
  Until(2.9);
  EXPECT_TRUE(gone);
  Until(3.1);
  EXPECT_FALSE(gone);
}

TEST_F(DestructibleTest, ABarrelTouchedByAnythingButACarStaysWhole) {
  ExplodeBarrel* barrel = Barrel({0, 0, 0});
  dm::GameObject* crate = dm::CreateObject("Crate");
  crate->AddComponent<dm::Rigidbody>();
  crate->AddComponent<dm::BoxCollider>();
  Frames(1);
  // The crate has a body and a collider just as a car does, so the contact is complete and the
  // only thing lacking is a vehicle.
  barrel->OnCollisionEnter(HitBy(crate));
  EXPECT_FALSE(barrel->exploded());
  EXPECT_TRUE(barrel->Barrel->activeSelf());
}

TEST_F(DestructibleTest, APropRestsWakesBreaksOnceAndSinksAwayForGood) {
  DestructibleObject* prop = Prop("Crate", {0, 0, 0});
  Frames(1);
  EXPECT_FLOAT_EQ(prop->dircectionMultiplier, 12);
  EXPECT_FLOAT_EQ(prop->torqueMultiplier, 12);
  ASSERT_TRUE(prop->rb);
  // A resting prop is kinematic and its collider a trigger, so a car runs into it without being
  // stopped, and the first touch arrives as a trigger entry and not as a collision.
  EXPECT_TRUE(prop->rb->isKinematic());
  EXPECT_TRUE(prop->cols[0]->isTrigger());

  // The player's car drives into it: knocked loose and thrown up, solid 0.05 s later.
  dm::VehicleController* car = Car("Player", {{0, 0, 0}, false, 1, true, true});
  // Set up before the frame that wakes the prop, so a reward paid for the waking alone would show
  // up as an extra value in the list checked after the break.
  Heard destroyed(ScoreCounter::OnDestroyObject);
  Frames(1);
  EXPECT_TRUE(prop->isWaked);
  EXPECT_FALSE(prop->rb->isKinematic());
  EXPECT_TRUE(prop->cols[0]->isTrigger());
  for (float a :
       {prop->throwUpForceRotation.x, prop->throwUpForceRotation.y, prop->throwUpForceRotation.z}) {
    EXPECT_GE(a, 0);
    EXPECT_LT(a, 360);
    // Whole degrees from 0 to 359: 12.5 fails here, and 360 fails the check above.
    EXPECT_EQ(a, std::floor(a));
  }
  EXPECT_GT(prop->rb->velocity().y, 1);  // thrown up
  Mark();
  Until(0.04);
  EXPECT_TRUE(prop->cols[0]->isTrigger());
  Until(0.06);
  EXPECT_FALSE(prop->cols[0]->isTrigger());

  // Its contacts with the car break it; the player scores it once.
  prop->OnCollisionEnter(HitBy(car->gameObject()));
  // The repeated contact must find the prop already broken, or the list would hold two tens.
  prop->OnCollisionEnter(HitBy(car->gameObject()));
  EXPECT_TRUE(prop->isDestructed);
  EXPECT_EQ(destroyed.values, std::vector<float>{10});

  // The clock restarts at the break: the body goes at 3 s and the object is switched off at 7 s.
  // The height is taken now, so the drop is measured over the whole of that time.
  Mark();
  float y = prop->transform()->position().y;
  Until(2.9);
  EXPECT_TRUE(prop->GetComponent<dm::Rigidbody>());
  Until(3.1);
  EXPECT_FALSE(prop->GetComponent<dm::Rigidbody>());
  // The collider is switched off but not removed, unlike the body, so cols[0] can still be read
  // here.
  EXPECT_FALSE(prop->cols[0]->enabled());
  Until(6.9);
  EXPECT_TRUE(prop->gameObject()->activeSelf());
  Until(7.1);
  EXPECT_FALSE(prop->gameObject()->activeSelf());
  EXPECT_LT(prop->transform()->position().y, y - 3);
  // Nothing brings it back in the match.
  Until(60);
  EXPECT_FALSE(prop->gameObject()->activeSelf());
  EXPECT_EQ(destroyed.values.size(), 1u);
}

TEST_F(DestructibleTest, WhatWakesAPropAndWhatBreaksIt) {
  struct Case {
    const char* by;
    bool wakes;
  } cases[] = {{"car", true},
               {"woken prop", true},
               {"resting prop", false},
               {"excavator wheel", true},
               {"plain body", false}};
  float x = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.by);
    x += 40;
    // Each case gets its own spot 40 m along x, and the other object stands 30 m away along z, so
    // nothing overlaps and the entry sent by hand is the only touch.
    DestructibleObject* prop = Prop("Target", {x, 0, 0});
    dm::GameObject* other = nullptr;
    std::string by = c.by;
    if (by == "car") {
      other = Car("Bot", {{x, 0, 30}, true})->gameObject();
    } else if (by == "woken prop" || by == "resting prop") {
      DestructibleObject* p = Prop("Other", {x, 0, 30});
      Frames(1);
      // The two prop cases are built alike and differ only in this call, so it is the woken state
      // that passes the waking on, not the type of the object.
      if (by == "woken prop") p->Wake();
      other = p->gameObject();
    } else {
      other = dm::CreateObject("Body");
      other->transform().SetPosition({x, 0, 30});
      // The plain body and the excavator wheel share this setup, which leaves the KruppSaw
      // component as the only difference between waking the prop and not. Being kinematic, the
      // body does not fall during the frame.
      other->AddComponent<dm::Rigidbody>()->SetKinematic(true);
      other->AddComponent<dm::BoxCollider>();
      if (by == "excavator wheel") other->AddComponent<KruppSaw>();
    }
    Frames(1);
    prop->OnTriggerEnter(other->GetComponentInChildren<dm::Collider>());
    EXPECT_EQ(prop->isWaked, c.wakes);
  }

  // A broken prop touching another makes that one go too, without breaking it or scoring.
  Heard destroyed(ScoreCounter::OnDestroyObject);
  DestructibleObject* broken = Prop("Broken", {0, 0, 100});
  DestructibleObject* hit = Prop("Hit", {0, 0, 110});
  Frames(1);
  // Set directly, so `broken` reaches this state without any contact or reward of its own, and an
  // empty score list speaks for `hit` alone.
  broken->isDestructed = true;
  hit->OnCollisionEnter(HitBy(broken->gameObject()));
  EXPECT_FALSE(hit->isDestructed);
  EXPECT_TRUE(hit->disableComponent);
  EXPECT_TRUE(destroyed.values.empty());
}

TEST_F(DestructibleTest, ABreakScoresOnlyForThePlayersCarOnceTheMatchHasStarted) {
  struct Case {
    const char* name;
    bool bot, started;
    // The last two cases each change one condition of the first, the driver or the start of the
    // match. The prop must break in all three; only the reward differs.
    size_t scored;
  } cases[] = {
      {"player", false, true, 1}, {"bot", true, true, 0}, {"before the start", false, false, 0}};
  float x = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    x += 40;
    session().isGameStarted = c.started;
    DestructibleObject* prop = Prop("Crate", {x, 0, 0});
    dm::VehicleController* car = Car("Car", {{x, 0, 30}, c.bot, 1, true, true});
    Frames(1);
    Heard destroyed(ScoreCounter::OnDestroyObject);
    // No trigger entry comes first, so this also shows that a collision breaks a prop that no car
    // has woken.
    prop->OnCollisionEnter(HitBy(car->gameObject()));
    EXPECT_TRUE(prop->isDestructed);
    EXPECT_EQ(destroyed.values.size(), c.scored);
  }
}

TEST_F(DestructibleTest, AnEffectSpotFiresAtMostOnceInItsTimerAndHandsItsEffectBack) {
  dm::Template sparks("Effects/TestSparks", [] { return dm::CreateObject("Sparks"); });
  dm::GameObject* post = dm::CreateObject("Post");
  post->transform().SetPosition({5, 0, 0});
  post->AddComponent<dm::BoxCollider>();
  auto* spot = post->AddComponent<PlayParticleOnCollision>();
  spot->particlePrefab = std::make_shared<const dm::Template>(sparks);
  // The post stands at (5, 0, 0), so the effect is expected at (5, 1, 0).
  spot->particleOffset = {0, 1, 0};
  spot->particleSizeOverride = 2;
  dm::VehicleController* first = Car("First", {{0, 0, 30}, true});
  dm::VehicleController* second = Car("Second", {{0, 0, 40}, true});
  Frames(1);
  Mark();
  spot->OnCollisionEnter(HitBy(first->gameObject()));
  dm::GameObject* fx = dm::GameObject::Find("Sparks");
  ASSERT_TRUE(fx);
  EXPECT_EQ(fx->transform().position(), Vec3(5, 1, 0));
  EXPECT_EQ(fx->transform().localScale(), Vec3(2, 2, 2));
  // A second car within 5 s: nothing.
  Until(4.9);
  spot->OnCollisionEnter(HitBy(second->gameObject()));
  // No idle copy in the pool means that the effect is still out playing and that the refused
  // contact did not add a spare one.
  EXPECT_EQ(dm::Pool::KeptCount("Effects/TestSparks"), 0);
  EXPECT_TRUE(fx->activeSelf());
  Until(5.1);
  // The pool switches the copy off without destroying it, which is why `fx` can still be read here
  // and compared after the next contact.
  EXPECT_FALSE(fx->activeSelf());  // back in the pool
  EXPECT_FALSE(spot->triggered);
  spot->OnCollisionEnter(HitBy(second->gameObject()));
  EXPECT_TRUE(fx->activeSelf());  // the same copy again
}

TEST_F(DestructibleTest, ACrossingSpotPlaysItsEffectAtTheCarUnderItself) {
  dm::Template splash("Effects/TestSplash", [] { return dm::CreateObject("Splash"); });
  dm::GameObject* go = dm::CreateObject("Puddle");
  auto* zone = go->AddComponent<dm::BoxCollider>();
  // The box reaches 20 m each way along x and z, so the crate and both cars appear inside it and
  // physics reports their entries. It is not made a trigger here: the spot has to do that itself.
  zone->SetSize({40, 4, 40});
  auto* spot = go->AddComponent<PlayParticleOnTriggerEnter>();
  spot->particlePrefab = std::make_shared<const dm::Template>(splash);
  spot->particleOnTriggerEnterPos = true;
  spot->particleOffset = {0, 0.5f, 0};
  Frames(1);
  EXPECT_TRUE(zone->isTrigger());
  // A body that is not a car crosses it first: nothing.
  dm::GameObject* crate = dm::CreateObject("Crate");
  crate->transform().SetPosition({-3, 0, 0});
  crate->AddComponent<dm::Rigidbody>()->SetUseGravity(false);
  crate->AddComponent<dm::BoxCollider>();
  Frames(2);
  EXPECT_FALSE(dm::GameObject::Find("Puddle/Splash"));
  dm::VehicleController* car = Car("Car", {{3, 0, 2}, true});
  Frames(2);
  dm::GameObject* fx = dm::GameObject::Find("Puddle/Splash");
  ASSERT_TRUE(fx);
  EXPECT_LT(
      Vec3::Distance(fx->transform().position(), car->transform()->position() + Vec3(0, 0.5f, 0)),
      1e-3f);
  EXPECT_TRUE(spot->triggered);
  // Another car within the timer: still the one effect.
  Car("Other", {{-3, 0, 5}, true});
  Frames(2);
  // The effect hangs under the puddle even though it plays at the car's position, so counting the
  // children counts the effects; a second one would make two.
  EXPECT_EQ(go->transform().children().size(), 1u);
}

TEST_F(DestructibleTest, AReusedEffectIsScaledFromItsTemplatesSizeNotFromItsLastUse) {
  dm::Template splash("Effects/TestSplash", [] { return dm::CreateObject("Splash"); });
  dm::GameObject* go = dm::CreateObject("Puddle");
  go->AddComponent<dm::BoxCollider>()->SetSize({4, 4, 4});
  auto* spot = go->AddComponent<PlayParticleOnTriggerEnter>();
  spot->particlePrefab = std::make_shared<const dm::Template>(splash);
  spot->particleSizeOverride = 2;
  // The car stands 40 m off, well outside the 4 m zone, so the spot hears only the entries sent by
  // hand in the loop.
  dm::VehicleController* car = Car("Car", {{0, 0, 40}, true});
  Frames(1);
  dm::GameObject* first = nullptr;
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    Mark();
    spot->OnTriggerEnter(car->GetComponent<dm::Collider>());
    dm::Transform* fx = go->transform().Find("Splash");
    ASSERT_TRUE(fx);
    if (!first) first = fx->gameObject();
    EXPECT_EQ(fx->gameObject(), first);  // the pool's one copy, each time
    // Scaling the copy from its previous size would give 2, then 4, then 8 over the three rounds.
    EXPECT_EQ(fx->localScale(), Vec3(2, 2, 2));
    // Waits past the 5 s timer, so the next round finds the spot armed again and the copy back in
    // the pool.
    Until(5.1);
  }
}

TEST_F(DestructibleTest, AReplacedPropBreaksOnceAMatchAndItsPiecesGoBackToThePool) {
  struct Case {
    const char* name;
    bool pool, destroyAfter;
  } cases[] = {{"pooled", true, false}, {"kept", false, false}, {"trigger removed", true, true}};
  float x = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    x += 40;
    // The case name is part of the template's name, so each case has its own pool and cannot be
    // handed pieces left by an earlier one.
    dm::Template pieces(std::string("Props/TestBroken") + c.name,
                        [] { return dm::CreateObject("Broken"); });
    dm::GameObject* go = dm::CreateObject("Fence");
    go->transform().SetPosition({x, 0, 0});
    auto* swap = go->AddComponent<ReplaceObjectOnTriggerEnter>();
    swap->ObjectToReplace = dm::CreateObject("Intact", &go->transform());
    swap->ReplacemntObject = std::make_shared<const dm::Template>(pieces);
    swap->offsetAfterReplace = {0, 0.25f, 1};
    swap->PoolAfterUse = c.pool;
    swap->DestroyAfter = c.destroyAfter;
    dm::VehicleController* car = Car("Player", {{x, 0, 30}, false, 1, true, true});
    dm::VehicleController* bot = Car("Bot", {{x, 0, 40}, true});
    Frames(1);
    Heard destroyed(ScoreCounter::OnDestroyObject);
    Mark();
    swap->OnTriggerEnter(car->GetComponent<dm::Collider>());
    // The bot comes second, while the fence is already broken: it must add neither a second set of
    // pieces nor another reward.
    swap->OnTriggerEnter(bot->GetComponent<dm::Collider>());
    EXPECT_FALSE(swap->ObjectToReplace->activeSelf());
    dm::Transform* broken = go->transform().Find("Broken");
    ASSERT_TRUE(broken);
    EXPECT_EQ(broken->localPosition(), Vec3(0, 0.25f, 1));
    // The two children are the intact object, switched off but still attached, and the one broken
    // copy.
    EXPECT_EQ(go->transform().children().size(), 2u);  // one broken copy
    EXPECT_EQ(destroyed.values, std::vector<float>{10});
    dm::Ref<dm::GameObject> trigger(go);
    dm::Ref<dm::GameObject> piece(broken->gameObject());
    Until(3.1);
    EXPECT_EQ(static_cast<bool>(trigger), !c.destroyAfter);
    // The pieces hang under the trigger object, so they are checked only where that object
    // remains: switched off when pooled, still standing when kept.
    if (!c.destroyAfter) {
      EXPECT_EQ(piece->activeSelf(), !c.pool);
    }
  }
}

TEST_F(DestructibleTest, ACarDrivingThroughAPropAndIntoABarrelBreaksOneAndSetsOffTheOther) {
  // On the ground, as on a map: the prop and the barrel stand in the car's way, 10 m apart.
  dm::GameObject* ground = dm::CreateObject("Ground");
  // The slab is 1 m thick and centred at -0.5, which puts its top at y = 0.
  ground->transform().SetPosition({0, -0.5f, 0});
  ground->AddComponent<dm::BoxCollider>()->SetSize({200, 1, 200});
  DestructibleObject* prop = Prop("Crate", {0, 0.5f, 10});
  ExplodeBarrel* barrel = Barrel({0, 0.5f, 25});
  dm::VehicleController* car = Car("Player", {{0, 0.6f, 0}, false, 1, true, true});
  Heard destroyed(ScoreCounter::OnDestroyObject);
  Frames(1);
  car->rigid()->SetVelocity({0, 0, 12});
  // The limit of 150 frames makes a car that never reaches the barrel fail the checks below and
  // not hang the test. No handler is called by hand here: physics has to deliver the prop's
  // trigger entry, then its collision once it is solid, then the barrel's.
  for (int i = 0; i < 150 && !barrel->exploded(); ++i) {
    car->rigid()->SetVelocity({0, 0, 12});  // driven on whatever it meets
    Frames(1);
  }
  EXPECT_TRUE(prop->isWaked);
  EXPECT_TRUE(prop->isDestructed);
  EXPECT_TRUE(barrel->exploded());
  // The prop's reward, then the barrel's: once each.
  EXPECT_EQ(destroyed.values, (std::vector<float>{10, 10}));
}

}  // namespace
}  // namespace dmtest
