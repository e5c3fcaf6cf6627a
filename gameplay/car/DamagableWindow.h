// A window: its own copy of the glass material, cracked and then broken through the glass's
// "_CrackedGlass" and "_BrokenGlass" switches, whole again on repair.
#pragma once

#include "gameplay/car/Damagable.h"
#include "platform/engine.h"

namespace dm {
class Material;
class MeshRenderer;
}  // namespace dm

class DamagableWindow : public Damagable {
 public:
  int materialIndex = 0;  // the renderer's glass slot
  dm::Ref<dm::MeshRenderer> renderer;
  dm::Ref<dm::Material> current;   // this window's own glass
  dm::Ref<dm::Material> original;  // the shared glass
  float strength = 50;
  float orgStrength = 50;  // taken from strength on creation
  int breakPoint = 25;
  bool broken = false;

  void OnCollision(float impulse) override;
  void Repair() override;

  bool IsCracked() const;

  void OnCreate() override;
};
