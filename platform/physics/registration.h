// Inside the physics kind: how the components join and leave the current world, and tell it of
// changes. The world files define these next to the work they start.
#pragma once

#include "platform/physics.h"

namespace dm::physics_detail {

// bodies.cpp
void AddBody(Rigidbody* rb);
void RemoveBody(Rigidbody* rb);
void BodyPropsChanged(Rigidbody* rb, bool rebuild);
// colliders.cpp
void AddCollider(Collider* c);
void RemoveCollider(Collider* c);
void ColliderChanged(Collider* c, bool resolve);
Bounds ColliderBounds(const Collider* c);
// joints.cpp
void AddJoint(Joint* j);
void RemoveJoint(Joint* j);

}  // namespace dm::physics_detail
