/*
 * Creates, replaces, moves and hides the cars of a match, and places the driver figure beside the
 * player's car at the end. The player's car is known through the vehicle manager, while bots and
 * the current spawn point are shared static state that respawns and resets read. A new car is
 * placed first, then equipped with its match components, and a player's car is also registered.
 * Replacing a player's car means deregistering the old one before the next is made.
 */
#include "gameplay/modes/CarSpawner.h"

#include "gameplay/car/CarHealth.h"
#include "gameplay/car/VehicleControllerMembers.h"
#include "gameplay/modes/VehicleAiMembers.h"
#include "gameplay/scoring/ScoreCounter.h"
#include "platform/network.h"
#include "platform/ui.h"
#include "state/GameConstants.h"
#include "state/GameData.h"
#include "state/RoomState.h"
#include "state/SessionData.h"

using namespace dm;

// Kept in spawn order, which GetLastBot relies on. The references don't keep a bot alive, so an
// entry can read as null.
std::vector<Ref<VehicleAiController>> CarSpawner::bot_list;
Ref<GameObject> CarSpawner::currentPlayerSpawnPoint;

namespace {
void ForgetMatch() {
  CarSpawner::bot_list.clear();
  CarSpawner::currentPlayerSpawnPoint.reset();
}
// A new engine starts with no bots and no spawn point.
[[maybe_unused]] const bool kResetRegistered = (dm::RegisterEngineReset(&ForgetMatch), true);

// Without a spawn point a car is placed at the origin, unrotated.
Vec3 PosOf(Transform* t) {
  return t ? t->position() : Vec3::Zero();
}
Quat RotOf(Transform* t) {
  return t ? t->rotation() : Quat::Identity();
}
// What every spawned car carries for the match.
void Equip(VehicleController* car) {
  VehicleControllerMembers::Of(car);
  // Added only if absent, since a template may already carry it.
  if (!car->GetComponent<CarHealth>()) car->gameObject()->AddComponent<CarHealth>();
}
// Needs a session to exist, because the control type is read from it without a check.
void EquipPlayer(VehicleController* car) {
  Equip(car);
  if (!car->GetComponent<ScoreCounter>()) car->gameObject()->AddComponent<ScoreCounter>();
  // The player's own car marked at the screen's edge while the camera looks elsewhere.
  if (!car->GetComponentInChildren<ui::Indicator>(true)) {
    auto* mark = CreateObject("PlayerIndicator", car->transform())->AddComponent<ui::Indicator>();
    mark->showOnScreen = false;
  }
  VehicleSceneManagerMembers::RegisterPlayerSimple(car);
  VehicleSceneManager::Get().SetBehavior(SessionData::Instance()->currentControlType);
}
}  // namespace

VehicleController* CarSpawner::SpawnPlayerOffline(Transform* spawnPoint) {
  VehicleSceneManager& vsm = VehicleSceneManager::Get();
  // A player's car already in place is returned untouched, and the spawn point stays as it was. A
  // respawn therefore has to deregister the old car first.
  if (VehicleController* existing = vsm.activePlayerVehicle.get()) return existing;
  TemplateRef tpl = GameData::LoadCarPrefab(GameData::PlayerCar());
  if (!tpl) return nullptr;
  VehicleController* car = VehicleSceneManager::SpawnVehicle(*tpl, PosOf(spawnPoint),
                                                             RotOf(spawnPoint), true, true, true);
  if (!car) return nullptr;
  EquipPlayer(car);
  // Recorded only after a successful spawn; a null spawn point clears the earlier one.
  currentPlayerSpawnPoint = spawnPoint ? spawnPoint->gameObject() : nullptr;
  return car;
}

VehicleAiController* CarSpawner::SpawnBot(Transform* spawnPoint) {
  int count = static_cast<int>(GameData::carInfos().size());
  if (count == 0) return nullptr;
  TemplateRef tpl = GameData::LoadCarPrefab(Random::Range(0, count));
  if (!tpl) return nullptr;
  VehicleController* car = VehicleSceneManager::SpawnVehicle(*tpl, PosOf(spawnPoint),
                                                             RotOf(spawnPoint), false, false, true);
  if (!car) return nullptr;
  // Player control goes off before the AI controller is added.
  car->canControl = false;
  auto* ai = car->gameObject()->AddComponent<VehicleAiController>();
  VehicleAiMembers::Of(ai);
  Equip(car);
  bot_list.push_back(ai);
  return ai;
}

VehicleController* CarSpawner::SpawnPlayerOnline(Transform* spawnPoint) {
  // The point is checked before the old car goes, so a bad call never leaves the player
  // without a car.
  if (!spawnPoint) {
    Log::Error("WTF no spawnpoint for SpawnPlayerOnline");
    return nullptr;
  }
  VehicleSceneManager& vsm = VehicleSceneManager::Get();
  if (VehicleController* old = vsm.activePlayerVehicle.get()) {
    // Deregistered while it still exists, so the manager is not left holding a car that is being
    // destroyed.
    vsm.DeRegisterPlayer();
    // The service holds one live car per player: the old one goes everywhere first.
    if (!Network::Destroy(old->gameObject())) Destroy(old->gameObject());
  }
  const int index = GameData::PlayerCar();
  if (index < 0 || index >= static_cast<int>(GameData::carInfos().size())) {
    Log::Error("WTF CAR INDEX");
    return nullptr;
  }
  GameObject* go =
      Network::Instantiate(GameData::carInfos()[index].prefabName,
                           spawnPoint->position() + Vec3::Up(), spawnPoint->rotation());
  VehicleController* car = go ? go->GetComponent<VehicleController>() : nullptr;
  // An object without a usable controller is taken off the network again, so no stray copy stays
  // with the other players.
  if (!car || !car->enabled()) {
    if (go) Network::Destroy(go);
    return nullptr;
  }
  // The car came from the network service and not from SpawnVehicle, so it is registered and its
  // engine started here.
  vsm.RegisterPlayer(car, true, true);
  EquipPlayer(car);
  car->StartEngine();
  currentPlayerSpawnPoint = spawnPoint->gameObject();
  return car;
}

void CarSpawner::RespawnPlayerOffline() {
  VehicleSceneManager& vsm = VehicleSceneManager::Get();
  if (VehicleController* old = vsm.activePlayerVehicle.get()) {
    vsm.DeRegisterPlayer();
    Destroy(old->gameObject());
  }
  // The spawn point belongs to the match and not to the car, so it is still there after the old
  // car goes. If it is gone, the new car appears at the origin.
  GameObject* sp = currentPlayerSpawnPoint.get();
  SpawnPlayerOffline(sp ? &sp->transform() : nullptr);
}

void CarSpawner::RespawnPlayerOnline() {
  GameObject* sp = currentPlayerSpawnPoint.get();
  // A missing spawn point is passed on as null; SpawnPlayerOnline then refuses before it touches
  // the old car.
  SpawnPlayerOnline(sp ? &sp->transform() : nullptr);
}

// A plain move: it neither checks nor starts the reset cooldown and leaves drag alone. Both
// velocities are cleared so the car does not carry its old motion to the new place.
void CarSpawner::TeleportPlayerToCurrentSP() {
  VehicleSceneManager* vsm = VehicleSceneManager::Instance();
  VehicleController* car = vsm ? vsm->activePlayerVehicle.get() : nullptr;
  GameObject* sp = currentPlayerSpawnPoint.get();
  if (!car || !sp || !car->rigid()) return;
  Rigidbody* rb = car->rigid();
  rb->SetRotation(sp->transform().rotation());
  rb->SetPosition(sp->transform().position() + Vec3::Up());
  rb->SetVelocity(Vec3::Zero());
  rb->SetAngularVelocity(Vec3::Zero());
}

int CarSpawner::GetMyOnlineIndex() {
  const RoomState& room = RoomState::Current();
  int index = 0;
  for (size_t i = 0; i < room.players.size(); ++i)
    if (room.players[i] == room.localPlayer) index = static_cast<int>(i);
  // An index beyond the derby's places falls back to 0, as does a local player who is not in the
  // list. With a maximum of 4, index 3 stays and index 4 becomes 0.
  return index >= GameConstants::MaxPlayersInDerby ? 0 : index;
}

void CarSpawner::ClearBots() {
  bot_list.clear();
}

void CarSpawner::HideAllBots() {
  // Bots are only deactivated and stay in the list; ClearBots empties the list but leaves the cars
  // in the world.
  for (auto& b : bot_list)
    if (VehicleAiController* ai = b.get()) ai->gameObject()->SetActive(false);
}

VehicleAiController* CarSpawner::GetLastBot() {
  // Null for an empty list, and also when the last bot has been destroyed.
  return bot_list.empty() ? nullptr : bot_list.back().get();
}

void CarSpawner::HideAllPlayers() {
  VehicleSceneManager* vsm = VehicleSceneManager::Instance();
  if (!vsm) return;
  VehicleController* player = vsm->activePlayerVehicle.get();
  // Covers every other registered vehicle, bots included. With no active player's car, all of them
  // are hidden.
  for (VehicleController* car : vsm->allVehicles())
    if (car != player) car->gameObject()->SetActive(false);
}

// ---------------------------------------------------------------------------------------------

GameObject* DriverSpawner::SpawnDriver(Transform* tr) {
  // Without a configured path, or when the template does not load, there is no driver and the
  // result is null.
  const std::string& path = GameData::GameSettings().manekenPrefab;
  if (path.empty()) return nullptr;
  TemplateRef t = Engine::Get().LoadTemplate(path);
  return t ? Instantiate(*t, tr) : nullptr;
}

void DriverSpawner::SpawnDriverGameOver() {
  VehicleSceneManager* vsm = VehicleSceneManager::Instance();
  VehicleController* car = vsm ? vsm->activePlayerVehicle.get() : nullptr;
  if (!car) return;
  GameObject* anchor = CreateObject("DriverAnchor", car->transform());
  // The offset is in the car's own space, so the driver stands 2 units to the same side whichever
  // way the car faces.
  anchor->transform().SetLocalPosition({-2, 0, 0});
  anchor->transform().SetLocalRotation(Quat::Identity());
  RaycastHit hit;
  // With no ground within 5 below the anchor, as when the car hangs over a drop, no driver
  // appears.
  if (!PhysicsWorld::Get().Raycast(anchor->transform().position(), Vec3::Down(), &hit, 5,
                                   Physics::kDefaultRaycastLayers, QueryTriggerInteraction::Ignore,
                                   car->rigid()))
    return;
  // The heading is read while the anchor still follows the car. Once it is detached, its local
  // rotation is its world rotation, so the driver stands upright even if the car is tilted.
  float yaw = anchor->transform().eulerAngles().y;
  anchor->transform().SetPosition(hit.point);
  anchor->transform().SetParent(nullptr);
  anchor->transform().SetLocalRotation(Quat::Euler(0, yaw, 0));
  SpawnDriver(&anchor->transform());
}
