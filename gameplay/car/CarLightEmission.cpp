#include "gameplay/car/CarLightEmission.h"

CarLightType CarLightEmission::TypeOf(dm::VehicleLight::LightType) {
  return CarLightType::External;
}
void CarLightEmission::Init(int) {}
void CarLightEmission::Emission(const dm::VehicleLight&, int) {}
void CarLightEmission::Emission(const dm::VehicleLight&) {}
void CarLightEmission::BrakeLights() {}
void CarLightEmission::RepairLights() {}
void CarLightEmission::ReplaceMaterial(dm::Material*) {}
void CarLightEmission::Replace(dm::MeshRenderer*, std::vector<dm::Ref<dm::Material>>, dm::Material*,
                               dm::Material*) {}
