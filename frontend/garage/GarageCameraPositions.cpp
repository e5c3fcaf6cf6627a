/*
 * Records the rotations that the hood and front wheels have at start when the car stands in a
 * garage, and looks up the car's exhausts when first asked for.
 */
#include "frontend/garage/GarageCameraPositions.h"

#include "frontend/garage/GarageManager.h"

using namespace dm;

VehicleController* GarageCameraPositions::OwnCar() const {
  return GetComponentInParent<VehicleController>();
}

void GarageCameraPositions::OnStart() {
  if (!GarageManager::Instance) return;
  if (GameObject* h = hood.get()) defaultHoodRotation = h->transform().rotation();
  VehicleController* car = OwnCar();
  if (!car) return;
  const std::array<WheelCollider*, 2> front = {car->FrontLeftWheelCollider.get(),
                                               car->FrontRightWheelCollider.get()};
  for (size_t k = 0; k < front.size(); ++k) {
    // A missing collider leaves its slot null and its default rotation unset, while the other
    // wheel is still recorded.
    wheels[k] = front[k] ? front[k]->gameObject() : nullptr;
    if (front[k]) defaultWheelsRotations[k] = front[k]->transform()->rotation();
  }
}

const std::vector<Ref<VehicleExhaust>>& GarageCameraPositions::GetExhausts() {
  // An empty list is not remembered as a result, so a car without exhausts is searched at each
  // call.
  if (exhausts.empty())
    if (VehicleController* car = OwnCar())
      for (VehicleExhaust* e : car->GetComponentsInChildren<VehicleExhaust>(true))
        exhausts.emplace_back(e);
  return exhausts;
}
