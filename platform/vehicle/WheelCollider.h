// Part of the vehicle kit (platform/vehicle.h says what the game may rely on).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/vehicle/WheelFrictionCurve.h"
#include "platform/vehicle/WheelHit.h"

namespace dm {

// A ray-cast wheel on a child object of the car. The wheel hangs at its object's position
// (+ center) and travels down by suspensionDistance; the ray reaches radius further.
class WheelCollider final : public Component {
 public:
  float radius = 0.35f;
  float mass = 20;  // kg; the wheel's spin inertia is ½ m r²
  float suspensionDistance = 0.2f;
  float suspensionSpring = 35000;      // N/m
  float suspensionDamper = 4500;       // N·s/m
  float forceAppPointDistance = 0.2f;  // tyre forces act this far above the contact
  Vec3 center;
  WheelFrictionCurve forwardFriction{0.4f, 1.5f, 0.8f, 1.0f, 1.0f};
  WheelFrictionCurve sidewaysFriction{0.25f, 1.4f, 0.6f, 1.0f, 1.0f};
  int layerMask = Physics::kDefaultRaycastLayers;

  // Set by the controller (or the game) before each step.
  float motorTorque = 0;     // N·m, positive drives forward
  float brakeTorque = 0;     // N·m
  float steerAngle = 0;      // degrees, positive turns right
  float camber = 0;          // degrees, for the wheel's pose
  float sideGripFactor = 1;  // the controller's handling preset and handbrake scale sideways grip

  // What the controller asks of it.
  bool canPower = false, canSteer = false, canBrake = true, canHandbrake = false;
  Ref<GameObject> wheelModel;  // the visual the kit turns and spins
  // Set by the game's water: a wheel in water throws spray instead of ground dust, and a wheel
  // without drawSkid leaves no skid marks.
  bool carInWater = false, drawSkid = true;

  bool isGrounded() const { return grounded_; }
  bool GetGroundHit(WheelHit& hit) const;
  const WheelHit& hit() const { return hit_; }
  float rpm() const { return omega_ * 9.5492966f; }
  // Where the wheel's centre is now (suspension included) and how it is turned.
  void GetWorldPose(Vec3& pos, Quat& rot) const;
  Rigidbody* attachedRigidbody() const { return body_.get(); }
  float compression() const { return compression_; }  // 0 extended .. 1 fully in

  void OnCreate() override;
  void OnFixedStep() override;

 private:
  void Simulate(float dt);
  // The ray down from the wheel's top. The first of a body's wheels to step casts the rays of
  // all of them in one look-up; the others take theirs while only they have run since.
  bool LookDown(Rigidbody* rb, Vec3 top, Vec3 down, float reach, RaycastHit& h);
  struct Look {
    uint64_t batch = 0;  // the look-up it came from (0: none yet)
    Vec3 top, down;
    float reach = 0;
    int mask = 0;
    bool hit = false;
    RaycastHit h;
  };
  Ref<Rigidbody> body_;
  std::vector<Ref<WheelCollider>> wheels_;  // the body's wheels; the first keeps count
  Look look_;
  // Kept on the first wheel: the step and walk call of the last wheel to look, the last look-up.
  int64_t lookStep_ = -1;
  uint64_t lookCall_ = 0, lookBatch_ = 0;
  PhysicsWorld::RayCache rayCache_{.across = 3, .up = 1};  // cars move over bumps and ramps
  int siblings_ = 4;
  // The wheel model's three turns, each kept with the angle it was worked out for (compared bit
  // for bit): the visuals ask every frame, and steering and camber seldom change.
  struct Turn {
    uint32_t angle = 0;
    bool made = false;
    Quat q;
  };
  mutable Turn steerTurn_, spinTurn_, camberTurn_;
  bool grounded_ = false;
  WheelHit hit_;
  float omega_ = 0, spin_ = 0, compression_ = 0, lastLength_ = -1;
};

}  // namespace dm
