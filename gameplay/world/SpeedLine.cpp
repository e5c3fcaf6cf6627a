#include "gameplay/world/SpeedLine.h"

#include "gameplay/car/CarHealth.h"

using namespace dm;

dm::Event<> SpeedLine::OnSpeedLineTouched;

namespace {
void ForgetListeners() {
  SpeedLine::OnSpeedLineTouched.Clear();
}
// A new engine starts with nobody listening to the last run's strips.
[[maybe_unused]] const bool kResetRegistered = (dm::RegisterEngineReset(&ForgetListeners), true);
}  // namespace

void SpeedLine::OnFixedStep() {
  // Runs before the world steps; the strip's triggers of this step come after it.
  pushed_.clear();
}

void SpeedLine::Push(Collider* other) {
  Rigidbody* rb = other ? other->attachedRigidbody() : nullptr;
  VehicleController* car = rb ? rb->GetComponent<VehicleController>() : nullptr;
  if (!car) return;
  for (const Ref<VehicleController>& p : pushed_)
    if (p.get() == car) return;
  pushed_.emplace_back(car);
  Vec3 axis = transform()->rotation() * Vec3(0, 0, 1);
  if (axis.Length() >= 0.00001f)
    rb->AddForce(axis.Normalized() * (force * rb->mass()), ForceMode::VelocityChange);
  if (!playerTouched && CarHealth::IsPlayerCar(car)) {
    playerTouched = true;
    OnSpeedLineTouched.Invoke();
  }
}
