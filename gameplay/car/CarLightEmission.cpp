/*
 * Turns a light's intensity and colour into a glow colour on one material slot of its renderer.
 * The first Emission call only runs Init, which picks the shader keyword, the colour property and
 * the material to drive for the lamp's type; later calls write the colour when it has changed.
 * BrakeLights and RepairLights flip the broken switch on that same material, and the Replace
 * methods swap the material while keeping this record pointed at the new one.
 */
#include "gameplay/car/CarLightEmission.h"

#include "platform/render.h"

using namespace dm;

namespace {
const char* const kNoRenderer =
    "No renderer selected for emission! Selected a renderer for this light, or disable emission.";
}

CarLightType CarLightEmission::TypeOf(VehicleLight::LightType kitType) {
  switch (kitType) {
    case VehicleLight::LightType::HeadLight:
      return CarLightType::HeadLight;
    case VehicleLight::LightType::BrakeLight:
      return CarLightType::BrakeLight;
    case VehicleLight::LightType::ReverseLight:
      return CarLightType::ReverseLight;
    case VehicleLight::LightType::IndicatorLeft:
    case VehicleLight::LightType::IndicatorRight:
      return CarLightType::Indicator;
    case VehicleLight::LightType::TailLight:
      return CarLightType::ParkLight;
    case VehicleLight::LightType::HighBeamHeadLight:
      return CarLightType::HighBeamHeadLight;
  }
  return CarLightType::External;
}

void CarLightEmission::Init(int lightType) {
  MeshRenderer* r = lightRenderer.get();
  if (!r) {
    Log::Error(kNoRenderer);
    return;
  }
  std::string keyword, colour;
  brakeKeyword.clear();
  if (customCarLightShader) {
    switch (static_cast<CarLightType>(lightType)) {
      case CarLightType::HeadLight:
        keyword = "_HeadLight", colour = "_HeadEmissionColor", brakeKeyword = "_HeadLightBreak";
        break;
      case CarLightType::BrakeLight:
        keyword = "_BrakeLight", colour = "_BrakeEmissionColor", brakeKeyword = "_BackLightBreak";
        break;
      case CarLightType::ReverseLight:
        keyword = "_Reverse", colour = "_ReverseEmissionColor";
        break;
      case CarLightType::Indicator:
        keyword = "_Indicator", colour = "_IndicatorEmissionColor";
        break;
      // ParkLight, HighBeamHeadLight and External end here: with no colour name the property id
      // becomes -1, so under this shader Emission never writes a glow for them.
      default:
        break;
    }
    // A lamp whose car has no own copy of the light material drives the one its slot shows.
    if (!_material) _material = r->sharedMaterial(materialIndex);
  } else {
    _material = r->material(materialIndex);
    keyword = "_EMISSION";
    colour = "_EmissionColor";
  }
  Material* m = _material.get();
  emissionColorID = colour.empty() ? -1 : Material::PropertyToID(colour);
  if (m && !keyword.empty()) m->EnableKeyword(keyword);
  if (!m || emissionColorID < 0 || !m->HasProperty(emissionColorID))
    Log::Warning("Material has no emission color id!");
  // Needs _material and brakeKeyword, both set above; it clears the broken switch so the lamp
  // starts whole.
  RepairLights();
  initialized = true;
}

void CarLightEmission::Emission(const VehicleLight& light) {
  Emission(light, static_cast<int>(TypeOf(light.lightType)));
}

void CarLightEmission::Emission(const VehicleLight& light, int lightType) {
  // Without a renderer Init leaves initialized false, so each call tries again until one is
  // assigned.
  if (!initialized) {
    Init(lightType);
    return;
  }
  float k = light.intensity * multiplier;
  // Intensity 0.5 with multiplier 2 gives k = 1. A light colour of (1, 0.5, 0, 1) is then used as
  // it is with noTexture, and replaced by plain white (1, 1, 1, 1) without it.
  Color target = noTexture ? Color{light.color.r * k, light.color.g * k, light.color.b * k,
                                   light.color.a * k}
                           : Color{k, k, k, k};
  if (applyAlpha) target.a = k;
  targetColor = target;
  Material* m = _material.get();
  if (!m || emissionColorID < 0 || !m->HasProperty(emissionColorID)) return;
  Color now = m->GetColor(emissionColorID);
  float dr = now.r - target.r, dg = now.g - target.g, db = now.b - target.b, da = now.a - target.a;
  // This is the squared distance, so a change under about 0.00001 counts as none and spares the
  // write.
  if (dr * dr + dg * dg + db * db + da * da < 1e-10f) return;
  m->SetColor(emissionColorID, target);
  ++colourWrites_;
}

void CarLightEmission::BrakeLights() {
  if (!customCarLightShader || brakeKeyword.empty()) return;
  if (Material* m = _material.get()) m->SetInt(brakeKeyword, 1);
}

void CarLightEmission::RepairLights() {
  if (!customCarLightShader || brakeKeyword.empty()) return;
  if (Material* m = _material.get()) m->SetInt(brakeKeyword, 0);
}

void CarLightEmission::ReplaceMaterial(Material* newMaterial) {
  MeshRenderer* r = lightRenderer.get();
  if (!r) {
    Log::Error(kNoRenderer);
    return;
  }
  Replace(r, r->sharedMaterials(), r->sharedMaterial(materialIndex), newMaterial);
}

void CarLightEmission::Replace(MeshRenderer* renderer, std::vector<Ref<Material>> materials,
                               Material* oldMaterial, Material* newMaterial) {
  bool changed = false;
  for (Ref<Material>& slot : materials)
    if (oldMaterial && slot.get() == oldMaterial && oldMaterial != newMaterial) {
      slot = newMaterial;
      changed = true;
    }
  // Set even when no slot matched, so later glow and broken-switch writes go to the new material.
  // emissionColorID and brakeKeyword stay as Init chose them.
  _material = newMaterial;
  if (changed && renderer) renderer->SetSharedMaterials(std::move(materials));
}
