#include "gameplay/car/FixCarLightsMaterial.h"

#include "gameplay/car/CarLightEmission.h"
#include "platform/render.h"
#include "platform/vehicle.h"

using namespace dm;

void FixCarLightsMaterial::OnCreate() {
  Material* shared = CarLightMaterial.get();
  if (!shared) return;
  // One copy per car, which every lamp of the car then drives. It sits on an object of its own
  // so it colours nothing but the lamps that hold it.
  Material* copy = shared->Copy(CreateObject("CarLightMaterial", transform()));
  carCopy = copy;
  auto* car = GetComponent<VehicleController>();
  std::vector<Ref<VehicleLight>> lights;
  if (car && !car->lights.empty()) {
    lights = car->lights;
  } else {
    for (VehicleLight* l : GetComponentsInChildren<VehicleLight>(true)) lights.push_back(l);
  }
  for (const Ref<VehicleLight>& ref : lights) {
    VehicleLight* light = ref.get();
    if (!light || !light->useEmissionTexture || light->emission.empty()) continue;
    for (auto& record : light->emission)
      if (auto* e = dynamic_cast<CarLightEmission*>(record.get())) e->ReplaceMaterial(copy);
    light->Initialize();
  }
}
