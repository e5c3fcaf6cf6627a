#include "gameplay/car/DriverCharacter.h"

using namespace dm;

VehicleController* DriverCharacter::CarController() {
  return car_.get();
}
bool DriverCharacter::Reversing(bool wasReversing, float) {
  return wasReversing;
}
DriverCharacter::Hands DriverCharacter::ChooseHands(bool, float, float) {
  return {};
}
void DriverCharacter::StopAnimator(float) {}
void DriverCharacter::StopRig() {}
void DriverCharacter::MoveRightHand(int) {}
void DriverCharacter::MoveLeftHand(int) {}
void DriverCharacter::OnStart() {}
void DriverCharacter::OnUpdate() {}
void DriverCharacter::OnCollisionEnter(const Collision&) {}
