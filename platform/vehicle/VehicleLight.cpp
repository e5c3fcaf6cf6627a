// The car's lights: what each type shows of the car's state, and how it breaks.
#include "platform/vehicle/VehicleLight.h"

#include <algorithm>
#include <cmath>

#include "platform/vehicle/VehicleController.h"

namespace dm {

// Keeps a strength that hits wear down and a repair restores, and on each update turns the parent
// car's state into an intensity of 0 or 1. A broken light, or one without a car, stays at 0. Its
// emission records are still called then, after intensity is set, so they can read the new value.
void VehicleLight::OnCreate() {
  Initialize();
}

void VehicleLight::Initialize() {
  car_ = GetComponentInParent<VehicleController>();
}

void VehicleLight::OnCollision(float impulse) {
  // Hits after the break are ignored, so BrakeLights is not repeated before a repair.
  if (broken) return;
  // From 100, an impulse of 6 leaves 40 and the light still works; 6.5 leaves 35, which equals the
  // default breakPoint and breaks it.
  strength = std::max(strength - 10 * impulse, 0.0f);
  if (strength <= breakPoint) {
    broken = true;
    if (useEmissionTexture)
      for (auto& e : emission)
        if (e) e->BrakeLights();
  }
}

void VehicleLight::OnRepair() {
  broken = false;
  strength = orgStrength;
  if (useEmissionTexture)
    for (auto& e : emission)
      if (e) e->RepairLights();
}

void VehicleLight::OnUpdate() {
  VehicleController* c = car_.get();
  bool on = false;
  if (c && !broken) {
    // Only the indicators blink: the clock is read for them alone.
    auto blink = [] { return std::fmod(Engine::Get().time(), 1.0) < 0.5; };
    switch (lightType) {
      case LightType::HeadLight:
        on = c->lowBeamHeadLightsOn || c->highBeamHeadLightsOn;
        break;
      case LightType::HighBeamHeadLight:
        on = c->highBeamHeadLightsOn;
        break;
      case LightType::BrakeLight:
        on = c->brakeInput > 0.1f && c->direction == 1;
        break;
      case LightType::TailLight:
        on = c->lowBeamHeadLightsOn;
        break;
      case LightType::ReverseLight:
        on = c->direction == -1;
        break;
      case LightType::IndicatorLeft:
        // A value of 3 lights both sides, on for the first half of each second.
        on = (c->indicatorsOn == 1 || c->indicatorsOn == 3) && blink();
        break;
      case LightType::IndicatorRight:
        on = (c->indicatorsOn == 2 || c->indicatorsOn == 3) && blink();
        break;
    }
  }
  intensity = on ? 1.0f : 0.0f;
  if (useEmissionTexture)
    for (auto& e : emission)
      if (e) e->Emission(*this);
}

}  // namespace dm
