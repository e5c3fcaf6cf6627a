// The ready toggle of an online race, shown until the countdown starts: its state goes into the
// own car's ready flag, which the car streams to every other client.
#pragma once

#include "platform/engine.h"
#include "platform/ui.h"

class NetworkCarSync;

class ButtonReadyOnlineRace : public dm::Component {
 public:
  static constexpr dm::Color kReadyColor{0, 1, 0, 1};
  static constexpr dm::Color kNotReadyColor{1, 1, 1, 1};

  bool isReady = false;
  dm::Ref<dm::ui::Sprite> mySprite;

  // Handler of the button.
  void ToggleReady();

  void OnStart() override;
  void OnUpdate() override;

 private:
  // The local player's own networked car's sync; null while the player has no car.
  static NetworkCarSync* OwnCar();
};
