// The benchmarks' baseline: bare Bullet ray-cast vehicles with the same chassis, wheels and
// static ground as the kit's cars, read off the kit's own objects so both sides always match.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "bench/track_mesh.h"
#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/vehicle.h"

namespace bench {

inline btVector3 Bt(dm::Vec3 v) {
  return {v.x, v.y, v.z};
}
inline btQuaternion Bt(dm::Quat q) {
  return {q.x, q.y, q.z, q.w};
}

// What a bare car is made of, in the car's local space (its origin on the ground).
struct CarBuild {
  float mass = 1;
  dm::Vec3 centerOfMass;
  struct Box {
    dm::Vec3 center, halfExtents;
    dm::Quat rotation;
    float friction = 0.6f;
  };
  std::vector<Box> boxes;
  struct Wheel {
    dm::Vec3 top;  // where the suspension hangs from
    float radius = 0.35f, suspensionDistance = 0.2f, spring = 35000, damper = 4500;
    bool steers = false;
  };
  std::vector<Wheel> wheels;
  dm::Vec3 position;  // the car's pose when read
  dm::Quat rotation;
};

// Reads a kit car: its body, its solid boxes and its wheel colliders.
inline CarBuild ReadCar(const dm::VehicleController& car) {
  CarBuild out;
  const dm::Transform* root = car.transform();
  dm::Quat inv = root->rotation().Inverse();
  auto local = [&](dm::Vec3 world) { return inv * (world - root->position()); };
  out.position = root->position();
  out.rotation = root->rotation();
  if (const dm::Rigidbody* rb = car.GetComponent<dm::Rigidbody>()) {
    out.mass = rb->mass();
    out.centerOfMass = rb->centerOfMass();
  }
  for (const dm::BoxCollider* b : car.GetComponentsInChildren<dm::BoxCollider>()) {
    if (b->isTrigger()) continue;
    const dm::Transform* t = b->transform();
    out.boxes.push_back({local(t->position() + t->rotation() * b->center()), b->size() * 0.5f,
                         inv * t->rotation(), b->friction()});
  }
  for (const dm::WheelCollider* w : car.GetComponentsInChildren<dm::WheelCollider>()) {
    const dm::Transform* t = w->transform();
    out.wheels.push_back({local(t->position() + t->rotation() * w->center), w->radius,
                          w->suspensionDistance, w->suspensionSpring, w->suspensionDamper,
                          w->canSteer});
  }
  return out;
}

// Bullet's default vehicle ray caster also tests the car's own chassis (the wheel ray starts
// inside it), work that can never give a wheel its ground. This one skips the car's own body,
// as the kit's wheels do.
class SkipChassisRaycaster : public btVehicleRaycaster {
 public:
  SkipChassisRaycaster(btDynamicsWorld* world, const btCollisionObject* chassis)
      : world_(world), chassis_(chassis) {}

  void* castRay(const btVector3& from, const btVector3& to,
                btVehicleRaycasterResult& result) override {
    struct Callback : btCollisionWorld::ClosestRayResultCallback {
      const btCollisionObject* chassis;
      Callback(const btVector3& a, const btVector3& b, const btCollisionObject* c)
          : ClosestRayResultCallback(a, b), chassis(c) {}
      bool needsCollision(btBroadphaseProxy* proxy) const override {
        if (proxy->m_clientObject == chassis) return false;
        return ClosestRayResultCallback::needsCollision(proxy);
      }
    } cb(from, to, chassis_);
    world_->rayTest(from, to, cb);
    if (!cb.hasHit()) return nullptr;
    const btRigidBody* body = btRigidBody::upcast(cb.m_collisionObject);
    if (!body || !body->hasContactResponse()) return nullptr;
    result.m_hitPointInWorld = cb.m_hitPointWorld;
    result.m_hitNormalInWorld = cb.m_hitNormalWorld.normalized();
    result.m_distFraction = cb.m_closestHitFraction;
    return const_cast<btRigidBody*>(body);
  }

 private:
  btDynamicsWorld* world_;
  const btCollisionObject* chassis_;
};

// A Bullet world with static ground (boxes or triangle meshes) and ray-cast vehicles.
struct BareWorld {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btTriangleMesh>> meshes;
  std::vector<std::unique_ptr<btRigidBody>> statics;
  struct Car {
    std::unique_ptr<btCompoundShape> shape;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<SkipChassisRaycaster> raycaster;
    std::unique_ptr<btRaycastVehicle> vehicle;
    float wheelRadius = 0.35f;
  };
  std::vector<Car> cars;

  BareWorld() { world.setGravity(btVector3(0, -9.81f, 0)); }
  ~BareWorld() {
    for (Car& c : cars) {
      world.removeAction(c.vehicle.get());
      world.removeRigidBody(c.body.get());
    }
    for (auto& s : statics) world.removeRigidBody(s.get());
  }

  void AddStatic(std::unique_ptr<btCollisionShape> s, const btTransform& pose, float friction) {
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, s.get());
    info.m_friction = friction;
    auto body = std::make_unique<btRigidBody>(info);
    body->setWorldTransform(pose);
    world.addRigidBody(body.get());
    shapes.push_back(std::move(s));
    statics.push_back(std::move(body));
  }

  void AddBox(dm::Vec3 center, dm::Quat q, dm::Vec3 half, float friction) {
    AddStatic(std::make_unique<btBoxShape>(Bt(half)), btTransform(Bt(q), Bt(center)), friction);
  }

  // The same solid static boxes as under the kit's `root`.
  void AddBoxesOf(dm::GameObject* root) {
    for (dm::BoxCollider* b : root->GetComponentsInChildren<dm::BoxCollider>()) {
      if (b->isTrigger() || b->attachedRigidbody()) continue;
      const dm::Transform* t = b->transform();
      AddBox(t->position() + t->rotation() * b->center(), t->rotation(), b->size() * 0.5f,
             b->friction());
    }
  }

  // The same triangles as the kit's mesh colliders, built the same way.
  void AddMesh(const TrackMesh& m) {
    auto tm = std::make_unique<btTriangleMesh>();
    for (size_t i = 0; i + 2 < m.triangles.size(); i += 3)
      tm->addTriangle(Bt(m.vertices[static_cast<size_t>(m.triangles[i])]),
                      Bt(m.vertices[static_cast<size_t>(m.triangles[i + 1])]),
                      Bt(m.vertices[static_cast<size_t>(m.triangles[i + 2])]));
    auto shape = std::make_unique<btBvhTriangleMeshShape>(tm.get(), true);
    meshes.push_back(std::move(tm));
    AddStatic(std::move(shape), btTransform::getIdentity(), m.friction);
  }

  Car& AddCar(const CarBuild& b) {
    Car c;
    c.shape = std::make_unique<btCompoundShape>();
    for (const CarBuild::Box& box : b.boxes) {
      auto s = std::make_unique<btBoxShape>(Bt(box.halfExtents));
      c.shape->addChildShape(btTransform(Bt(box.rotation), Bt(box.center - b.centerOfMass)),
                             s.get());
      shapes.push_back(std::move(s));
    }
    btVector3 inertia;
    c.shape->calculateLocalInertia(b.mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(b.mass, nullptr, c.shape.get(), inertia);
    info.m_friction = b.boxes.empty() ? 0.5f : b.boxes[0].friction;
    c.body = std::make_unique<btRigidBody>(info);
    c.body->setWorldTransform(
        btTransform(Bt(b.rotation), Bt(b.position + b.rotation * b.centerOfMass)));
    c.body->setActivationState(DISABLE_DEACTIVATION);
    world.addRigidBody(c.body.get());

    float share = b.mass / static_cast<float>(std::max<size_t>(1, b.wheels.size()));
    btRaycastVehicle::btVehicleTuning tuning;
    c.raycaster = std::make_unique<SkipChassisRaycaster>(&world, c.body.get());
    c.vehicle = std::make_unique<btRaycastVehicle>(tuning, c.body.get(), c.raycaster.get());
    c.vehicle->setCoordinateSystem(0, 1, 2);
    world.addAction(c.vehicle.get());
    for (const CarBuild::Wheel& w : b.wheels) {
      // Bullet scales spring and damper by the chassis mass.
      tuning.m_suspensionStiffness = w.spring / b.mass;
      tuning.m_suspensionDamping = tuning.m_suspensionCompression = w.damper / b.mass;
      tuning.m_frictionSlip = 1.5f;
      tuning.m_maxSuspensionTravelCm = w.suspensionDistance * 100;
      // The kit caps a wheel's push at ten times its share of the weight.
      tuning.m_maxSuspensionForce = share * 9.81f * 10;
      c.vehicle->addWheel(Bt(w.top - b.centerOfMass), btVector3(0, -1, 0), btVector3(-1, 0, 0),
                          w.suspensionDistance, w.radius, tuning, w.steers);
      c.wheelRadius = w.radius;
    }
    cars.push_back(std::move(c));
    return cars.back();
  }

  void Step(float dt) { world.stepSimulation(dt, 0, dt); }
};

}  // namespace bench
