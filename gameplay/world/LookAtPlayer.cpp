/*
 * Turns the object towards the main camera each frame and, if it carries a panel, sets the panel's
 * alpha from the squared distance.
 */
#include "gameplay/world/LookAtPlayer.h"

#include <algorithm>

#include "platform/camera.h"

using namespace dm;

void LookAtPlayer::FindTarget() {
  if (Camera* main = Camera::main()) target = main->gameObject();
  if (auto* p = GetComponent<ui::Panel>()) {
    cg = p;
    isFader = true;
  }
}

void LookAtPlayer::OnStart() {
  FindTarget();
}

void LookAtPlayer::OnUpdate() {
  if (!target) FindTarget();
  GameObject* t = target.get();
  if (!t) return;
  transform()->LookAt(t->transform().position());
  if (!isFader) return;
  Vec3 delta = t->transform().position() - transform()->position();
  float mn = minFadeDistance * minFadeDistance, mx = maxFadeDistance * maxFadeDistance;
  // With limits 20 and 100, alpha is 1 up to 20, 400/1600 = 0.25 at 40, and 0.04 from 100 on.
  d = std::clamp(Vec3::Dot(delta, delta), mn, mx);
  if (ui::Panel* p = cg.get()) p->alpha = mn / d;
}
