// The scene's vehicle list, its spawn and destroy events, spawning and the player's car.
#include "platform/vehicle/VehicleSceneManager.h"

#include "platform/vehicle/VehicleCamera.h"
#include "platform/vehicle/VehicleSettings.h"

namespace dm {

namespace {

// The scene's manager and the kit's events belong to one engine's run: a new engine starts with
// no manager and no subscribers (a handler of an earlier run may point at what is gone).
struct SceneState {
  // Held weakly, so readers have to expect null once the manager is gone.
  Ref<VehicleSceneManager> manager;
  Event<VehicleController*> vehicleSpawned, vehicleDestroyed;
  Event<VehicleAiController*> aiVehicleSpawned, aiVehicleDestroyed;
};

void ResetSceneState();

SceneState& State() {
  static SceneState s;
  // The comma expression gives the static a value to hold, so the reset is registered on the first
  // call and not again.
  static const bool registered = (RegisterEngineReset(&ResetSceneState), true);
  (void)registered;
  return s;
}

void ResetSceneState() {
  State() = SceneState();
}

}  // namespace

VehicleSceneManager* VehicleSceneManager::Instance() {
  return State().manager.get();
}

VehicleSceneManager& VehicleSceneManager::Get() {
  Ref<VehicleSceneManager>& manager = State().manager;
  // A manager that is being destroyed can still be reached through its Ref, so it is replaced here
  // instead of handed out.
  if (VehicleSceneManager* m = manager.get(); m && !m->IsDestroying()) return *m;
  GameObject* go = Engine::Get().CreateObject("VehicleSceneManager");
  auto* m = go->AddComponent<VehicleSceneManager>();
  // Inside a template's build OnCreate waits for the batch: take the post now, so the next car
  // of the same build finds this manager.
  manager = m;
  return *m;
}

void VehicleSceneManager::OnCreate() {
  Ref<VehicleSceneManager>& manager = State().manager;
  // A live manager keeps the post when a second one is created beside it.
  if (!manager || manager->IsDestroying()) manager = this;
}

void VehicleSceneManager::OnDestroy() {
  // A manager that Get() has already replaced must not clear its successor's post, hence the
  // comparison with this.
  if (State().manager.get() == this) State().manager.reset();
}

Event<VehicleController*>& VehicleSceneManager::OnVehicleSpawned() {
  return State().vehicleSpawned;
}
Event<VehicleController*>& VehicleSceneManager::OnVehicleDestroyed() {
  return State().vehicleDestroyed;
}
Event<VehicleAiController*>& VehicleSceneManager::OnAIVehicleSpawned() {
  return State().aiVehicleSpawned;
}
Event<VehicleAiController*>& VehicleSceneManager::OnAIVehicleDestroyed() {
  return State().aiVehicleDestroyed;
}

void VehicleSceneManager::Add(VehicleController* c) {
  // RegisterPlayer adds a car that may have added itself already; without this check it would be
  // listed twice.
  for (auto& v : vehicles_)
    if (v.get() == c) return;
  std::erase_if(vehicles_, [](const Ref<VehicleController>& r) { return !r; });
  vehicles_.push_back(c);
}

void VehicleSceneManager::Remove(VehicleController* c) {
  std::erase_if(vehicles_, [c](const Ref<VehicleController>& r) { return !r || r.get() == c; });
}

std::vector<VehicleController*> VehicleSceneManager::allVehicles() const {
  std::vector<VehicleController*> out;
  // The player's car comes from activePlayerVehicle, not from the list, so it leads even when it
  // was spawned last. The c != player test below keeps it from appearing twice, and cars being
  // destroyed are left out.
  VehicleController* player = activePlayerVehicle.get();
  if (player && !player->IsDestroying()) out.push_back(player);
  for (auto& v : vehicles_)
    if (VehicleController* c = v.get(); c && c != player && !c->IsDestroying()) out.push_back(c);
  return out;
}

VehicleController* VehicleSceneManager::SpawnVehicle(const Template& t, Vec3 pos, Quat rot,
                                                     bool registerAsPlayer, bool isControllable,
                                                     bool isEngineRunning) {
  // Tested before anything is instantiated, so a refused pose leaves no object to clean up.
  if (!pos.IsFinite() || !rot.IsFinite()) {
    Log::Alert("vehicle: spawn of \"" + t.path() + "\" at a pose that is not a number refused");
    return nullptr;
  }
  GameObject* go = Engine::Get().Instantiate(t, pos, rot);
  if (!go) return nullptr;
  // CheckVehicle gives the reason for a refusal, empty when there is none. The object has to pass
  // before its controller is used below.
  if (std::string why = CheckVehicle(go); !why.empty()) {
    Log::Alert("vehicle: template \"" + t.path() + "\" refused: " + why);
    Engine::Get().Destroy(go);
    return nullptr;
  }
  auto* car = go->GetComponent<VehicleController>();
  car->canControl = isControllable;
  car->engineRunning = isEngineRunning;
  // Other cars are not listed here: controllers call Add themselves.
  if (registerAsPlayer) Get().RegisterPlayer(car, isControllable, isEngineRunning);
  return car;
}

void VehicleSceneManager::RegisterPlayer(VehicleController* car, bool isControllable,
                                         bool isEngineRunning) {
  // Assigned before the null test, so a null car clears the player but leaves the camera's target
  // and the preset as they were.
  activePlayerVehicle = car;
  if (!car) return;
  car->canControl = isControllable;
  car->engineRunning = isEngineRunning;
  car->externalController = false;
  Add(car);
  if (VehicleCamera* cam = activePlayerCamera.get()) cam->SetTarget(car);
  // Has to follow the assignment of activePlayerVehicle, since SetBehavior applies the preset to
  // that car. With the default index 0 the car gets the first preset, Racing.
  SetBehavior(VehicleSettings::Instance().behaviorSelectedIndex);
}

void VehicleSceneManager::DeRegisterPlayer() {
  // The car itself is untouched: it stays in vehicles_ and keeps its control and engine flags.
  if (VehicleCamera* cam = activePlayerCamera.get()) cam->RemoveTarget();
  activePlayerVehicle.reset();
}

bool VehicleSceneManager::SetBehavior(int index) {
  auto& s = VehicleSettings::Instance();
  // With the three default presets 0 to 2 pass; -1 or 3 is logged and changes nothing.
  if (index < 0 || index >= static_cast<int>(s.behaviorTypes.size())) {
    Log::Error("vehicle: no behaviour preset " + std::to_string(index));
    return false;
  }
  // Stored even when there is no player car, so the next RegisterPlayer applies this choice.
  s.behaviorSelectedIndex = index;
  if (VehicleController* car = activePlayerVehicle.get())
    car->ApplyBehaviour(s.behaviorTypes[index]);
  return true;
}

}  // namespace dm
