// Customisation: wheels, cambers and suspension distances.
#include "platform/vehicle/VehicleCustomization.h"

#include <cmath>
#include <functional>

#include "platform/vehicle/VehicleController.h"
#include "platform/vehicle/VehicleSettings.h"

namespace dm {

namespace VehicleCustomization {

// Changes a car's wheel models, cambers and suspension distances by writing to its wheel
// colliders. ChangeWheels goes through every wheel, while the setters check their value and then
// reach one axle through the controller's four named slots. The controller must have collected its
// wheels first, since an empty slot is passed over without a message.
bool ChangeWheels(VehicleController* car, int index) {
  auto& wheels = VehicleSettings::Instance().wheels;
  if (!car || index < 0 || index >= static_cast<int>(wheels.size())) {
    Log::Error("vehicle: no wheel set " + std::to_string(index));
    return false;
  }
  // Loaded before any old model is destroyed, so a failed load leaves the car with the wheels it
  // had.
  TemplateRef t = Engine::Get().LoadTemplate(wheels[index]);
  if (!t) return false;
  for (const Ref<WheelCollider>& ref : car->allWheelColliders) {
    WheelCollider* w = ref.get();
    if (!w) continue;
    if (GameObject* old = w->wheelModel.get()) Engine::Get().Destroy(old);
    // Only the model is replaced; the collider keeps its radius and settings.
    GameObject* model = Engine::Get().Instantiate(*t, w->transform()->root());
    w->wheelModel = model;
    Vec3 p;
    Quat q;
    // Posed at once, without waiting for the controller's next OnUpdate to line it up.
    w->GetWorldPose(p, q);
    if (model) model->transform().SetPositionAndRotation(p, q);
  }
  return true;
}

namespace {
// Wheels outside the named pair, as on a third axle, are not reached.
void ForAxle(VehicleController* car, bool front, const std::function<void(WheelCollider*)>& f) {
  if (!car) return;
  WheelCollider* pair[2] = {
      (front ? car->FrontLeftWheelCollider : car->RearLeftWheelCollider).get(),
      (front ? car->FrontRightWheelCollider : car->RearRightWheelCollider).get()};
  for (WheelCollider* w : pair)
    if (w) f(w);
}
// Both limits are allowed. A refused value is logged and the car keeps its old setting; nothing is
// clamped.
bool Good(float v, float lo, float hi, const char* what) {
  if (std::isfinite(v) && v >= lo && v <= hi) return true;
  Log::Error(std::string("vehicle: refused ") + what + " " + std::to_string(v));
  return false;
}
}  // namespace

void SetFrontCambers(VehicleController* car, float degrees) {
  if (Good(degrees, -45, 45, "camber"))
    ForAxle(car, true, [&](WheelCollider* w) { w->camber = degrees; });
}
void SetRearCambers(VehicleController* car, float degrees) {
  if (Good(degrees, -45, 45, "camber"))
    ForAxle(car, false, [&](WheelCollider* w) { w->camber = degrees; });
}
void SetFrontSuspensionsDistances(VehicleController* car, float distance) {
  // The lower limit keeps the suspension travel above zero.
  if (Good(distance, 0.01f, 2, "suspension distance"))
    ForAxle(car, true, [&](WheelCollider* w) { w->suspensionDistance = distance; });
}
void SetRearSuspensionsDistances(VehicleController* car, float distance) {
  if (Good(distance, 0.01f, 2, "suspension distance"))
    ForAxle(car, false, [&](WheelCollider* w) { w->suspensionDistance = distance; });
}

}  // namespace VehicleCustomization

}  // namespace dm
