/*
 * Wears a window down hit by hit and shows it through two switches on its glass material: cracked
 * at breakPoint, broken at zero, after which hits are ignored until Repair. OnCreate gives the
 * renderer its own copy of the glass first and then calls Repair, so the switches start cleared on
 * that copy.
 */
#include "gameplay/car/DamagableWindow.h"

#include <algorithm>

#include "platform/render.h"

using namespace dm;

void DamagableWindow::OnCreate() {
  orgStrength = strength;
  if (!renderer) renderer = GetComponent<MeshRenderer>();
  if (MeshRenderer* r = renderer.get()) {
    original = r->sharedMaterial(materialIndex);
    if (Material* shared = original.get()) {
      // This window's own glass: a crack here never shows on another window.
      current = shared->Copy(gameObject());
      std::vector<Ref<Material>> slots = r->sharedMaterials();
      bool changed = false;
      for (Ref<Material>& slot : slots)
        if (slot.get() == shared) slot = current, changed = true;
      if (changed) r->SetSharedMaterials(std::move(slots));
    }
  }
  Repair();
}

void DamagableWindow::OnCollision(float impulse) {
  if (broken) return;
  // An impulse of 4 costs 20 strength. One hard hit can pass both limits at once, and then cracked
  // and broken are both set.
  strength = std::max(strength - 5 * impulse, 0.0f);
  Material* glass = current.get();
  if (strength <= static_cast<float>(breakPoint) && glass) glass->SetInt("_CrackedGlass", 1);
  if (strength <= 0) {
    broken = true;
    if (glass) glass->SetInt("_BrokenGlass", 1);
  }
}

void DamagableWindow::Repair() {
  strength = orgStrength;
  // A window without glass of its own has nothing to show whole again.
  if (Material* glass = current.get()) {
    glass->SetInt("_CrackedGlass", 0);
    glass->SetInt("_BrokenGlass", 0);
  }
  broken = false;
}

bool DamagableWindow::IsCracked() const {
  Material* glass = current.get();
  return glass && glass->GetInt("_CrackedGlass") == 1;
}
