// The object pool: kept objects by template path, and the returns waiting for their time.
#include "platform/pool.h"

#include <algorithm>
#include <map>
#include <vector>

namespace dm::Pool {
namespace {

struct Pending {
  Ref<GameObject> go;
  double waited = 0;  // game seconds, summed in double like every other wait
  double span = 0;
};

struct PoolState final : FrameHook {
  std::map<std::string, std::vector<Ref<GameObject>>> kept;
  // Objects that came from Spawn, by instance id, with their template's path.
  std::map<uint64_t, std::string> spawned;
  std::vector<Pending> pending;
  const Engine* engine = nullptr;

  void OnFrame(double dt, double) override;
  void OnEngineShutdown() override { Clear(); }
  void Clear() {
    kept.clear();
    spawned.clear();
    pending.clear();
    engine = nullptr;
  }
};

PoolState& S() {
  static PoolState s;
  return s;
}
// A new engine starts with nothing kept and nothing pending.
const EngineReset kReset([] { S().Clear(); });

void Attach() {
  PoolState& s = S();
  Engine& e = Engine::Get();
  if (s.engine == &e) return;
  s.Clear();
  s.engine = &e;
  e.AddFrameHook(&s);
}

void HandBack(GameObject* go) {
  PoolState& s = S();
  auto it = s.spawned.find(go->InstanceId());
  if (it == s.spawned.end()) {
    Destroy(go);
    return;
  }
  go->transform().SetParent(nullptr, true);
  go->SetActive(false);
  s.kept[it->second].push_back(go);
}

void PoolState::OnFrame(double dt, double) {
  // A return handed over in this pass waits for the next frame: the list is walked as it stood.
  std::vector<GameObject*> due;
  for (Pending& p : pending) {
    if (!p.go) continue;
    p.waited += dt;
    if (SpanElapsed(p.waited, p.span)) due.push_back(p.go.get());
  }
  std::erase_if(pending, [&](const Pending& p) {
    return !p.go || std::find(due.begin(), due.end(), p.go.get()) != due.end();
  });
  for (GameObject* go : due) HandBack(go);
}

}  // namespace

GameObject* Spawn(const Template& t, Vec3 position, Quat rotation, Transform* parent) {
  Attach();
  PoolState& s = S();
  auto& list = s.kept[t.path()];
  std::erase_if(list, [](const Ref<GameObject>& r) { return !r || r->IsDestroying(); });
  if (!list.empty()) {
    GameObject* go = list.back().get();
    list.pop_back();
    if (parent) go->transform().SetParent(parent, false);
    go->transform().SetPosition(position);
    go->transform().SetRotation(rotation);
    go->SetActive(true);
    return go;
  }
  GameObject* go = Engine::Get().Instantiate(t, position, rotation, parent);
  if (go) s.spawned[go->InstanceId()] = t.path();
  return go;
}

void Return(GameObject* go, float seconds) {
  if (!go || go->IsDestroying()) return;
  Attach();
  CancelReturn(go);
  if (!(seconds > 0)) {
    HandBack(go);
    return;
  }
  S().pending.push_back({go, 0, seconds});
}

void CancelReturn(GameObject* go) {
  std::erase_if(S().pending, [go](const Pending& p) { return !p.go || p.go.get() == go; });
}

bool ReturnPending(const GameObject* go) {
  for (const Pending& p : S().pending)
    if (p.go && p.go.get() == go) return true;
  return false;
}

int KeptCount(const std::string& templatePath) {
  auto& s = S();
  auto it = s.kept.find(templatePath);
  if (it == s.kept.end()) return 0;
  return static_cast<int>(std::count_if(it->second.begin(), it->second.end(),
                                        [](const Ref<GameObject>& r) { return r.get(); }));
}

}  // namespace dm::Pool
