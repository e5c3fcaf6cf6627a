// Part of the vehicle kit (platform/vehicle.h says what the game may rely on).
#pragma once

#include <vector>

#include "platform/engine.h"
#include "platform/vehicle/VehicleAiController.h"
#include "platform/vehicle/VehicleCamera.h"
#include "platform/vehicle/VehicleController.h"

namespace dm {

class VehicleSceneManager final : public Component {
 public:
  // The scene's manager, or null when there is none (a new Engine starts with none).
  static VehicleSceneManager* Instance();
  // The scene's manager, made on first use.
  static VehicleSceneManager& Get();

  Ref<VehicleController> activePlayerVehicle;
  Ref<VehicleCamera> activePlayerCamera;
  // Every car of the scene: the player's first, then the others in spawn order.
  std::vector<VehicleController*> allVehicles() const;

  // Spawned and destroyed cars (the race and derby managers follow these). A new Engine starts
  // with no subscribers.
  static Event<VehicleController*>& OnVehicleSpawned();
  static Event<VehicleController*>& OnVehicleDestroyed();
  static Event<VehicleAiController*>& OnAIVehicleSpawned();
  static Event<VehicleAiController*>& OnAIVehicleDestroyed();

  // The kit's spawn: instantiates the template, checks it (a bad one is destroyed with one alert,
  // null back), and registers it.
  static VehicleController* SpawnVehicle(const Template& t, Vec3 pos, Quat rot,
                                         bool registerAsPlayer, bool isControllable,
                                         bool isEngineRunning);
  void RegisterPlayer(VehicleController* car, bool isControllable, bool isEngineRunning);
  void DeRegisterPlayer();
  // Applies VehicleSettings' preset of that index to the player's car; false for a bad index.
  bool SetBehavior(int index);

  void OnCreate() override;
  void OnDestroy() override;

  // Called by the controllers and AI drivers themselves.
  void Add(VehicleController* c);
  void Remove(VehicleController* c);

 private:
  std::vector<Ref<VehicleController>> vehicles_;
};

}  // namespace dm
