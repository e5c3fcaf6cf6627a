// Ray-cast wheels: suspension, tyre grip and wheel spin.
#include "platform/vehicle/WheelCollider.h"

#include <bit>
#include <cmath>

namespace dm {

bool WheelCollider::GetGroundHit(WheelHit& hit) const {
  if (!grounded_) return false;
  hit = hit_;
  return true;
}

void WheelCollider::OnCreate() {
  body_ = GetComponentInParent<Rigidbody>();
  if (Rigidbody* rb = body_.get()) {
    siblings_ = static_cast<int>(rb->GetComponentsInChildren<WheelCollider>().size());
    if (siblings_ < 1) siblings_ = 1;
  }
}

bool WheelCollider::LookDown(Rigidbody* rb, Vec3 top, Vec3 down, float reach, RaycastHit& h) {
  // The body's wheels as they stand at the first look (all there by then, however the car was
  // put together).
  if (wheels_.empty())
    for (WheelCollider* w : rb->GetComponentsInChildren<WheelCollider>()) wheels_.emplace_back(w);
  WheelCollider* first = wheels_.empty() ? nullptr : wheels_.front().get();
  if (!first)
    return PhysicsWorld::Get().Raycast(top, down, &h, reach, layerMask,
                                       QueryTriggerInteraction::Ignore, rb);
  const Engine& engine = Engine::Get();
  const int64_t step = engine.fixedStepCount();
  const uint64_t call = engine.callbackCount();
  // A new look-up unless only the body's wheels ran since the last one of this step: then the
  // world still answers as it did.
  if (first->lookStep_ != step || first->lookCall_ + 1 != call) {
    constexpr int kMax = 8;
    PhysicsWorld::Ray rays[kMax];
    WheelCollider* of[kMax];
    int n = 0;
    for (const Ref<WheelCollider>& r : wheels_) {
      WheelCollider* w = r.get();
      if (!w || w->body_.get() != rb || w->layerMask != layerMask || n == kMax) continue;
      const Transform* t = w->transform();
      Quat wr = t->rotation();
      Vec3 up = wr * Vec3::Up();
      rays[n] = {t->position() + wr * w->center, -up, w->suspensionDistance + w->radius};
      of[n++] = w;
    }
    RaycastHit hits[kMax];
    bool hit[kMax];
    PhysicsWorld::Get().RaycastEach(rays, n, hits, hit, layerMask, QueryTriggerInteraction::Ignore,
                                    rb, &first->rayCache_);
    ++first->lookBatch_;
    for (int i = 0; i < n; ++i) {
      Look& l = of[i]->look_;
      l.batch = first->lookBatch_;
      l.top = rays[i].origin;
      l.down = rays[i].direction;
      l.reach = rays[i].maxDistance;
      l.mask = layerMask;
      l.hit = hit[i];
      if (hit[i]) l.h = hits[i];
    }
    first->lookStep_ = step;
  }
  first->lookCall_ = call;
  const Look& l = look_;
  if (l.batch == first->lookBatch_ && l.top == top && l.down == down && l.reach == reach &&
      l.mask == layerMask) {
    if (l.hit) h = l.h;
    return l.hit;
  }
  return PhysicsWorld::Get().Raycast(top, down, &h, reach, layerMask,
                                     QueryTriggerInteraction::Ignore, rb);
}

void WheelCollider::OnFixedStep() {
  Simulate(Engine::Get().fixedDeltaTime());
}

namespace {
// Quat::Euler's own product of its three turns for a turn about one axis (0 x, 1 y, 2 z), the
// other two angles zero: spelt out here so that the compiler sees the zeros.
template <int Axis>
Quat EulerAbout(float a) {
  const float x = Axis == 0 ? a : 0.0f, y = Axis == 1 ? a : 0.0f, z = Axis == 2 ? a : 0.0f;
  return Quat::AngleAxis(y, Vec3::Up()) * Quat::AngleAxis(x, Vec3::Right()) *
         Quat::AngleAxis(z, Vec3::Forward());
}
}  // namespace

void WheelCollider::GetWorldPose(Vec3& pos, Quat& rot) const {
  const Transform* t = transform();
  Quat wr = t->rotation();
  Vec3 up = wr * Vec3::Up();
  float travel = suspensionDistance * (1 - compression_);
  pos = t->position() + wr * center - up * travel;
  auto turn = [](Turn& kept, float angle, auto make) -> const Quat& {
    const uint32_t bits = std::bit_cast<uint32_t>(angle);
    if (!kept.made || kept.angle != bits) {
      kept.q = make(angle);
      kept.angle = bits;
      kept.made = true;
    }
    return kept.q;
  };
  const Quat& steer = turn(steerTurn_, steerAngle, EulerAbout<1>);
  const Quat& spin = turn(spinTurn_, spin_, EulerAbout<0>);
  const Quat& tilt = turn(camberTurn_, camber, EulerAbout<2>);
  rot = wr * steer * spin * tilt;
}

void WheelCollider::Simulate(float dt) {
  Rigidbody* rb = body_.get();
  if (!rb || !(dt > 0)) {
    grounded_ = false;
    return;
  }
  const float inertia = std::max(0.5f * mass * radius * radius, 0.05f);
  Transform* t = transform();
  Quat wr = t->rotation();
  Vec3 up = wr * Vec3::Up();
  Vec3 top = t->position() + wr * center;
  float reach = suspensionDistance + radius;
  RaycastHit h;
  bool hit = rb->isActiveAndEnabled() && LookDown(rb, top, -up, reach, h);
  if (!hit) {
    grounded_ = false;
    compression_ = 0;
    lastLength_ = -1;
    hit_ = {};
    // Free wheel: the motor spins it up, the brake and the air slow it.
    omega_ += motorTorque / inertia * dt;
    float slow = (brakeTorque / inertia + 2.0f) * dt;
    omega_ = std::fabs(omega_) <= slow ? 0 : omega_ - std::copysign(slow, omega_);
    spin_ = std::fmod(spin_ + omega_ * kRad2Deg * dt, 360.0f);
    return;
  }
  grounded_ = true;
  float length = std::clamp(h.distance - radius, 0.0f, suspensionDistance);
  compression_ = suspensionDistance > 0 ? 1 - length / suspensionDistance : 1;
  float squeezeSpeed = lastLength_ < 0 ? 0 : (lastLength_ - length) / dt;
  lastLength_ = length;
  float share = rb->mass() / static_cast<float>(siblings_);
  float fz = suspensionSpring * (suspensionDistance - length) + suspensionDamper * squeezeSpeed;
  // A hard landing may not fling the car: cap at ten times the wheel's share of the weight.
  fz = std::clamp(fz, 0.0f, share * 9.81f * 10);

  Vec3 n = h.normal;
  Vec3 heading = Quat::AngleAxis(steerAngle, up) * (wr * Vec3::Forward());
  Vec3 fwd = Vec3::ProjectOnPlane(heading, n).Normalized();
  if (fwd.SqrLength() == 0) fwd = heading;
  Vec3 side = Vec3::Cross(n, fwd).Normalized();
  Vec3 v = rb->GetPointVelocity(h.point);
  if (h.rigidbody && !h.rigidbody->isKinematic()) v -= h.rigidbody->GetPointVelocity(h.point);
  float vf = Vec3::Dot(v, fwd);
  float vs = Vec3::Dot(v, side);

  // Along the tyre: drive, brake (never more than stops the wheel's share this step), rolling.
  float drive = motorTorque / radius;
  float brake = brakeTorque / radius;
  float hold = std::fabs(vf) * share / dt;
  float fx = drive;
  if (brake > 0) {
    float b = std::min(brake, hold + std::fabs(drive));
    if (std::fabs(vf) > 0.05f)
      fx -= std::copysign(std::min(b, brake), vf);
    else
      fx = std::clamp(-vf * share / dt, -brake, brake) + drive - std::clamp(drive, -brake, brake);
  }
  fx -= std::copysign(std::min(0.015f * fz, hold), vf);
  float gripX = forwardFriction.stiffness * forwardFriction.extremumValue * fz;
  float slipX = gripX > 1 ? fx / gripX : 0;
  // Past the grip the tyre slides: a little less than the peak, so more torque is never slower.
  if (std::fabs(fx) > gripX) fx = std::copysign(gripX * 0.95f, fx);

  // Across the tyre: cancel the sliding within what the grip at this slip angle allows.
  float slipAngle = std::atan2(vs, std::max(std::fabs(vf), 2.0f));
  float needed = -vs * share / dt * 0.8f;
  float capY =
      fz * sidewaysFriction.stiffness * sideGripFactor *
      (std::fabs(slipAngle) <= sidewaysFriction.extremumSlip
           ? sidewaysFriction.extremumValue
           : sidewaysFriction.Evaluate(slipAngle) / std::max(sidewaysFriction.stiffness, 1e-3f));
  float fy = std::clamp(needed, -capY, capY);
  // One grip for both directions.
  float cap = std::max(gripX, capY);
  float total = std::sqrt(fx * fx + fy * fy);
  if (total > cap && total > 0) {
    fx *= cap / total;
    fy *= cap / total;
  }

  Vec3 tyre = fwd * fx + side * fy;
  rb->AddForceAtPosition(n * fz, h.point);
  rb->AddForceAtPosition(tyre, h.point + up * forceAppPointDistance);
  if (h.rigidbody && !h.rigidbody->isKinematic())
    h.rigidbody->AddForceAtPosition(-(n * fz + tyre), h.point);

  // The wheel rolls with the road; spinning when the motor beats the grip.
  float rolling = vf / radius;
  if (std::fabs(slipX) > 1)
    rolling +=
        (std::fabs(drive) - gripX) / std::max(share, 1.0f) * std::copysign(1.0f, drive) / radius;
  omega_ = rolling;
  spin_ = std::fmod(spin_ + omega_ * kRad2Deg * dt, 360.0f);

  hit_.point = h.point;
  hit_.normal = n;
  hit_.forwardDir = fwd;
  hit_.sidewaysDir = side;
  hit_.force = fz;
  hit_.forwardSlip = slipX;
  hit_.sidewaysSlip = slipAngle;
  hit_.collider = h.collider;
}

}  // namespace dm
