/*
 * Each IK pass pulls both hands and both feet towards their points at weight 0.8; the hands take
 * the point's rotation too, while the feet are given a position only.
 */
#include "gameplay/car/IKDriver.h"

using namespace dm;

void IKDriver::OnAnimatorIK(int) {
  Animator* anim = animator.get();
  if (!anim) return;
  struct Limb {
    AvatarIKGoal goal;
    GameObject* point;
    bool rotation;
  };
  const Limb limbs[] = {{AvatarIKGoal::RightHand, rightHandIKPostion.get(), true},
                        {AvatarIKGoal::LeftHand, leftHandIKPosition.get(), true},
                        {AvatarIKGoal::RightFoot, RightFootIKPostion.get(), false},
                        {AvatarIKGoal::LeftFoot, LeftFootIKPostion.get(), false}};
  for (const Limb& l : limbs) {
    anim->SetIKPositionWeight(l.goal, 0.8f);
    if (l.rotation) anim->SetIKRotationWeight(l.goal, 0.8f);
    // Without a point the goal's position and rotation are left as they are.
    if (!l.point) continue;
    anim->SetIKPosition(l.goal, l.point->transform().position());
    if (l.rotation) anim->SetIKRotation(l.goal, l.point->transform().rotation());
  }
}
