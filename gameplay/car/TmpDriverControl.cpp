/*
 * The look-back flags are copied to the animator every frame, while hit and shift fire once and
 * are cleared.
 */
#include "gameplay/car/TmpDriverControl.h"

void TmpDriverControl::OnUpdate() {
  dm::Animator* anim = animator.get();
  if (!anim) return;
  anim->SetBool("BackLeft", backLeft);
  anim->SetBool("BackRight", backRight);
  if (hit) {
    anim->SetTrigger("Hit");
    hit = false;
  }
  if (shift) {
    anim->SetTrigger("Shift");
    shift = false;
  }
}
