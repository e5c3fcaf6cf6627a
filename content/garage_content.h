// The garage: the showroom in the world (the car's anchor, its floor, the orbit rig and the
// camera) and the garage page of the menu with its upgrade and customisation windows.
#pragma once

#include "content/car_sheet.h"

namespace dm {
class GameObject;
class Engine;
}  // namespace dm

class GarageManager;
class CustomButton;

namespace content {

struct GarageScreen {
  GarageManager* garage = nullptr;
  dm::GameObject* garageGui = nullptr;  // the page other screens open; hidden at the start
  CustomButton* btnDriveToSelect = nullptr;
  CustomButton* btnDriveToGame = nullptr;
  CustomButton* btnBackToMain = nullptr;
  CustomButton* btnBackToPrev = nullptr;
};

// Builds the showroom and, under the screen root `ui`, the garage page (named "Garage").
GarageScreen BuildGarage(dm::GameObject* ui);

// A car template's showroom viewpoints and preview parts, placed from its sheet.
void AddGarageCameraPositions(dm::GameObject* car, const CarSheet& sheet);

// The rim choices of the customisation (templates "Rims/Rim_" + n and the vehicle kit's list).
void RegisterGarageContent(dm::Engine& engine);

}  // namespace content
