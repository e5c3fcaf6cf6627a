// The garage screen. Only what the shared tiles and the menu's navigation already call is
// here; the screen itself is built with the garage.
#pragma once

#include <functional>

#include "platform/engine.h"

class CustomButton;

class GarageManager : public dm::Component {
 public:
  // The scene's garage, when it has one.
  static dm::Ref<GarageManager> Instance;
  // The garage's screen, and its back and drive buttons: back to the main page and on to the
  // mode selection when the player came from the main page; back to the previous screen and
  // on to the match when the player is on the way to one.
  dm::Ref<dm::GameObject> garageGui;
  dm::Ref<CustomButton> btnBackToMain;
  dm::Ref<CustomButton> btnDriveToSelect;
  dm::Ref<CustomButton> btnBackToPrev;
  dm::Ref<CustomButton> btnDriveToGame;

  void OnCreate() override;
  // Refreshes the buy buttons for the car on show.
  void UpdateBtns() {}
  // Refreshes the tiles' locks.
  void UpdateLockItems() {}
  // The drive button now does this, and only this.
  void SendListenerToDriveToGame(std::function<void()> action);
};
