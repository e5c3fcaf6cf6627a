// The 32 layers and their names.
#include <array>
#include <string>

#include "platform/physics.h"

namespace dm {

namespace {

// Slots not set here, 3 and 6 to 31, stay empty strings, which mark a layer without a name.
std::array<std::string, 32> BuiltInNames() {
  std::array<std::string, 32> n;
  n[0] = "Default";
  n[1] = "TransparentFX";
  n[2] = "Ignore Raycast";
  n[4] = "Water";
  n[5] = "UI";
  return n;
}

void ResetLayerNames();

// The names belong to one engine's run: a new engine starts with the built-in ones only.
std::array<std::string, 32>& LayerNames() {
  static std::array<std::string, 32> names = BuiltInNames();
  // The comma expression registers the reset once, on the first use of the names; the static
  // exists only to run it.
  static const bool registered = (RegisterEngineReset(&ResetLayerNames), true);
  (void)registered;
  return names;
}

void ResetLayerNames() {
  LayerNames() = BuiltInNames();
}

}  // namespace

namespace LayerMask {
// Matches the exact name, case included. Unnamed slots are skipped, so an empty name gives -1, not
// layer 3.
int NameToLayer(std::string_view name) {
  auto& n = LayerNames();
  for (int i = 0; i < kLayerCount; ++i)
    if (!n[i].empty() && n[i] == name) return i;
  return -1;
}
std::string LayerToName(int layer) {
  if (layer < 0 || layer >= kLayerCount) return {};
  return LayerNames()[layer];
}
bool SetLayerName(int layer, const std::string& name) {
  if (layer < 0 || layer >= kLayerCount) {
    Log::Error("physics: no layer " + std::to_string(layer) + " for \"" + name + "\"");
    return false;
  }
  int other = NameToLayer(name);
  // Keeps names unique, so a lookup has one answer. An empty name clears a layer, and setting a
  // layer's own name again succeeds.
  if (!name.empty() && other >= 0 && other != layer) {
    Log::Error("physics: layer name \"" + name + "\" is already layer " + std::to_string(other));
    return false;
  }
  LayerNames()[layer] = name;
  return true;
}
// Unknown names add no bit: "Default" and "Water" give 1 | 16 = 17.
int GetMask(std::initializer_list<std::string_view> names) {
  int mask = 0;
  for (auto n : names)
    if (int l = NameToLayer(n); l >= 0) mask |= 1 << l;
  return mask;
}
}  // namespace LayerMask

}  // namespace dm
