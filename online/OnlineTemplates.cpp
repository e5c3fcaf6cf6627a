#include "online/OnlineTemplates.h"

#include "gameplay/car/CarHealth.h"
#include "online/CoinOnline.h"
#include "online/DerbyHelper.h"
#include "online/DerbyManagerOnline.h"
#include "online/FreemodeManagerOnline.h"
#include "online/NetworkCarSync.h"
#include "online/RaceHelper.h"
#include "online/RaceManagerOnline.h"
#include "platform/engine.h"
#include "platform/network.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "state/GameHooks.h"

namespace {
// One object named after its component's class, carrying that component.
template <class T>
void RegisterNamed(dm::Engine& engine, const char* name) {
  engine.RegisterTemplate(name, [name] {
    dm::GameObject* go = dm::CreateObject(name);
    go->AddComponent<T>();
    return go;
  });
}
// A room object: named after its component's class, with the network view its calls travel on.
template <class T>
void RegisterRoomObject(dm::Engine& engine, const char* name) {
  engine.RegisterTemplate(name, [name] {
    dm::GameObject* go = dm::CreateObject(name);
    go->AddComponent<dm::NetworkView>();
    go->AddComponent<T>();
    return go;
  });
}
}  // namespace

dm::TemplateRef NetworkCarTemplate(const dm::TemplateRef& car) {
  if (!car) return nullptr;
  return std::make_shared<dm::Template>(car->path(), [car]() -> dm::GameObject* {
    dm::GameObject* go = car->builder() ? car->builder()() : nullptr;
    if (!go) return nullptr;
    if (!go->GetComponent<dm::NetworkView>()) go->AddComponent<dm::NetworkView>();
    if (!go->GetComponent<CarHealth>()) go->AddComponent<CarHealth>();
    if (!go->GetComponent<NetworkCarSync>()) go->AddComponent<NetworkCarSync>();
    return go;
  });
}

void RegisterOnlineTemplates(dm::Engine& engine) {
  // The cars of the service's template pool are the catalogue's cars with their network parts.
  GameHooks::registerNetworkTemplate = [](const std::string& name, const dm::TemplateRef& car) {
    dm::Network::RegisterTemplate(name, NetworkCarTemplate(car));
  };
  RegisterNamed<RaceManagerOnline>(engine, "RaceManagerOnline");
  RegisterNamed<FreemodeManagerOnline>(engine, "FreemodeManagerOnline");
  RegisterNamed<DerbyManagerOnline>(engine, "DerbyManagerOnline");
  RegisterRoomObject<RaceHelper>(engine, "RaceHelper");
  RegisterRoomObject<DerbyHelper>(engine, "DerbyHelper");
  // The online free ride's coin: as large and as gold as the map's own coins.
  engine.RegisterTemplate("CoinOnline", [] {
    dm::GameObject* go = dm::CreateObject("CoinOnline");
    go->AddComponent<dm::NetworkView>();
    auto* box = go->AddComponent<dm::BoxCollider>();
    box->SetSize({2.5f, 2.5f, 2.5f});
    box->SetTrigger(true);
    go->AddComponent<dm::Material>()->color = dm::Color{1, 0.82f, 0.1f, 1};
    go->AddComponent<CoinOnline>();
    return go;
  });
}
