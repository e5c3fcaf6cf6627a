/*
 * Makes the body kinematic and turns it a little each fixed step.
 */
#include "gameplay/world/RotateRigidbody.h"

using namespace dm;

void RotateRigidbody::OnCreate() {
  rb = GetComponent<Rigidbody>();
  if (!rb) rb = gameObject()->AddComponent<Rigidbody>();
  rb->SetUseGravity(false);
  rb->SetKinematic(true);
}

void RotateRigidbody::OnFixedStep() {
  Rigidbody* body = rb.get();
  if (!body) return;
  // At 90 degrees per second and a 0.02 s step, this turns 1.8 degrees.
  body->MoveRotation(body->rotation() * Quat::Euler(m_EulerAngleVelocity * Time::fixedDeltaTime()));
}
