// How one lamp of a kit light glows: the record drives the glow colour of the lamp's material
// slot each frame, and the car-light shader's broken switch when the light breaks. A plain
// record held by its light (VehicleLight::emission), not a component.
#pragma once

#include <string>

#include "platform/engine.h"
#include "platform/vehicle.h"

namespace dm {
class Material;
class MeshRenderer;
}  // namespace dm

// The light types as the car-light shader knows them.
enum class CarLightType {
  HeadLight = 0,
  BrakeLight = 1,
  ReverseLight = 2,
  Indicator = 3,
  ParkLight = 4,
  HighBeamHeadLight = 5,
  External = 6
};

class CarLightEmission : public dm::LightEmission {
 public:
  dm::Ref<dm::MeshRenderer> lightRenderer;
  int materialIndex = 0;
  bool noTexture = false;     // the glow follows the light's colour
  bool applyAlpha = false;    // glow alpha = intensity × multiplier
  bool customCarLightShader = false;
  float multiplier = 1;
  int emissionColorID = -1;   // shader property id of the glow colour (-1: none)
  dm::Ref<dm::Material> _material;
  dm::Color targetColor{0, 0, 0, 0};
  bool initialized = false;
  // The integer property that shows the lamp broken ("_HeadLightBreak", "_BackLightBreak"), or
  // empty for lamps that never look broken.
  std::string brakeKeyword;

  // The kit light's type as the shader counts it.
  static CarLightType TypeOf(dm::VehicleLight::LightType kitType);

  void Init(int lightType);
  void Emission(const dm::VehicleLight& light, int lightType);
  void BrakeLights() override;
  void RepairLights() override;
  void ReplaceMaterial(dm::Material* newMaterial);
  // Every slot of the renderer that holds oldMaterial gets newMaterial, and this record drives
  // newMaterial; the renderer's slots are written back only when one changed.
  void Replace(dm::MeshRenderer* renderer, std::vector<dm::Ref<dm::Material>> materials,
               dm::Material* oldMaterial, dm::Material* newMaterial);

  // The kit light's per-frame step.
  void Emission(const dm::VehicleLight& light) override;
  // Times the glow colour was written to the material (it is written only when it changed).
  int colourWrites() const { return colourWrites_; }

 private:
  int colourWrites_ = 0;
};
