// Gives the car its own copy of the car-light material, so that one car's broken lamps never
// show on another car: every lamp of the car drives that one copy.
#pragma once

#include "platform/engine.h"

namespace dm {
class Material;
}  // namespace dm

class FixCarLightsMaterial : public dm::Component {
 public:
  dm::Ref<dm::Material> CarLightMaterial;  // the templates' shared car-light material
  // The car's own copy (empty until made).
  dm::Ref<dm::Material> carCopy;

  void OnCreate() override;
};
