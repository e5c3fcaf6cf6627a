// The car controller: inputs, engine and gears, brakes, steering, nitro, ground and drift
// flags, and the contact hand-off to the damage component.
#include "platform/vehicle/VehicleController.h"

#include <cmath>

#include "platform/vehicle/VehicleControls.h"
#include "platform/vehicle/VehicleDamage.h"
#include "platform/vehicle/VehicleLight.h"
#include "platform/vehicle/VehicleSceneManager.h"

namespace dm {

namespace {
// Turns one car's inputs into forces: each fixed step it takes inputs from the player or an
// outside driver, clamps them, and writes motor torque, brake torque, steering angle and grip to
// the wheel colliders, with drag and nitro acting on the body. OnCreate must find the wheels and
// pass CheckVehicle first, or the component disables itself. OnUpdate only moves wheel models and
// works out drift from the wheels' contact data. Hooks run at fixed points between these stages,
// so their order matters to the game.
float Clamp01(float v) {
  return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
}
// std::clamp lets NaN through, so it is caught first; infinity also becomes 0 rather than full
// lock.
float ClampSigned(float v) {
  return std::isfinite(v) ? std::clamp(v, -1.0f, 1.0f) : 0.0f;
}

// Share of the peak torque at an engine speed: a broad hump around the peak.
float TorqueCurve(float rpm, float peak, float maxRpm) {
  // No torque from maxRpm on, which acts as the rev limiter.
  if (rpm >= maxRpm) return 0;
  // With a peak at 4500, 6300 rpm gives x = 0.4 and a share of 1 - 0.45 * 0.16 = 0.928. Far from
  // the peak the share stops falling at 0.35.
  float x = (rpm - peak) / std::max(peak, 1.0f);
  return std::clamp(1.0f - 0.45f * x * x, 0.35f, 1.0f);
}
}  // namespace

// Returns the first problem found; each check relies on the ones before it, such as the body
// existing before its mass is read.
std::string CheckVehicle(const GameObject* car) {
  if (!car) return "no car object";
  auto* vc = car->GetComponent<VehicleController>();
  if (!vc) return "\"" + car->name + "\" has no VehicleController";
  auto* rb = car->GetComponent<Rigidbody>();
  if (!rb) return "\"" + car->name + "\" has no Rigidbody";
  // Written as "not greater than zero" so that a NaN mass fails as well.
  if (!(rb->mass() > 0) || !std::isfinite(rb->mass())) return "\"" + car->name + "\" has no mass";
  if (car->GetComponentsInChildren<WheelCollider>(true).empty())
    return "\"" + car->name + "\" has no wheels";
  const Transform& t = car->transform();
  if (!t.position().IsFinite() || !t.rotation().IsFinite() || !t.localScale().IsFinite())
    return "\"" + car->name + "\" has a pose that is not a number";
  for (auto* w : car->GetComponentsInChildren<WheelCollider>(true))
    if (!w->transform()->position().IsFinite() || !(w->radius > 0))
      return "\"" + car->name + "\" wheel \"" + w->gameObject()->name +
             "\" has a bad pose or radius";
  return {};
}

// ---------------------------------------------------------------------------------------------

void VehicleController::CollectWheels() {
  std::vector<WheelCollider*> found = GetComponentsInChildren<WheelCollider>(true);
  allWheelColliders.assign(found.begin(), found.end());
  FrontLeftWheelCollider = FrontRightWheelCollider = RearLeftWheelCollider =
      RearRightWheelCollider = nullptr;
  // Named by where they sit: front is +z, left is -x in the car's own space.
  for (WheelCollider* w : found) {
    Vec3 local = transform()->InverseTransformPoint(w->transform()->position());
    // A wheel exactly on an axis counts as rear or right.
    bool front = local.z > 0, left = local.x < 0;
    Ref<WheelCollider>& slot = front ? (left ? FrontLeftWheelCollider : FrontRightWheelCollider)
                                     : (left ? RearLeftWheelCollider : RearRightWheelCollider);
    // The first wheel found in a corner keeps the slot. Further ones, as on a third axle, stay in
    // allWheelColliders and are still driven and braked.
    if (!slot) slot = w;
  }
}

void VehicleController::OnCreate() {
  rigid_ = GetComponent<Rigidbody>();
  if (!damage) damage = GetComponent<VehicleDamage>();
  CollectWheels();
  std::vector<VehicleLight*> found = GetComponentsInChildren<VehicleLight>(true);
  lights.assign(found.begin(), found.end());
  // A car that fails is switched off before its engine starts, and OnVehicleSpawned is not raised
  // for it.
  if (std::string why = CheckVehicle(gameObject()); !why.empty()) {
    Log::Alert("vehicle: " + why + "; the car is not driven");
    SetEnabled(false);
    return;
  }
  if (autoStartEngine) engineRunning = true;
  VehicleSceneManager::OnVehicleSpawned().Invoke(this);
}

void VehicleController::OnEnable() {
  VehicleSceneManager::Get().Add(this);
}
void VehicleController::OnDisable() {
  // Instance() may give null, so a car can be disabled with no manager present.
  if (VehicleSceneManager* m = VehicleSceneManager::Instance()) m->Remove(this);
}
void VehicleController::OnDestroy() {
  VehicleSceneManager::OnVehicleDestroyed().Invoke(this);
}

void VehicleController::StartEngine() {
  engineRunning = true;
}
void VehicleController::KillEngine() {
  engineRunning = false;
  // Holds until the next EngineStep, where a rolling car turns the engine over again through its
  // gears.
  engineRPM = 0;
}

void VehicleController::Repair() {
  if (hooks.repair) return hooks.repair();
  if (VehicleDamage* d = damage.get()) d->repairNow = true;
}

bool VehicleController::IsFlipped() const {
  // The dot product of two unit vectors is the cosine of their angle, and cos 60° is 0.5.
  return Vec3::Dot(transform()->up(), Vec3::Up()) < 0.5f;
}

void VehicleController::ReadPlayerInputs() {
  // Current() also advances the easing of the touch buttons by this step, so an extra call per
  // step would make them react faster.
  VehicleInputs in = VehicleControls::Instance().Current(Engine::Get().fixedDeltaTime());
  throttleInput = in.throttle;
  brakeInput = in.brake;
  steerInput = in.steer;
  handbrakeInput = in.handbrake;
  boostInput = in.boost;
}

void VehicleController::OnFixedStep() {
  Rigidbody* rb = rigid_.get();
  if (!rb) return;
  float dt = Engine::Get().fixedDeltaTime();
  if (canControl && !externalController) ReadPlayerInputs();
  // Clamped after the read so values from an outside driver are held to the same ranges.
  throttleInput = Clamp01(throttleInput);
  brakeInput = Clamp01(brakeInput);
  handbrakeInput = Clamp01(handbrakeInput);
  boostInput = Clamp01(boostInput);
  clutchInput = Clamp01(clutchInput);
  steerInput = ClampSigned(steerInput);
  // Total speed, sideways and vertical included, so it is never negative; 10 m/s reads as 36.
  speed = rb->velocity().Length() * 3.6f;

  if (hooks.checkAirtime) hooks.checkAirtime();
  // Steering comes before Helpers, which reads the new steerAngle back. GroundCheck comes after
  // both, so Helpers works with the previous step's isGrounded.
  EngineStep(dt);
  Steering(dt);
  Helpers(dt);
  Nitro(dt);
  GroundCheck();
  if (hooks.afterFixedStep) hooks.afterFixedStep();
}

void VehicleController::EngineStep(float dt) {
  Rigidbody* rb = rigid_.get();
  Vec3 v = rb->velocity();
  float forwardSpeed = Vec3::Dot(v, transform()->forward());  // m/s
  // An uncontrolled car waits on its handbrake.
  float gas = canControl ? throttleInput : 0.0f;
  float brakeIn = canControl ? brakeInput : 0.0f;
  float hand = canControl ? handbrakeInput : 1.0f;

  // Reverse: the brake pedal at a standstill engages it; the throttle takes it out.
  if (direction == 1 && brakeIn > 0.5f && gas < 0.1f && forwardSpeed < 0.8f) direction = -1;
  // Faster than 0.8 m/s backwards the throttle only brakes; below that it selects forward.
  if (direction == -1 && gas > 0.5f && forwardSpeed > -0.8f) direction = 1;
  // In reverse the pedals swap roles: the brake input drives and the throttle input brakes.
  float pedal = direction == 1 ? gas : brakeIn;
  float brakePedal = direction == 1 ? brakeIn : gas;

  int powered = 0;
  float wheelSpin = 0, radius = 0.35f;
  for (const Ref<WheelCollider>& ref : allWheelColliders)
    if (WheelCollider* w = ref.get(); w && w->canPower && w->isActiveAndEnabled()) {
      ++powered;
      radius = w->radius;
      wheelSpin += std::fabs(w->rpm());
    }
  if (powered > 0) wheelSpin /= static_cast<float>(powered);
  // The engine turns with the road: spinning wheels don't rev it into the limiter.
  float wheelRpm = std::fabs(forwardSpeed) / std::max(radius, 0.05f) * 9.5492966f;
  (void)wheelSpin;

  // The ratio list may have shrunk since the last step. An empty list gives -1 here, 0 on the next
  // check, and a ratio of 1 below.
  if (currentGear >= static_cast<int>(gearRatios.size()))
    currentGear = static_cast<int>(gearRatios.size()) - 1;
  if (currentGear < 0) currentGear = 0;
  float ratio =
      direction == 1 ? (gearRatios.empty() ? 1.0f : gearRatios[currentGear]) : reverseGearRatio;
  float idle = engineRunning ? minEngineRPM : 0.0f;
  // At 20 m/s on 0.35 m wheels the wheels turn at about 546 rpm; first gear gives 546 * 2.9 * 2.6,
  // about 4114 rpm.
  engineRPM = std::clamp(wheelRpm * ratio * finalDriveRatio, idle, maxEngineRPM);
  // Lets the engine rev when pulling away: with full pedal at a standstill it reads 2300 rpm
  // instead of 800, higher up the torque curve.
  if (engineRunning && pedal > 0 && engineRPM < minEngineRPM + 1500 * pedal)
    engineRPM = std::min(maxEngineRPM, minEngineRPM + 1500 * pedal);

  // Automatic gearbox.
  if (changingGear) {
    shiftTimer_ -= dt;
    if (shiftTimer_ <= 0) changingGear = false;
  } else if (direction == 1 && !gearRatios.empty()) {
    if (engineRPM > gearShiftUpRPM && currentGear < static_cast<int>(gearRatios.size()) - 1) {
      ++currentGear;
      changingGear = true;
      shiftTimer_ = gearShiftingDelay;
    } else if (currentGear > 0 &&
               wheelRpm * gearRatios[currentGear - 1] * finalDriveRatio < gearShiftUpRPM * 0.85f &&
               engineRPM < gearShiftDownRPM) {
      // The 0.85 margin keeps the lower gear from shifting straight back up. At 2900 rpm in third,
      // second would turn at 3900, below 6300 * 0.85 = 5355, so the shift goes ahead.
      --currentGear;
      changingGear = true;
      shiftTimer_ = gearShiftingDelay * 0.5f;
    }
  } else if (direction == -1) {
    // Reverse has its own ratio; the index waits at first gear for driving off forwards.
    currentGear = 0;
  }

  float engineTorque = 0;
  // Reverse is held to 40 km/h. The limit cuts drive torque only, so a car can still roll faster
  // downhill.
  bool limited = speed >= maxspeed || (direction == -1 && speed >= 40);
  // fuelInput works as a switch: above zero it does not scale the torque. A gear change cuts drive
  // until its timer ends.
  if (engineRunning && !changingGear && fuelInput > 0 && !limited)
    engineTorque = maxEngineTorque * TorqueCurve(engineRPM, peakTorqueRPM, maxEngineRPM) * pedal *
                   (1 - clutchInput);
  // At the torque peak in first gear 400 * 2.9 * 2.6 = 3016 N·m, or 754 for each of four powered
  // wheels. direction gives the sign.
  float wheelTorque =
      powered > 0 ? engineTorque * ratio * finalDriveRatio * static_cast<float>(direction) / powered
                  : 0;

  int braking = 0;
  for (const Ref<WheelCollider>& ref : allWheelColliders)
    if (WheelCollider* w = ref.get()) braking += w->canBrake && w->isActiveAndEnabled();
  float perWheelBrake = braking > 0 ? brakeTorque / static_cast<float>(braking) : 0;
  for (const Ref<WheelCollider>& ref : allWheelColliders) {
    WheelCollider* w = ref.get();
    if (!w) continue;
    // Both torques are written every step, zeros included, so nothing lingers from an earlier one.
    w->motorTorque = w->canPower ? wheelTorque : 0;
    float b = w->canBrake ? perWheelBrake * brakePedal : 0;
    // Unlike the foot brake, the handbrake torque is not shared out: each such wheel gets it in
    // full.
    if (w->canHandbrake) b += handbrakeTorque * hand;
    w->brakeTorque = b;
  }
  // The air holds the car back with the square of its speed.
  if (v.SqrLength() > 0) rb->AddForce(v * (-airDrag * v.Length()));
}

void VehicleController::Steering(float dt) {
  float target = canControl ? steerInput : 0.0f;
  // At a steerSpeed of 6, centre to full lock takes a sixth of a second.
  steerNow_ = mathf::MoveTowards(steerNow_, target, steerSpeed * dt);
  // The lock narrows linearly until 120 km/h and stays there; at 60 km/h it is halfway between the
  // two angles.
  float t = mathf::Clamp01(speed / 120.0f);
  float maxAngle = mathf::LerpUnclamped(maxSteerAngle, behaviour.highSpeedSteerAngle, t);
  for (const Ref<WheelCollider>& ref : allWheelColliders)
    if (WheelCollider* w = ref.get()) w->steerAngle = w->canSteer ? steerNow_ * maxAngle : 0;
}

void VehicleController::Helpers(float dt) {
  Rigidbody* rb = rigid_.get();
  float hand = canControl ? handbrakeInput : 1.0f;
  for (const Ref<WheelCollider>& ref : allWheelColliders) {
    WheelCollider* w = ref.get();
    if (!w) continue;
    // A wheel in neither front slot counts as rear, extra axles included.
    bool front = FrontLeftWheelCollider == w || FrontRightWheelCollider == w;
    float grip = front ? behaviour.frontSideGrip : behaviour.rearSideGrip;
    if (w->canHandbrake && hand > 0.1f)
      grip *= mathf::LerpUnclamped(1.0f, behaviour.handbrakeRearGrip, hand);
    w->sideGripFactor = grip;
  }
  // Steering helper: pulls the yaw rate towards where the front wheels point.
  if (behaviour.steerHelperAngular > 0 && isGrounded && speed > 5) {
    Vec3 w = rb->angularVelocity();
    Vec3 v = rb->velocity();
    float forwardSpeed = Vec3::Dot(v, transform()->forward());
    float steer = 0;
    if (WheelCollider* fl = FrontLeftWheelCollider.get()) steer = fl->steerAngle;
    float wheelbase = 2.6f;
    // Yaw rate of a car rolling without slip: at 10 m/s with 10 degrees of steer, 10 * 0.176 / 2.6
    // is about 0.68 rad/s. The signed speed turns it round in reverse.
    float wanted = forwardSpeed * std::tan(steer * kDeg2Rad) / wheelbase;
    Vec3 up = transform()->up();
    float now = Vec3::Dot(w, up);
    // At a 0.02 s step the last factor is 1; shorter steps correct less each time, and the cap
    // stops longer ones from overshooting. Only the spin about the car's up axis changes.
    float pull = (wanted - now) * behaviour.steerHelperAngular * std::min(1.0f, dt * 50);
    rb->SetAngularVelocity(w + up * pull);
  }
  // Drag grows from 0.05 with speed up to 100 km/h. With the helper at zero the body keeps the
  // drag it has.
  if (behaviour.angularDragHelper > 0)
    rb->SetAngularDrag(0.05f + behaviour.angularDragHelper * mathf::Clamp01(speed / 100));
}

void VehicleController::Nitro(float dt) {
  // Needs more than 5 units left, so the last few are never burnt: from 100 at 25 per second it
  // lasts about 3.8 seconds.
  usingNitro = canControl && boostInput >= 0.8f && throttleInput >= 0.8f && NoS > 5;
  if (!usingNitro) return;
  // Acceleration mode ignores mass, so heavy and light cars gain the same.
  rigid_->AddForce(transform()->forward() * nitroForce, ForceMode::Acceleration);
  NoS = std::max(0.0f, NoS - nitroBurnRate * dt);
}

void VehicleController::GroundCheck() {
  // One active wheel touching is enough.
  isGrounded = false;
  for (const Ref<WheelCollider>& ref : allWheelColliders)
    if (WheelCollider* w = ref.get(); w && w->isActiveAndEnabled() && w->isGrounded())
      isGrounded = true;
  if (isGrounded && hooks.afterGroundCheck) hooks.afterGroundCheck();
}

void VehicleController::OnUpdate() {
  if (hooks.checkReset) hooks.checkReset();
  // Wheel models follow their wheels.
  for (const Ref<WheelCollider>& ref : allWheelColliders)
    if (WheelCollider* w = ref.get(); GameObject* model = w ? w->wheelModel.get() : nullptr) {
      Vec3 p;
      Quat q;
      w->GetWorldPose(p, q);
      model->transform().SetPositionAndRotation(p, q);
    }
  // A rear wheel in the air adds zero slip but still counts in the average.
  float rear = 0;
  int n = 0;
  for (WheelCollider* w : {RearLeftWheelCollider.get(), RearRightWheelCollider.get()})
    if (w) {
      rear += w->isGrounded() ? w->hit().sidewaysSlip : 0.0f;
      ++n;
    }
  driftAngle = n ? rear / static_cast<float>(n) : 0;
  // The threshold drops with speed: 0.8 at a standstill, 0.525 at 50 km/h, 0.25 from 100 km/h on.
  driftingNow = std::fabs(driftAngle) > 0.8f - 0.55f * std::min(speed * 0.01f, 1.0f);
}

void VehicleController::OnCollisionEnter(const Collision& c) {
  // Runs before the filters, so the game also hears of contacts too light to damage.
  if (hooks.beforeContact) hooks.beforeContact(c);
  VehicleDamage* d = damage.get();
  // Impacts slower than 5 m/s, 18 km/h, do no damage.
  if (!d || !useDamage || c.contactCount() == 0 || c.relativeVelocity.Length() < 5) return;
  // damageFilter holds one bit per layer; the mask with 31 keeps the shift within its width.
  if (!((d->damageFilter >> (c.gameObject->layer & 31)) & 1)) return;
  d->OnCollision(c);
}

void VehicleController::OnCollisionStay(const Collision& c) {
  if (hooks.beforeContact) hooks.beforeContact(c);
}

}  // namespace dm
