#include "online/OnlineTemplates.h"

#include "online/DerbyManagerOnline.h"
#include "online/FreemodeManagerOnline.h"
#include "online/RaceHelper.h"
#include "online/RaceManagerOnline.h"
#include "platform/engine.h"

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
}  // namespace

void RegisterOnlineTemplates(dm::Engine& engine) {
  RegisterNamed<RaceManagerOnline>(engine, "RaceManagerOnline");
  RegisterNamed<FreemodeManagerOnline>(engine, "FreemodeManagerOnline");
  RegisterNamed<DerbyManagerOnline>(engine, "DerbyManagerOnline");
  RegisterNamed<RaceHelper>(engine, "RaceHelper");
}
