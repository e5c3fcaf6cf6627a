// The exhaust's nitro flame.
#include "platform/vehicle/VehicleExhaust.h"

#include "platform/vehicle/VehicleController.h"
#include "platform/vehicle/VehicleSettings.h"

namespace dm {

// Finds the car once on creation, then each frame moves flameIntensity towards 1 or 0 at 8 per
// second, so a full fade takes 0.125 s.
void VehicleExhaust::OnCreate() {
  car_ = GetComponentInParent<VehicleController>();
}

void VehicleExhaust::OnUpdate() {
  VehicleController* c = car_.get();
  flameOn = c && c->usingNitro && !VehicleSettings::Instance().dontUseAnyParticleEffects;
  flameIntensity =
      mathf::MoveTowards(flameIntensity, flameOn ? 1.0f : 0.0f, Engine::Get().deltaTime() * 8);
}

}  // namespace dm
