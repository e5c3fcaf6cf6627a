#include "platform/physics.h"

#include <cmath>

#include "tests/support/engine_fixture.h"

using namespace dm;

namespace {

// Writes down every contact and trigger callback its object receives.
class Recorder : public Component {
 public:
  struct Entry {
    std::string what;
    std::string other;
    Vec3 impulse;
    Vec3 relativeVelocity;
    int points = 0;
  };
  std::vector<Entry> log;
  void OnCollisionEnter(const Collision& c) override { Add("enter", c); }
  void OnCollisionStay(const Collision& c) override { Add("stay", c); }
  void OnCollisionExit(const Collision& c) override { Add("exit", c); }
  void OnTriggerEnter(Collider* c) override { log.push_back({"tenter", c->gameObject()->name}); }
  void OnTriggerStay(Collider* c) override { log.push_back({"tstay", c->gameObject()->name}); }
  void OnTriggerExit(Collider* c) override { log.push_back({"texit", c->gameObject()->name}); }
  int Count(const std::string& what) const {
    int n = 0;
    for (auto& e : log) n += e.what == what;
    return n;
  }
  int First(const std::string& what) const {
    for (size_t i = 0; i < log.size(); ++i)
      if (log[i].what == what) return static_cast<int>(i);
    return -1;
  }
  int Last(const std::string& what) const {
    for (size_t i = log.size(); i-- > 0;)
      if (log[i].what == what) return static_cast<int>(i);
    return -1;
  }

 private:
  void Add(const char* what, const Collision& c) {
    log.push_back({what, c.gameObject->name, c.impulse, c.relativeVelocity, c.contactCount()});
  }
};

// Hears everything through the handlers it inherits.
class HeirRecorder : public Recorder {};

// Hears only of triggers entered.
class EnterCounter : public Component {
 public:
  int enters = 0;
  void OnTriggerEnter(Collider*) override { ++enters; }
};

class PhysicsTest : public dmtest::EngineTest {
 protected:
  GameObject* Ground(Vec3 size = {40, 1, 40}, Vec3 pos = {0, -0.5f, 0}) {
    GameObject* g = CreateObject("Ground");
    g->transform().SetPosition(pos);
    g->AddComponent<BoxCollider>()->SetSize(size);
    return g;
  }
  GameObject* Box(const std::string& name, Vec3 pos, float mass = 1, Vec3 size = Vec3::One()) {
    GameObject* g = CreateObject(name);
    g->transform().SetPosition(pos);
    g->AddComponent<BoxCollider>()->SetSize(size);
    g->AddComponent<Rigidbody>()->SetMass(mass);
    return g;
  }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) PhysicsWorld::Get().StepWorld(0.02f);
  }
};

TEST_F(PhysicsTest, FallingBodyLandsAndWritesItsPose) {
  Ground();
  GameObject* box = Box("Box", {0, 5, 0});
  auto* rec = box->AddComponent<Recorder>();
  PhysicsWorld::Get();
  engine().RunFor(3);
  EXPECT_NEAR(box->transform().position().y, 0.5f, 0.05f);
  EXPECT_NEAR(box->transform().position().x, 0.0f, 0.01f);
  ASSERT_EQ(rec->Count("enter"), 1);
  EXPECT_EQ(rec->First("enter"), 0);
  EXPECT_GT(rec->Count("stay"), 10);
  EXPECT_EQ(rec->Count("exit"), 0);
  EXPECT_EQ(rec->log[0].other, "Ground");
  // Landing from 4.5 m: about 9.4 m/s closing speed, and the impulse points up into the box.
  EXPECT_NEAR(rec->log[0].relativeVelocity.y, -9.4f, 0.5f);
  EXPECT_GT(rec->log[0].impulse.y, 0.0f);
}

TEST_F(PhysicsTest, RestingImpulseIsWeightTimesStep) {
  Ground();
  GameObject* box = Box("Box", {0, 0.5f, 0}, 10);
  auto* rec = box->AddComponent<Recorder>();
  PhysicsWorld::Get();
  engine().RunFor(1);
  ASSERT_GT(rec->log.size(), 20u);
  const auto& e = rec->log.back();
  // N·s per 0.02 s step, summed over the four corner points.
  EXPECT_NEAR(e.impulse.y, 10 * 9.81f * 0.02f, 0.2f);
  EXPECT_GE(e.points, 1);
}

TEST_F(PhysicsTest, HeadOnImpulseMatchesMomentumExchanged) {
  PhysicsWorld::Get().SetGravity({0, 0, 0});
  GameObject* a = Box("A", {0, 0, -3}, 1000, {2, 1, 4});
  GameObject* b = Box("B", {0, 0, 3}, 1000, {2, 1, 4});
  auto* ra = a->AddComponent<Recorder>();
  a->GetComponent<Rigidbody>()->SetVelocity({0, 0, 20});
  b->GetComponent<Rigidbody>()->SetVelocity({0, 0, -20});
  engine().RunFor(0.5);
  float total = 0;
  for (auto& e : ra->log) total += e.impulse.z;
  float dp = 1000 * (a->GetComponent<Rigidbody>()->velocity().z - 20);
  EXPECT_LT(dp, -15000);
  EXPECT_NEAR(total, dp, std::fabs(dp) * 0.05f);
  ASSERT_FALSE(ra->log.empty());
  EXPECT_NEAR(ra->log[0].relativeVelocity.z, 40, 1);
}

TEST_F(PhysicsTest, ContactsReachColliderAndBodyObjectsInOrder) {
  Ground();
  GameObject* car = CreateObject("Car");
  car->transform().SetPosition({0, 3, 0});
  car->AddComponent<Rigidbody>()->SetMass(5);
  auto* bodyRec = car->AddComponent<HeirRecorder>();
  GameObject* shell = CreateObject("Shell", &car->transform());
  shell->AddComponent<BoxCollider>();
  auto* shellRec = shell->AddComponent<Recorder>();
  auto* enters = shell->AddComponent<EnterCounter>();
  GameObject* zone = CreateObject("Zone");
  zone->transform().SetPosition({0, 1.5f, 0});
  auto* zc = zone->AddComponent<BoxCollider>();
  zc->SetTrigger(true);
  zc->SetSize({4, 0.5f, 4});
  auto* zoneRec = zone->AddComponent<Recorder>();
  engine().RunFor(2);
  // The car fell through the zone and rests on the ground.
  EXPECT_EQ(shellRec->Count("tenter"), 1);
  EXPECT_EQ(shellRec->Count("texit"), 1);
  EXPECT_LT(shellRec->First("tenter"), shellRec->First("tstay"));
  EXPECT_LT(shellRec->Last("tstay"), shellRec->First("texit"));
  EXPECT_EQ(zoneRec->Count("tenter"), 1);
  EXPECT_EQ(zoneRec->Count("texit"), 1);
  EXPECT_EQ(zoneRec->log[0].other, "Shell");
  EXPECT_EQ(enters->enters, 1);
  // The body's object hears the same contacts as the collider's.
  EXPECT_EQ(bodyRec->log.size(), shellRec->log.size());
  EXPECT_EQ(shellRec->Count("enter"), 1);
  EXPECT_GT(shellRec->First("enter"), shellRec->First("texit"));
  EXPECT_NEAR(car->transform().position().y, 0.5f, 0.05f);
  // Lift it off: one exit.
  car->GetComponent<Rigidbody>()->SetPosition({0, 10, 10});
  engine().RunFor(0.1);
  EXPECT_EQ(shellRec->Count("exit"), 1);
  EXPECT_GT(shellRec->Last("exit"), shellRec->Last("stay"));
}

TEST_F(PhysicsTest, DestroyedObjectGivesNoExit) {
  Ground();
  GameObject* box = Box("Box", {0, 0.5f, 0});
  GameObject* zone = CreateObject("Zone");
  auto* z = zone->AddComponent<BoxCollider>();
  z->SetTrigger(true);
  z->SetSize({3, 3, 3});
  auto* groundRec = GameObject::Find("Ground")->AddComponent<Recorder>();
  auto* zoneRec = zone->AddComponent<Recorder>();
  engine().RunFor(0.5);
  ASSERT_EQ(groundRec->Count("enter"), 1);
  ASSERT_EQ(zoneRec->Count("tenter"), 1);
  Destroy(box);
  engine().RunFor(0.5);
  EXPECT_EQ(groundRec->Count("exit"), 0);
  EXPECT_EQ(zoneRec->Count("texit"), 0);
  EXPECT_EQ(PhysicsWorld::Get().BodyCount(), 0u);
}

TEST_F(PhysicsTest, LayerMatrixLetsIgnoredLayersPass) {
  LayerMask::SetLayerName(9, "Ghost");
  GameObject* g = Ground();
  GameObject* box = Box("Box", {0, 2, 0});
  box->layer = 9;
  PhysicsWorld::Get().IgnoreLayerCollision(0, 9);
  EXPECT_TRUE(PhysicsWorld::Get().GetIgnoreLayerCollision(9, 0));
  engine().RunFor(1);
  EXPECT_LT(box->transform().position().y, -1.0f);
  // Back on: a second box lands.
  PhysicsWorld::Get().IgnoreLayerCollision(0, 9, false);
  GameObject* b2 = Box("Box2", {3, 2, 0});
  b2->layer = 9;
  engine().RunFor(1.5);
  EXPECT_NEAR(b2->transform().position().y, 0.5f, 0.05f);
  (void)g;
}

TEST_F(PhysicsTest, RaycastsHonourDistanceMaskTriggersAndOrder) {
  LayerMask::SetLayerName(8, "Walls");
  Ground();
  GameObject* wall = CreateObject("Wall");
  wall->layer = 8;
  wall->transform().SetPosition({0, 1, 5});
  wall->AddComponent<BoxCollider>()->SetSize({4, 2, 1});
  GameObject* zone = CreateObject("Zone");
  zone->transform().SetPosition({0, 1, 2});
  auto* z = zone->AddComponent<BoxCollider>();
  z->SetTrigger(true);
  GameObject* box = Box("Box", {0, 1, 8});

  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 1, 0}, {0, 0, 1}, &hit, 100, Physics::kDefaultRaycastLayers,
                               QueryTriggerInteraction::Ignore));
  EXPECT_EQ(hit.collider->gameObject(), wall);
  EXPECT_NEAR(hit.distance, 4.5f, 0.01f);
  EXPECT_NEAR(hit.normal.z, -1, 1e-3f);
  EXPECT_FALSE(Physics::Raycast({0, 1, 0}, {0, 0, 1}, &hit, 2.0f, Physics::kAllLayers,
                                QueryTriggerInteraction::Ignore));
  ASSERT_TRUE(Physics::Raycast({0, 1, 0}, {0, 0, 1}, &hit, 100, Physics::kAllLayers,
                               QueryTriggerInteraction::Collide));
  EXPECT_EQ(hit.collider->gameObject(), zone);
  // Masking the walls out: the box behind is hit, with its body.
  int noWalls = ~LayerMask::GetMask({"Walls"});
  ASSERT_TRUE(PhysicsWorld::Get().Raycast({0, 1, 0}, {0, 0, 1}, &hit, 100, noWalls,
                                          QueryTriggerInteraction::Ignore));
  EXPECT_EQ(hit.rigidbody, box->GetComponent<Rigidbody>());
  // Ignoring that body sees nothing more.
  EXPECT_FALSE(PhysicsWorld::Get().Raycast({0, 1, 0}, {0, 0, 1}, &hit, 100, noWalls,
                                           QueryTriggerInteraction::Ignore,
                                           box->GetComponent<Rigidbody>()));
  auto all = PhysicsWorld::Get().RaycastAll({0, 1, 0}, {0, 0, 1}, 100, Physics::kAllLayers,
                                            QueryTriggerInteraction::Collide);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].collider->gameObject(), zone);
  EXPECT_EQ(all[1].collider->gameObject(), wall);
  EXPECT_EQ(all[2].collider->gameObject(), box);
  // Down onto the ground.
  ASSERT_TRUE(Physics::Raycast({10, 5, 10}, Vec3::Down(), &hit, 10));
  EXPECT_NEAR(hit.point.y, 0, 1e-3f);
  // Bad rays hit nothing.
  EXPECT_FALSE(Physics::Raycast({0, 1, 0}, {0, 0, 0}, &hit));
  EXPECT_FALSE(Physics::Raycast({NAN, 1, 0}, {0, 0, 1}, &hit));
}

TEST_F(PhysicsTest, RaysAskedTogetherHitWhatEachWouldHitAlone) {
  LayerMask::SetLayerName(8, "Walls");
  // A bumpy mesh on a turned and lifted object, boxes, a trigger, two bodies of two boxes each.
  GameObject* hills = CreateObject("Hills");
  hills->transform().SetPositionAndRotation({3, 0.5f, -2}, Quat::Euler(4, 30, -3));
  std::vector<Vec3> v;
  std::vector<int> tri;
  const int n = 16;
  for (int z = 0; z <= n; ++z)
    for (int x = 0; x <= n; ++x)
      v.push_back({x * 2.0f - n, std::sin(x * 0.7f) * std::cos(z * 0.5f) * 0.8f, z * 2.0f - n});
  for (int z = 0; z < n; ++z)
    for (int x = 0; x < n; ++x) {
      int a = z * (n + 1) + x, b = a + 1, c = a + n + 1, d = c + 1;
      tri.insert(tri.end(), {a, c, d, a, d, b});
    }
  hills->AddComponent<MeshCollider>()->SetMesh(v, tri);
  GameObject* wall = CreateObject("Wall");
  wall->layer = 8;
  wall->transform().SetPositionAndRotation({0, 1, 6}, Quat::Euler(0, 20, 0));
  wall->AddComponent<BoxCollider>()->SetSize({6, 2, 1});
  GameObject* zone = CreateObject("Zone");
  zone->transform().SetPosition({-3, 1, 0});
  zone->AddComponent<BoxCollider>()->SetTrigger(true);
  std::vector<Rigidbody*> bodies;
  for (Vec3 at : {Vec3{2, 1.5f, 2}, Vec3{-4, 1.5f, 5}}) {
    GameObject* car = CreateObject("Car");
    car->transform().SetPositionAndRotation(at, Quat::Euler(0, 35, 0));
    bodies.push_back(car->AddComponent<Rigidbody>());
    GameObject* body = CreateObject("Body", &car->transform());
    body->AddComponent<BoxCollider>()->SetSize({1.8f, 0.7f, 4});
    GameObject* roof = CreateObject("Roof", &car->transform());
    roof->transform().SetLocalPosition({0, 0.6f, -0.3f});
    roof->AddComponent<BoxCollider>()->SetSize({1.4f, 0.5f, 2});
  }
  Steps(1);

  struct Case {
    const char* what;
    int mask;
    QueryTriggerInteraction q;
    const Rigidbody* ignore;
  };
  const Case cases[] = {
      {"every layer, triggers too", Physics::kAllLayers, QueryTriggerInteraction::Collide, nullptr},
      {"no triggers", Physics::kAllLayers, QueryTriggerInteraction::Ignore, nullptr},
      {"no walls", ~LayerMask::GetMask({"Walls"}), QueryTriggerInteraction::Ignore, nullptr},
      {"one body left out", Physics::kAllLayers, QueryTriggerInteraction::Ignore, bodies[0]},
  };
  int hits = 0, misses = 0;
  auto compare = [&](const Case& c, const PhysicsWorld::Ray* rays, int n,
                     PhysicsWorld::RayCache* cache = nullptr) {
    RaycastHit got[9];
    bool hit[9];
    PhysicsWorld::Get().RaycastEach(rays, n, got, hit, c.mask, c.q, c.ignore, cache);
    for (int k = 0; k < n; ++k) {
      RaycastHit want;
      bool wanted = PhysicsWorld::Get().Raycast(rays[k].origin, rays[k].direction, &want,
                                                rays[k].maxDistance, c.mask, c.q, c.ignore);
      ASSERT_EQ(hit[k], wanted) << c.what << ", ray " << k << " of " << n;
      ++(wanted ? hits : misses);
      if (!wanted) continue;
      EXPECT_EQ(got[k].distance, want.distance) << c.what << ", ray " << k << " of " << n;
      EXPECT_EQ(got[k].point, want.point) << c.what << ", ray " << k << " of " << n;
      EXPECT_EQ(got[k].normal, want.normal) << c.what << ", ray " << k << " of " << n;
      EXPECT_EQ(got[k].collider, want.collider) << c.what << ", ray " << k << " of " << n;
      EXPECT_EQ(got[k].rigidbody, want.rigidbody) << c.what << ", ray " << k << " of " << n;
    }
  };
  for (const Case& c : cases)
    for (int ox = -6; ox <= 6; ox += 3)
      for (int oz = -6; oz <= 6; oz += 3) {
        // A fan from one point, rays from points around it, a zero one and one going nowhere.
        PhysicsWorld::Ray rays[9];
        Vec3 origin{static_cast<float>(ox) + 0.37f, 1.0f, static_cast<float>(oz) - 0.21f};
        for (int k = 0; k < 5; ++k)
          rays[k] = {origin,
                     Quat::Euler(10.0f * k - 15, 72.0f * k + ox * 7.0f, 0) * Vec3::Forward(), 9};
        for (int k = 5; k < 7; ++k)
          rays[k] = {origin + Vec3{k - 5.5f, 1.5f, 0.8f}, Vec3::Down(), 3};
        rays[7] = {origin, Vec3::Zero(), 9};
        rays[8] = {origin, Vec3::Up(), 0};
        compare(c, rays, 9);
      }
  // Four short rays close together, as a car's wheels, over the bumps and the cars, moving on
  // with what the look-ups keep; then again once the hills have a new mesh.
  PhysicsWorld::RayCache cache;
  auto sweep = [&] {
    for (const Case& c : cases)
      for (float ox = -7; ox <= 7; ox += 0.9f)
        for (float oz = -7; oz <= 7; oz += 1.1f) {
          PhysicsWorld::Ray wheels[4];
          for (int k = 0; k < 4; ++k)
            wheels[k] = {{ox + (k % 2 ? 0.8f : -0.8f), 1.6f, oz + (k < 2 ? 1.3f : -1.3f)},
                         Quat::Euler(3, 20, 2) * Vec3::Down(),
                         2.5f};
          compare(c, wheels, 4);
          compare(c, wheels, 4, &cache);
        }
  };
  sweep();
  for (Vec3& p : v) p.y = -p.y + 0.3f;
  hills->GetComponent<MeshCollider>()->SetMesh(v, tri);
  Steps(1);
  sweep();
  // The rays met every kind of thing and missed too.
  EXPECT_GT(hits, 1000);
  EXPECT_GT(misses, 100);
}

TEST_F(PhysicsTest, OverlapSphereListsInCreationOrder) {
  std::vector<GameObject*> made;
  for (int i = 0; i < 5; ++i) {
    GameObject* g = CreateObject("S" + std::to_string(i));
    g->transform().SetPosition({static_cast<float>(4 - i) * 0.5f, 0, 0});
    g->AddComponent<SphereCollider>()->SetRadius(0.2f);
    made.push_back(g);
  }
  GameObject* far = CreateObject("Far");
  far->transform().SetPosition({20, 0, 0});
  far->AddComponent<SphereCollider>();
  auto hits = Physics::OverlapSphere({1, 0, 0}, 1.5f);
  ASSERT_EQ(hits.size(), 5u);
  for (size_t i = 0; i < hits.size(); ++i) EXPECT_EQ(hits[i]->gameObject(), made[i]);
  EXPECT_TRUE(Physics::OverlapSphere({10, 0, 0}, 1).empty());
  // Bounds of a box.
  GameObject* b = CreateObject("B");
  b->transform().SetPosition({0, 5, 0});
  b->AddComponent<BoxCollider>()->SetSize({2, 4, 6});
  Bounds bb = b->GetComponent<BoxCollider>()->bounds();
  EXPECT_NEAR(bb.extents.x, 1, 0.05f);
  EXPECT_NEAR(bb.extents.z, 3, 0.05f);
  EXPECT_NEAR(bb.center.y, 5, 1e-3f);
}

TEST_F(PhysicsTest, ForceModesChangeVelocityAsNamed) {
  PhysicsWorld::Get().SetGravity({0, 0, 0});
  struct Case {
    ForceMode mode;
    float expected;  // m/s after one step with 10 N-ish on 2 kg
  } cases[] = {{ForceMode::Force, 10.0f / 2 * 0.02f},
               {ForceMode::Acceleration, 10.0f * 0.02f},
               {ForceMode::Impulse, 10.0f / 2},
               {ForceMode::VelocityChange, 10.0f}};
  for (auto& c : cases) {
    GameObject* g = Box("B", {0, 0, 0}, 2);
    auto* rb = g->GetComponent<Rigidbody>();
    rb->AddForce({10, 0, 0}, c.mode);
    Steps(1);
    EXPECT_NEAR(rb->velocity().x, c.expected, 1e-3f) << static_cast<int>(c.mode);
    Destroy(g);
    engine().Step();
  }
}

TEST_F(PhysicsTest, ExplosionTorqueAndBadNumbers) {
  dmtest::LogCapture logs;
  PhysicsWorld::Get().SetGravity({0, 0, 0});
  GameObject* g = Box("B", {3, 0, 0}, 1);
  auto* rb = g->GetComponent<Rigidbody>();
  rb->AddExplosionForce(10, {0, 0, 0}, 6, 0, ForceMode::VelocityChange);
  EXPECT_NEAR(rb->velocity().x, 5, 1e-3f);
  EXPECT_NEAR(rb->velocity().y, 0, 1e-3f);
  rb->SetVelocity({});
  rb->AddExplosionForce(10, {0, 0, 0}, 6, 3, ForceMode::VelocityChange);
  EXPECT_GT(rb->velocity().y, 1);  // lifted by the upward modifier
  rb->SetVelocity({});
  rb->AddExplosionForce(10, {0, 0, 0}, 2, 0, ForceMode::VelocityChange);
  EXPECT_EQ(rb->velocity().x, 0);  // beyond the radius
  rb->AddRelativeTorque({0, 2, 0}, ForceMode::VelocityChange);
  EXPECT_NEAR(rb->angularVelocity().y, 2, 1e-3f);
  rb->SetAngularVelocity({});

  size_t before = logs.lines().size();
  rb->AddForce({NAN, 0, 0});
  rb->AddForce({0, INFINITY, 0}, ForceMode::Impulse);
  rb->SetVelocity({NAN, 0, 0});
  rb->SetAngularVelocity({0, 0, NAN});
  rb->AddForceAtPosition({1, 0, 0}, {NAN, 0, 0});
  rb->SetPosition({0, NAN, 0});
  rb->SetMass(0);
  rb->SetMass(NAN);
  EXPECT_EQ(logs.lines().size(), before + 8);
  Steps(3);
  EXPECT_TRUE(rb->velocity().IsFinite());
  EXPECT_TRUE(g->transform().position().IsFinite());
  EXPECT_EQ(rb->mass(), 1);
  EXPECT_EQ(rb->velocity(), Vec3());
}

TEST_F(PhysicsTest, KinematicMovePushesAndTeleportKeepsVelocity) {
  PhysicsWorld::Get().SetGravity({0, 0, 0});
  GameObject* pusher = Box("Pusher", {0, 0, 0}, 1);
  auto* prb = pusher->GetComponent<Rigidbody>();
  prb->SetKinematic(true);
  GameObject* ball = Box("Ball", {1.2f, 0, 0}, 1);
  for (int i = 0; i < 25; ++i) {
    prb->MovePosition({0.1f * (i + 1), 0, 0});
    engine().RunFor(0.02);
  }
  EXPECT_NEAR(pusher->transform().position().x, 2.5f, 1e-3f);
  EXPECT_GT(ball->transform().position().x, 3.0f);
  auto* brb = ball->GetComponent<Rigidbody>();
  EXPECT_GT(brb->velocity().x, 1);
  // Moving the object teleports the body; its velocity stays.
  Vec3 v = brb->velocity();
  ball->transform().SetPosition({0, 10, 0});
  Steps(1);
  EXPECT_NEAR(ball->transform().position().y, 10, 1e-3f);
  EXPECT_NEAR(brb->velocity().x, v.x, 0.05f);
  // Sleep and wake.
  brb->SetVelocity({});
  brb->Sleep();
  EXPECT_TRUE(brb->IsSleeping());
  brb->WakeUp();
  EXPECT_FALSE(brb->IsSleeping());
}

TEST_F(PhysicsTest, DragAndCentreOfMass) {
  PhysicsWorld::Get().SetGravity({0, 0, 0});
  GameObject* g = Box("B", {0, 0, 0}, 1);
  auto* rb = g->GetComponent<Rigidbody>();
  rb->SetDrag(100);
  rb->SetVelocity({10, 0, 0});
  Steps(1);
  EXPECT_NEAR(rb->velocity().x, 10.0f / 3.0f, 0.05f);
  rb->SetDrag(0);
  rb->SetCenterOfMass({0, -0.4f, 0});
  EXPECT_NEAR(rb->worldCenterOfMass().y, -0.4f, 1e-4f);
  // The object's pose stays where it was when the centre of mass moves.
  EXPECT_NEAR(g->transform().position().y, 0, 1e-4f);
  Steps(1);
  EXPECT_NEAR(g->transform().position().y, 0, 1e-3f);
}

TEST_F(PhysicsTest, JointsHoldLimitAndBreak) {
  GameObject* hang = Box("Hang", {0, 5, 0}, 1);
  auto* fj = hang->AddComponent<FixedJoint>();
  (void)fj;
  GameObject* slider = Box("Slider", {5, 5, 0}, 1);
  auto* cj = slider->AddComponent<ConfigurableJoint>();
  cj->xMotion = JointMotion::Locked;
  cj->zMotion = JointMotion::Locked;
  cj->yMotion = JointMotion::Limited;
  cj->linearLimit = 1;
  cj->angularXMotion = cj->angularYMotion = cj->angularZMotion = JointMotion::Locked;
  cj->Apply();
  GameObject* weak = Box("Weak", {-5, 5, 0}, 10);
  auto* wj = weak->AddComponent<FixedJoint>();
  wj->breakForce = 20;  // weighs 98 N
  bool broke = false;
  wj->onBreak.Add([&](float) { broke = true; });
  PhysicsWorld::Get();
  engine().RunFor(2);
  EXPECT_NEAR(hang->transform().position().y, 5, 0.05f);
  EXPECT_NEAR(slider->transform().position().y, 4, 0.1f);
  EXPECT_NEAR(slider->transform().position().x, 5, 0.05f);
  EXPECT_TRUE(broke);
  EXPECT_LT(weak->transform().position().y, 0);
  EXPECT_EQ(weak->GetComponent<FixedJoint>(), nullptr);
}

// Two parts hung on weak joints break off in the same step; the first one's handler takes the
// second part out of play, which lets go of its joint before the world gets to it.
TEST_F(PhysicsTest, AJointTakenOutByAnotherJointsBreakHandlerIsLeftAlone) {
  GameObject* first = Box("First", {-3, 5, 0}, 10);
  GameObject* second = Box("Second", {3, 5, 0}, 10);
  auto* j1 = first->AddComponent<FixedJoint>();
  auto* j2 = second->AddComponent<FixedJoint>();
  j1->breakForce = 20;  // each part weighs 98 N
  j2->breakForce = 20;
  int firstBroke = 0, secondBroke = 0;
  j1->onBreak.Add([&](float) {
    ++firstBroke;
    second->SetActive(false);
  });
  j2->onBreak.Add([&](float) { ++secondBroke; });
  PhysicsWorld::Get();
  engine().RunFor(0.5);
  EXPECT_EQ(firstBroke, 1);
  EXPECT_EQ(secondBroke, 0);  // it was out of play when the world looked at it
  EXPECT_FALSE(j2->broken());
  EXPECT_LT(first->transform().position().y, 5);
}

TEST_F(PhysicsTest, ShapesRestAtTheirSize) {
  Ground();
  struct Case {
    const char* name;
    float restY;
  } cases[] = {{"sphere", 0.5f}, {"capsule", 1.0f}, {"hull", 0.5f}};
  std::vector<GameObject*> made;
  float x = -6;
  for (auto& c : cases) {
    GameObject* g = CreateObject(c.name);
    g->transform().SetPosition({x, 3, 0});
    x += 6;
    std::string n = c.name;
    if (n == "sphere") g->AddComponent<SphereCollider>();
    if (n == "capsule") g->AddComponent<CapsuleCollider>();
    if (n == "hull") {
      auto* m = g->AddComponent<MeshCollider>();
      m->SetConvex(true);
      std::vector<Vec3> v;
      for (int i = 0; i < 8; ++i)
        v.push_back({(i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f});
      m->SetMesh(v, {0, 1, 2});
    }
    g->AddComponent<Rigidbody>()->SetAngularDrag(5);
    made.push_back(g);
  }
  engine().RunFor(3);
  for (size_t i = 0; i < made.size(); ++i)
    EXPECT_NEAR(made[i]->transform().position().y, cases[i].restY, 0.06f) << cases[i].name;
}

TEST_F(PhysicsTest, TriangleMeshGround) {
  GameObject* g = CreateObject("Mesh");
  auto* m = g->AddComponent<MeshCollider>();
  m->SetMesh({{-10, 0, -10}, {10, 0, -10}, {10, 0, 10}, {-10, 0, 10}}, {0, 2, 1, 0, 3, 2});
  GameObject* b = Box("B", {0, 2, 0});
  engine().RunFor(2);
  EXPECT_NEAR(b->transform().position().y, 0.5f, 0.06f);
}

TEST_F(PhysicsTest, BodiesInsideBodiesAndTriggersRidingOnThem) {
  PhysicsWorld::Get().SetGravity({0, 0, 0});
  GameObject* car = Box("Car", {0, 0, 0}, 1000, {2, 1, 4});
  auto* carRb = car->GetComponent<Rigidbody>();
  // A loose part under the car keeps its own motion while the car drives off.
  GameObject* part = CreateObject("Part", &car->transform());
  part->transform().SetLocalPosition({0, 3, 0});
  part->AddComponent<SphereCollider>()->SetRadius(0.3f);
  part->AddComponent<Rigidbody>()->SetMass(35);
  // A sensor riding on the car.
  GameObject* detector = CreateObject("Detector", &car->transform());
  auto* sensor = detector->AddComponent<SphereCollider>();
  sensor->SetTrigger(true);
  sensor->SetRadius(2);
  auto* carRec = car->AddComponent<Recorder>();
  GameObject* post = CreateObject("Post");
  post->transform().SetPosition({10, 2.2f, 0});
  post->AddComponent<BoxCollider>();
  carRb->SetVelocity({10, 0, 0});
  engine().RunFor(2);
  EXPECT_NEAR(car->transform().position().x, 20, 0.5f);
  EXPECT_NEAR(part->transform().position().x, 0, 1e-3f);
  EXPECT_NEAR(part->transform().position().y, 3, 1e-3f);
  EXPECT_EQ(sensor->attachedRigidbody(), carRb);
  // The sensor passed the post: enter, stays, exit, and the car never touched it.
  EXPECT_EQ(carRec->Count("tenter"), 1);
  EXPECT_EQ(carRec->Count("texit"), 1);
  EXPECT_EQ(carRec->Count("enter"), 0);
  EXPECT_NEAR(carRb->velocity().x, 10, 1e-3f);
}

// A car whose bumpers sit on another layer than its body: the bumpers ride along on their own.
// Moving the body onto the bumpers' layer makes every bumper part of the body's shape.
TEST_F(PhysicsTest, EveryColliderJoinsItsBodyWhenTheBodyMovesOntoItsLayer) {
  GameObject* car = Box("Car", {0, 10, 0}, 1);
  auto bumper = [&](const char* name, float z) {
    GameObject* g = CreateObject(name, &car->transform());
    g->transform().SetPosition({0, 10, z});
    g->AddComponent<BoxCollider>();
    g->layer = 8;
  };
  bumper("Front", 2);
  bumper("Back", 4);
  auto* body = car->GetComponent<Rigidbody>();
  PhysicsWorld::Get().SyncTransforms();
  EXPECT_NEAR(body->centerOfMass().z, 0, 1e-4f);  // the bumpers don't weigh in yet
  car->layer = 8;
  Steps(1);
  // Three equal boxes at z 0, 2 and 4.
  EXPECT_NEAR(body->centerOfMass().z, 2, 1e-3f);
}

TEST_F(PhysicsTest, GravityKinematicAndEnableSwitches) {
  GameObject* a = Box("A", {0, 10, 0});
  auto* rb = a->GetComponent<Rigidbody>();
  rb->SetUseGravity(false);
  engine().RunFor(0.5);
  EXPECT_NEAR(a->transform().position().y, 10, 1e-3f);
  rb->SetUseGravity(true);
  engine().RunFor(0.5);
  EXPECT_LT(a->transform().position().y, 9.5f);
  rb->SetKinematic(true);
  a->transform().SetPosition({0, 10, 0});
  engine().RunFor(0.5);
  EXPECT_NEAR(a->transform().position().y, 10, 1e-3f);
  EXPECT_EQ(rb->velocity(), Vec3());
  rb->SetKinematic(false);
  engine().RunFor(0.3);
  EXPECT_LT(a->transform().position().y, 10);
  // A disabled collider is out of the world; enabled again it is back.
  Ground();
  auto* g = GameObject::Find("Ground")->GetComponent<BoxCollider>();
  g->SetEnabled(false);
  EXPECT_FALSE(Physics::Raycast({0, 5, 0}, Vec3::Down(), nullptr, 10, Physics::kAllLayers));
  g->SetEnabled(true);
  EXPECT_TRUE(Physics::Raycast({0, 5, 0}, Vec3::Down(), nullptr, 10, Physics::kAllLayers));
}

TEST_F(PhysicsTest, ConnectedBodiesRotationMovesAndFastBodies) {
  // Two bodies tied by a fixed joint fall as one.
  GameObject* a = Box("A", {0, 10, 0}, 1);
  GameObject* b = Box("B", {0, 10, 3}, 1);
  auto* j = a->AddComponent<FixedJoint>();
  j->SetConnectedBody(b->GetComponent<Rigidbody>());
  j->Apply();
  b->GetComponent<Rigidbody>()->AddForce({0, 0, 200}, ForceMode::Impulse);
  engine().RunFor(0.5);
  EXPECT_NEAR(Vec3::Distance(a->transform().position(), b->transform().position()), 3, 0.1f);
  EXPECT_LT(a->transform().position().y, 9);

  // A kinematic turntable turned by MoveRotation spins what stands on it.
  PhysicsWorld::Get().SetGravity({0, -9.81f, 0});
  GameObject* table = Box("Table", {20, 0, 0}, 1, {10, 1, 10});
  auto* trb = table->GetComponent<Rigidbody>();
  trb->SetKinematic(true);
  GameObject* rider = Box("Rider", {24, 1.01f, 0}, 1);
  for (int i = 1; i <= 50; ++i) {
    trb->MoveRotation(Quat::Euler(0, 1.0f * i, 0));
    engine().RunFor(0.02);
  }
  EXPECT_NEAR(table->transform().eulerAngles().y, 50, 0.5f);
  EXPECT_LT(rider->transform().position().z, -0.5f);

  // A fast small ball with continuous detection doesn't pass through a thin wall.
  PhysicsWorld::Get().SetGravity({0, 0, 0});
  GameObject* wall = CreateObject("Thin");
  wall->transform().SetPosition({0, 50, 10});
  wall->AddComponent<BoxCollider>()->SetSize({10, 10, 0.1f});
  GameObject* ball = CreateObject("Ball");
  ball->transform().SetPosition({0, 50, 0});
  ball->AddComponent<SphereCollider>()->SetRadius(0.1f);
  auto* brb = ball->AddComponent<Rigidbody>();
  brb->SetCollisionDetectionMode(CollisionDetectionMode::Continuous);
  brb->SetVelocity({0, 0, 300});
  engine().RunFor(0.2);
  EXPECT_LT(ball->transform().position().z, 10);
}

TEST_F(PhysicsTest, RemovingTheBodyLeavesItsCollidersStatic) {
  GameObject* g = Box("Loose", {0, 10, 0});
  engine().RunFor(0.2);
  float y = g->transform().position().y;
  EXPECT_LT(y, 10);
  Destroy(g->GetComponent<Rigidbody>());
  engine().Step();
  engine().RunFor(0.5);
  EXPECT_NEAR(g->transform().position().y, y, 1e-4f);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 20, 0}, Vec3::Down(), &hit, 30));
  EXPECT_EQ(hit.collider->gameObject(), g);
  EXPECT_EQ(hit.rigidbody, nullptr);
  EXPECT_EQ(g->GetComponent<BoxCollider>()->attachedRigidbody(), nullptr);
}

TEST_F(PhysicsTest, MovedStaticCollidersAreFoundWhereTheyWent) {
  GameObject* holder = CreateObject("Holder");
  GameObject* wall = CreateObject("Wall", &holder->transform());
  wall->AddComponent<BoxCollider>()->SetSize({4, 4, 1});
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 0, -10}, Vec3::Forward(), &hit, 20));
  EXPECT_NEAR(hit.point.z, -0.5f, 1e-3f);
  // Moving the parent moves the wall at the next step.
  holder->transform().SetPosition({0, 0, 5});
  engine().RunFor(0.02);
  ASSERT_TRUE(Physics::Raycast({0, 0, -10}, Vec3::Forward(), &hit, 20));
  EXPECT_NEAR(hit.point.z, 4.5f, 1e-3f);
  // Scaling it reshapes it.
  wall->transform().SetLocalScale({1, 1, 3});
  engine().RunFor(0.02);
  ASSERT_TRUE(Physics::Raycast({0, 0, -10}, Vec3::Forward(), &hit, 20));
  EXPECT_NEAR(hit.point.z, 3.5f, 1e-3f);
}

TEST_F(PhysicsTest, AJointOutlivesTheBodiesItHeld) {
  dmtest::LogCapture logs;
  GameObject* a = Box("A", {0, 10, 0}, 1);
  GameObject* b = Box("B", {0, 10, 3}, 1);
  auto* j = a->AddComponent<FixedJoint>();
  j->SetConnectedBody(b->GetComponent<Rigidbody>());
  engine().RunFor(0.2);
  Destroy(b);
  engine().RunFor(0.5);
  EXPECT_EQ(j->connectedBody(), nullptr);
  // With its partner gone the joint holds A to the world where it is.
  float y = a->transform().position().y;
  engine().RunFor(0.5);
  EXPECT_NEAR(a->transform().position().y, y, 0.05f);
  // And its own body going first is no harm either.
  Destroy(a->GetComponent<Rigidbody>());
  engine().RunFor(0.2);
  EXPECT_NE(a->GetComponent<FixedJoint>(), nullptr);
  EXPECT_TRUE(logs.Contains("joint on \"A\" has no body on its object"));
  EXPECT_EQ(logs.lines().size(), 1u);
}

// A second engine in the same process starts like a fresh process: no layer name, ignored pair,
// gravity, setting or body of the first run is left, and its world steps with the new engine.
TEST_F(PhysicsTest, ANewEngineStartsWithAWorldLikeAFreshProcess) {
  ASSERT_TRUE(LayerMask::SetLayerName(9, "Ghost"));
  PhysicsWorld::Get().IgnoreLayerCollision(0, 9);
  PhysicsWorld::Get().SetGravity({0, -1, 0});
  PhysicsWorld::Get().queriesHitTriggers = false;
  Ground();
  Box("Box", {0, 2, 0});
  engine().RunFor(0.2);

  engine_.reset();
  engine_ = std::make_unique<Engine>(MakeVirtualClock());
  EXPECT_EQ(LayerMask::NameToLayer("Ghost"), -1);
  EXPECT_EQ(LayerMask::LayerToName(9), "");
  EXPECT_EQ(LayerMask::LayerToName(2), "Ignore Raycast");
  PhysicsWorld& world = PhysicsWorld::Get();
  EXPECT_EQ(world.BodyCount(), 0u);
  EXPECT_EQ(world.ColliderCount(), 0u);
  EXPECT_FALSE(world.GetIgnoreLayerCollision(0, 9));
  EXPECT_EQ(world.gravity().y, -9.81f);
  EXPECT_TRUE(world.queriesHitTriggers);
  GameObject* box = Box("Box", {0, 10, 0});
  engine().RunFor(1);
  EXPECT_NEAR(box->transform().position().y, 10 - 0.5f * 9.81f, 0.3f);
}

TEST_F(PhysicsTest, AWorldEmptiedOfWhatCameBeforeStepsLikeAFreshOne) {
  // A tumbling pile, where any change in the order pairs are met shows in where boxes land.
  auto pile = [&] {
    std::vector<GameObject*> boxes{Ground()};
    for (int i = 0; i < 12; ++i) {
      GameObject* b = Box("Box" + std::to_string(i),
                          {0.3f * static_cast<float>(i % 3), 1.0f + 1.1f * static_cast<float>(i),
                           0.2f * static_cast<float>(i % 4)});
      b->transform().SetEulerAngles({11.0f * i, 17.0f * i, 5.0f * i});
      boxes.push_back(b);
    }
    Steps(150);
    std::vector<Vec3> at;
    for (GameObject* b : boxes) at.push_back(b->transform().position());
    for (GameObject* b : boxes) Destroy(b);
    engine().Step();  // the destruction at the frame's end
    return at;
  };
  const std::vector<Vec3> fresh = pile();
  // Something else came and went (a scene before the match), then the same pile again.
  std::vector<GameObject*> other;
  for (int i = 0; i < 40; ++i) other.push_back(Box("Other" + std::to_string(i), {3.0f * i, 2, 0}));
  Steps(10);
  for (GameObject* o : other) Destroy(o);
  engine().Step();
  const std::vector<Vec3> again = pile();
  ASSERT_EQ(fresh.size(), again.size());
  for (size_t i = 0; i < fresh.size(); ++i) {
    EXPECT_EQ(fresh[i].x, again[i].x) << i;
    EXPECT_EQ(fresh[i].y, again[i].y) << i;
    EXPECT_EQ(fresh[i].z, again[i].z) << i;
  }
}

// A kinematic body with nothing of its own to collide with (a figure's bone riding in a car):
// its moves give it the velocity they give any kinematic body, it keeps that velocity when it
// turns dynamic, and rays, bodies and joints meet it as soon as it has a collider or a joint.
TEST_F(PhysicsTest, ABareKinematicBodyMovesLikeAnyOtherAndTakesPartOnceItCan) {
  PhysicsWorld::Get().SetGravity({0, 0, 0});
  GameObject* bare = CreateObject("Bare");
  auto* brb = bare->AddComponent<Rigidbody>();
  brb->SetKinematic(true);
  GameObject* boxed = Box("Boxed", {0, 0, 5});
  auto* xrb = boxed->GetComponent<Rigidbody>();
  xrb->SetKinematic(true);
  for (int i = 1; i <= 10; ++i) {
    Quat q = Quat::Euler(0, 2.0f * static_cast<float>(i), 0);
    bare->transform().SetPositionAndRotation({0.1f * static_cast<float>(i), 0, 0}, q);
    boxed->transform().SetPositionAndRotation({0.1f * static_cast<float>(i), 0, 5}, q);
    Steps(1);
  }
  EXPECT_NEAR(brb->velocity().x, 5, 1e-3f);
  EXPECT_NEAR(std::fabs(brb->angularVelocity().y), 2 * kDeg2Rad / 0.02f, 1e-3f);
  EXPECT_EQ(brb->velocity(), xrb->velocity());
  EXPECT_EQ(brb->angularVelocity(), xrb->angularVelocity());
  // Let go (a driver thrown out), it flies on as it moved.
  brb->SetKinematic(false);
  Steps(1);
  EXPECT_NEAR(brb->velocity().x, 5, 1e-3f);
  EXPECT_NEAR(bare->transform().position().x, 1.1f, 1e-4f);

  // A kinematic plate with no collider yet: rays pass; with one, rays and bodies meet it.
  GameObject* plate = CreateObject("Plate");
  plate->transform().SetPosition({0, -20, 0});
  auto* prb = plate->AddComponent<Rigidbody>();
  prb->SetKinematic(true);
  Steps(2);
  EXPECT_FALSE(Physics::Raycast({0, -10, 0}, Vec3::Down(), nullptr, 20, Physics::kAllLayers));
  plate->AddComponent<BoxCollider>()->SetSize({4, 1, 4});
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, -10, 0}, Vec3::Down(), &hit, 20, Physics::kAllLayers));
  EXPECT_EQ(hit.rigidbody, prb);
  EXPECT_NEAR(hit.point.y, -19.5f, 1e-3f);
  GameObject* ball = Box("Ball", {0, -17, 0});
  auto* rec = ball->AddComponent<Recorder>();
  ball->GetComponent<Rigidbody>()->SetVelocity({0, -5, 0});
  Steps(50);
  EXPECT_NEAR(ball->transform().position().y, -19, 0.05f);
  ASSERT_GE(rec->First("enter"), 0);
  EXPECT_EQ(rec->log[static_cast<size_t>(rec->First("enter"))].other, "Plate");

  // A bare kinematic anchor holds what a joint ties to it, and drags it along.
  GameObject* anchor = CreateObject("Anchor");
  anchor->transform().SetPosition({50, 0, 0});
  auto* arb = anchor->AddComponent<Rigidbody>();
  arb->SetKinematic(true);
  GameObject* hung = Box("Hung", {52, 0, 0});
  auto* joint = hung->AddComponent<FixedJoint>();
  joint->SetConnectedBody(arb);
  joint->Apply();
  hung->GetComponent<Rigidbody>()->SetVelocity({0, 3, 0});
  for (int i = 1; i <= 20; ++i) {
    arb->MovePosition({50 + 0.05f * static_cast<float>(i), 0, 0});
    Steps(1);
  }
  EXPECT_NEAR(hung->transform().position().x, 53, 0.1f);
  EXPECT_NEAR(hung->transform().position().y, 0, 0.1f);

  // Two bare kinematic pieces tied together (a seated driver's bones), carried along at 5 m/s.
  struct Figure {
    float x;
    GameObject *hip, *leg;
    Rigidbody *hrb, *lrb;
  };
  auto figure = [&](float x) {
    Figure f{x, CreateObject("Hip"), CreateObject("Leg"), nullptr, nullptr};
    f.hip->transform().SetPosition({x, 0, 0});
    f.leg->transform().SetPosition({x, -1, 0});
    f.hrb = f.hip->AddComponent<Rigidbody>();
    f.lrb = f.leg->AddComponent<Rigidbody>();
    f.hrb->SetKinematic(true);
    f.lrb->SetKinematic(true);
    auto* knee = f.leg->AddComponent<FixedJoint>();
    knee->SetConnectedBody(f.hrb);
    knee->Apply();
    return f;
  };
  Figure thrown = figure(-50), held = figure(-80);
  for (int i = 1; i <= 10; ++i) {
    float dx = 0.1f * static_cast<float>(i);
    for (Figure* f : {&thrown, &held}) {
      f->hip->transform().SetPosition({f->x + dx, 0, 0});
      f->leg->transform().SetPosition({f->x + dx, -1, 0});
    }
    Steps(1);
  }
  // Both let go at once: they fly on as they moved, the joint holding them as it found them.
  thrown.hrb->SetKinematic(false);
  thrown.lrb->SetKinematic(false);
  // Only the hip let go: the standing leg holds it back.
  held.hrb->SetKinematic(false);
  Steps(10);
  EXPECT_NEAR(thrown.hrb->velocity().x, 5, 1e-3f);
  EXPECT_NEAR(thrown.lrb->velocity().x, 5, 1e-3f);
  EXPECT_NEAR(thrown.hip->transform().position().x, -49 + 0.1f * 10, 1e-3f);
  EXPECT_NEAR((thrown.hip->transform().position() - thrown.leg->transform().position()).Length(),
              1, 1e-3f);
  EXPECT_LT(held.hrb->velocity().x, 4.5f);
}

// A crate's trigger sitting still on a road of triangles: it meets the road at every step, and
// parts from it the step either of them moves away.
TEST_F(PhysicsTest, AStillTriggerOnAMeshMeetsItEveryStepUntilOneOfThemMoves) {
  GameObject* road = CreateObject("Road");
  std::vector<Vec3> v;
  std::vector<int> tri;
  // A little uneven, with a hill in one corner: the road's box reaches well above the crate.
  for (int z = 0; z <= 10; ++z)
    for (int x = 0; x <= 10; ++x)
      v.push_back({static_cast<float>(x - 5),
                   x + z == 0 ? 3.0f : 0.01f * static_cast<float>((x * 7 + z * 3) % 5),
                   static_cast<float>(z - 5)});
  for (int z = 0; z < 10; ++z)
    for (int x = 0; x < 10; ++x) {
      int i = z * 11 + x;
      tri.insert(tri.end(), {i, i + 11, i + 1, i + 1, i + 11, i + 12});
    }
  road->AddComponent<MeshCollider>()->SetMesh(v, tri);
  GameObject* crate = CreateObject("Crate");
  crate->transform().SetPosition({0.3f, 0.55f, 0.2f});
  crate->transform().SetEulerAngles({0, 20, 0});
  auto* box = crate->AddComponent<BoxCollider>();
  box->SetSize({1.2f, 1.2f, 1.2f});
  box->SetTrigger(true);
  auto* rb = crate->AddComponent<Rigidbody>();
  rb->SetKinematic(true);
  auto* rec = crate->AddComponent<Recorder>();
  Steps(30);
  EXPECT_EQ(rec->Count("tenter"), 1);
  EXPECT_EQ(rec->Count("tstay"), 29);
  EXPECT_EQ(rec->Count("texit"), 0);
  // Lifted off the road, then put back where it was.
  rb->MovePosition({0.3f, 1.2f, 0.2f});
  Steps(1);
  EXPECT_EQ(rec->Count("texit"), 1);
  rb->MovePosition({0.3f, 0.55f, 0.2f});
  Steps(10);
  EXPECT_EQ(rec->Count("tenter"), 2);
  EXPECT_EQ(rec->Count("tstay"), 38);
  // The road drops from under it.
  road->transform().SetPosition({0, -0.3f, 0});
  Steps(1);
  EXPECT_EQ(rec->Count("texit"), 2);
  EXPECT_EQ(rec->Count("tstay"), 38);
  road->transform().SetPosition({0, 0, 0});
  Steps(5);
  EXPECT_EQ(rec->Count("tenter"), 3);
  EXPECT_EQ(rec->Count("tstay"), 42);
  // Sliding slowly along the road it keeps meeting it.
  for (int i = 1; i <= 20; ++i) {
    rb->MovePosition({0.3f + 0.05f * static_cast<float>(i), 0.55f, 0.2f});
    Steps(1);
  }
  EXPECT_EQ(rec->Count("tstay"), 62);
  EXPECT_EQ(rec->Count("texit"), 2);
}

// A box come to rest on a triangle mesh, asleep: the meeting goes on at every step with the push
// it last had; woken and pushed it slides on over the mesh, still meeting it.
TEST_F(PhysicsTest, ABodyAsleepOnAMeshKeepsMeetingItAndSlidesOnWhenPushed) {
  GameObject* g = CreateObject("Mesh");
  g->AddComponent<MeshCollider>()->SetMesh(
      {{-10, 0, -10}, {10, 0, -10}, {10, 0, 10}, {-10, 0, 10}, {0, 0, 0}},
      {0, 4, 1, 1, 4, 2, 2, 4, 3, 3, 4, 0});
  GameObject* box = Box("Box", {0.5f, 0.6f, 0.5f}, 2);
  auto* rb = box->GetComponent<Rigidbody>();
  auto* rec = box->AddComponent<Recorder>();
  int steps = 0;
  while (!rb->IsSleeping() && steps < 1000) {
    Steps(1);
    ++steps;
  }
  ASSERT_TRUE(rb->IsSleeping());
  Vec3 at = box->transform().position();
  size_t before = rec->log.size();
  Steps(20);
  ASSERT_EQ(rec->log.size(), before + 20);
  for (size_t i = before; i < rec->log.size(); ++i) {
    EXPECT_EQ(rec->log[i].what, "stay");
    EXPECT_EQ(rec->log[i].impulse, rec->log[before].impulse);
    EXPECT_GT(rec->log[i].points, 0);
  }
  EXPECT_EQ(box->transform().position(), at);
  rb->AddForce({4, 0, 0}, ForceMode::VelocityChange);
  Steps(10);
  EXPECT_GT(box->transform().position().x, at.x + 0.2f);
  EXPECT_NEAR(box->transform().position().y, at.y, 0.02f);
  EXPECT_EQ(rec->Count("exit"), 0);
  EXPECT_EQ(rec->log.back().what, "stay");
}

}  // namespace
