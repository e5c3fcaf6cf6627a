// Eight AI cars lapping the test oval at the 0.02 s step: our whole kit (engine frame, physics
// sync, wheels, controller, AI, contacts) against bare Bullet ray-cast vehicles with the same
// bodies on the same track, driven by a plain steer-to-waypoint loop. The ratio is what counts.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <memory>
#include <vector>

#include "content/physics_content.h"
#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/vehicle.h"

namespace {

using namespace dm;
constexpr int kCars = 8;
constexpr int kWarmSteps = 100;

// ---------------------------------------------------------------------------------------------
// Our kit: the oval scene with eight AI bots, one frame per physics step.

struct KitRace {
  std::unique_ptr<Engine> engine;
  std::vector<VehicleAiController*> bots;

  KitRace() {
    Log::SetEnabled(false);
    engine = std::make_unique<Engine>(MakeVirtualClock());
    engine->SetTargetFrameRate(50);
    content::RegisterPhysicsContent(*engine);
    content::BuildTestOval();
    auto* wps = GameObject::Find("Oval/Waypoints")->GetComponent<WaypointsContainer>();
    TemplateRef t = engine->LoadTemplate("ReadyCars/Bolt");
    for (int i = 0; i < kCars; ++i) {
      Transform& slot =
          GameObject::Find(("Oval/StartSlots/Slot" + std::to_string(i)).c_str())->transform();
      VehicleController* car = VehicleSceneManager::SpawnVehicle(
          *t, slot.position(), slot.rotation(), false, true, true);
      auto* ai = car->gameObject()->AddComponent<VehicleAiController>();
      ai->waypointsContainer = wps;
      bots.push_back(ai);
    }
    for (int i = 0; i < kWarmSteps; ++i) engine->Step();
  }
  ~KitRace() { Log::SetEnabled(true); }
  void Step() { engine->Step(); }
};

// ---------------------------------------------------------------------------------------------
// Bare Bullet: the same boxes, the same chassis and wheels, btRaycastVehicle.

struct BareRace {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btRigidBody>> statics;
  btDefaultVehicleRaycaster raycaster{&world};
  struct Car {
    std::unique_ptr<btCompoundShape> shape;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btRaycastVehicle> vehicle;
    int wp = 0;
  };
  std::vector<Car> cars;
  std::vector<btVector3> waypoints;
  btRaycastVehicle::btVehicleTuning tuning;
  content::CarSheet sheet = content::ReadCarSheet("Bolt");
  int passed = 0;  // waypoints reached, all cars

  BareRace() {
    world.setGravity(btVector3(0, -9.81f, 0));
    // The same static boxes as the oval scene, taken from a scene built once.
    {
      Log::SetEnabled(false);
      Engine e(MakeVirtualClock());
      GameObject* oval = content::BuildTestOval();
      for (BoxCollider* b : oval->GetComponentsInChildren<BoxCollider>()) {
        Vec3 p = b->transform()->position();
        Quat q = b->transform()->rotation();
        Vec3 h = b->size() * 0.5f;
        AddStatic(std::make_unique<btBoxShape>(btVector3(h.x, h.y, h.z)), p, q);
      }
      for (const Ref<GameObject>& w :
           oval->GetComponentInChildren<WaypointsContainer>()->waypoints) {
        Vec3 p = w->transform().position();
        waypoints.emplace_back(p.x, p.y, p.z);
      }
      Log::SetEnabled(true);
    }
    tuning.m_suspensionStiffness =
        sheet.suspension.spring / sheet.body.mass;  // Bullet scales it by the chassis mass
    tuning.m_suspensionDamping = 2.3f;
    tuning.m_suspensionCompression = 4.4f;
    tuning.m_frictionSlip = 1.5f;
    tuning.m_maxSuspensionTravelCm = sheet.suspension.distance * 100;
    tuning.m_maxSuspensionForce = sheet.body.mass * 9.81f * 10;
    for (int i = 0; i < kCars; ++i) {
      float x = content::Oval::kRadius + (i % 2 ? 3.0f : -3.0f), z = -8.0f * (i / 2) - 4;
      AddCar(btVector3(x, 0.1f, z));
    }
    for (int i = 0; i < kWarmSteps; ++i) Step();
  }

  void AddStatic(std::unique_ptr<btCollisionShape> s, Vec3 p, Quat q) {
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, s.get());
    auto body = std::make_unique<btRigidBody>(info);
    body->setWorldTransform(
        btTransform(btQuaternion(q.x, q.y, q.z, q.w), btVector3(p.x, p.y, p.z)));
    world.addRigidBody(body.get());
    shapes.push_back(std::move(s));
    statics.push_back(std::move(body));
  }

  void AddCar(btVector3 at) {
    Car c;
    Vec3 h = sheet.body.size * 0.5f;
    auto box = std::make_unique<btBoxShape>(btVector3(h.x, h.y, h.z));
    c.shape = std::make_unique<btCompoundShape>();
    Vec3 off = sheet.body.center - sheet.body.centerOfMass;
    c.shape->addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(off.x, off.y, off.z)),
                           box.get());
    shapes.push_back(std::move(box));
    btVector3 inertia;
    c.shape->calculateLocalInertia(sheet.body.mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(sheet.body.mass, nullptr, c.shape.get(), inertia);
    c.body = std::make_unique<btRigidBody>(info);
    Vec3 com = sheet.body.centerOfMass;
    c.body->setWorldTransform(
        btTransform(btQuaternion::getIdentity(), at + btVector3(com.x, com.y, com.z)));
    c.body->setActivationState(DISABLE_DEACTIVATION);
    world.addRigidBody(c.body.get());
    c.vehicle = std::make_unique<btRaycastVehicle>(tuning, c.body.get(), &raycaster);
    c.vehicle->setCoordinateSystem(0, 1, 2);
    world.addAction(c.vehicle.get());
    for (const content::CarSheet::Wheel& w : sheet.wheels) {
      btVector3 conn(w.position.x, w.position.y - com.y, w.position.z);
      c.vehicle->addWheel(conn, btVector3(0, -1, 0), btVector3(-1, 0, 0), sheet.suspension.distance,
                          sheet.tyres.radius, tuning, w.steer);
    }
    cars.push_back(std::move(c));
  }

  void Step() {
    for (Car& c : cars) {
      const btTransform& t = c.body->getWorldTransform();
      btVector3 pos = t.getOrigin();
      btVector3 target = waypoints[static_cast<size_t>(c.wp)];
      btVector3 to = target - pos;
      to.setY(0);
      if (to.length() < 12) {
        c.wp = (c.wp + 1) % static_cast<int>(waypoints.size());
        ++passed;
      }
      btVector3 fwd = t.getBasis().getColumn(2);
      fwd.setY(0);
      float angle = std::atan2(fwd.cross(to).y(), fwd.dot(to));
      float steer = std::clamp(angle * 1.6f, -0.6f, 0.6f);
      float kmh = c.body->getLinearVelocity().length() * 3.6f;
      float force = kmh < 90 ? 3000.0f : 0.0f;
      for (int w = 0; w < 4; ++w) {
        if (w < 2)
          c.vehicle->setSteeringValue(steer, w);
        else
          c.vehicle->applyEngineForce(force, w);
        c.vehicle->setBrake(kmh > 110 ? 200.0f : 0.0f, w);
      }
    }
    world.stepSimulation(0.02f, 0, 0.02f);
  }
};

// Both in one run: each iteration steps both races once, timed separately; the counters give
// each side's time per step and the ratio.
void BM_KitVersusBare(benchmark::State& state) {
  BareRace bare;  // first: it borrows an engine for a moment to read the oval's boxes
  KitRace kit;
  double kitSeconds = 0, bareSeconds = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    kit.Step();
    auto t1 = std::chrono::steady_clock::now();
    bare.Step();
    auto t2 = std::chrono::steady_clock::now();
    kitSeconds += std::chrono::duration<double>(t1 - t0).count();
    bareSeconds += std::chrono::duration<double>(t2 - t1).count();
  }
  double n = static_cast<double>(state.iterations());
  state.counters["kit_us_per_step"] = kitSeconds / n * 1e6;
  state.counters["bare_us_per_step"] = bareSeconds / n * 1e6;
  state.counters["ratio"] = bareSeconds > 0 ? kitSeconds / bareSeconds : 0;
  int laps = 0;
  for (auto* b : kit.bots) laps += b->lap;
  state.counters["kit_laps"] = laps;
  state.counters["bare_laps"] =
      static_cast<double>(bare.passed) / static_cast<double>(bare.waypoints.size());
}
BENCHMARK(BM_KitVersusBare)->Iterations(6000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
