#include "platform/engine.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <thread>

namespace dm {

namespace {
Engine* g_engine = nullptr;

std::vector<void (*)()>& EngineResets() {
  static std::vector<void (*)()> resets;
  return resets;
}
uint64_t g_nextId = 0;
}  // namespace

namespace detail {
struct RoutineEntry {
  uint64_t id = 0;
  Component* owner = nullptr;
  std::shared_ptr<Life> ownerLife;
  Routine::Handle root;
  std::coroutine_handle<> leaf;
  Wait wait;
  bool done = false;
  bool stopped = false;
  bool running = false;
};
}  // namespace detail

struct Engine::Impl {
  std::vector<std::unique_ptr<detail::RoutineEntry>> routines;
  uint64_t nextRoutine = 0;
  detail::RoutineEntry* current = nullptr;
  int64_t eofPass = 0;

  struct InvokeEntry {
    Component* owner;
    std::shared_ptr<detail::Life> life;
    std::string name;
    double start;  // game time when it was asked for
    double delay;
    double repeat;
    std::function<void()> fn;
    uint64_t seq;
    bool cancelled = false;
    int64_t turns = 0;  // calls made so far
    // From the start each time, so a repeating call never drifts by summed roundings.
    double span() const { return delay + static_cast<double>(turns) * repeat; }
    double due() const { return start + span(); }
  };
  std::vector<InvokeEntry> invokes;
  uint64_t invokeSeq = 0;

  struct DelayedDestroy {
    Ref<GameObject> go;
    double start, delay;
  };
  std::vector<DelayedDestroy> delayedDestroys;

  std::vector<GameObject*> destroyQueue;
  std::vector<Component*> componentDestroyQueue;
  std::vector<Ref<Component>> pendingActivation;

  std::map<std::string, SceneInfo, std::less<>> scenes;
  std::map<std::string, TemplateRef, std::less<>> templates;
  std::optional<std::string> pendingScene;
  std::vector<std::shared_ptr<AsyncLoad>> loads;
};

// ------------------------------------------------------------------------------------------
// Object

void detail::RefDereferencedEmpty(bool wasGone) {
  std::fprintf(stderr, "error: a Ref was dereferenced %s\n",
               wasGone ? "after its object was gone" : "without an object");
  std::abort();
}

Object::Object() : life_(std::make_shared<detail::Life>()), id_(++g_nextId) {}
Object::~Object() {
  life_->alive = false;
}

Component::Component() = default;
Component::~Component() = default;

GameObject::GameObject(std::string n) : name(std::move(n)), transform_(this) {}
GameObject::~GameObject() = default;

void GameObject::Attach(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  raw->owner_ = this;
  components_.push_back(std::move(c));
  Engine::Get().OnComponentAdded(raw);
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  Engine::Get().OnActiveChanged(this);
}

void GameObject::SetLayerRecursively(int l) {
  layer = l;
  for (Transform* c : transform_.children()) c->gameObject()->SetLayerRecursively(l);
}

void GameObject::VisitTree(bool includeInactive,
                           const std::function<bool(const GameObject&)>& f) const {
  VisitTreeImpl(includeInactive, f);
}

bool GameObject::VisitTreeImpl(bool includeInactive,
                               const std::function<bool(const GameObject&)>& f) const {
  if (!includeInactive && !activeInHierarchy_) return true;
  if (IsDestroying()) return true;
  if (!f(*this)) return false;
  for (Transform* c : transform_.children())
    if (!c->gameObject()->VisitTreeImpl(includeInactive, f)) return false;
  return true;
}

GameObject* GameObject::Find(std::string_view nameOrPath) {
  auto& objs = Engine::Get().Objects();
  auto slash = nameOrPath.find('/');
  if (slash == std::string_view::npos) {
    for (GameObject* g : objs)
      if (!g->IsDestroying() && g->activeInHierarchy() && g->name == nameOrPath) return g;
    return nullptr;
  }
  std::string_view rootName = nameOrPath.substr(0, slash);
  std::string_view rest = nameOrPath.substr(slash + 1);
  for (GameObject* g : objs) {
    if (g->IsDestroying() || g->transform().parent() || g->name != rootName) continue;
    if (Transform* t = g->transform().Find(rest); t && t->gameObject()->activeInHierarchy())
      return t->gameObject();
  }
  return nullptr;
}

GameObject* GameObject::FindWithTag(std::string_view t) {
  for (GameObject* g : Engine::Get().Objects())
    if (!g->IsDestroying() && g->activeInHierarchy() && g->tag == t) return g;
  return nullptr;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view t) {
  std::vector<GameObject*> out;
  for (GameObject* g : Engine::Get().Objects())
    if (!g->IsDestroying() && g->activeInHierarchy() && g->tag == t) out.push_back(g);
  return out;
}

void Component::SetEnabled(bool e) {
  if (enabled_ == e) return;
  enabled_ = e;
  Engine::Get().OnComponentEnabledChanged(this);
}

RoutineHandle Component::StartRoutine(Routine r) {
  return Engine::Get().Start(this, std::move(r));
}
void Component::StopRoutine(RoutineHandle h) {
  Engine::Get().Stop(h);
}
void Component::StopAllRoutines() {
  Engine::Get().StopAll(this);
}
void Component::Invoke(const std::string& n, float delay, std::function<void()> fn, float repeat) {
  Engine::Get().AddInvoke(this, n, delay, std::move(fn), repeat);
}
void Component::CancelInvoke(const std::string& n) {
  Engine::Get().CancelInvokes(this, &n);
}
void Component::CancelInvoke() {
  Engine::Get().CancelInvokes(this, nullptr);
}
bool Component::IsInvoking(const std::string& n) const {
  return Engine::Get().HasInvoke(this, &n);
}
bool Component::IsInvoking() const {
  return Engine::Get().HasInvoke(this, nullptr);
}

// ------------------------------------------------------------------------------------------
// Transform

void Transform::SetParent(Transform* p, bool worldPositionStays) {
  if (p == parent_ || p == this) return;
  if (p && p->IsChildOf(this)) return;  // would make a loop
  Vec3 wp = position();
  Quat wr = rotation();
  Vec3 ws = lossyScale();
  if (parent_) std::erase(parent_->children_, this);
  parent_ = p;
  if (p) p->children_.push_back(this);
  if (worldPositionStays) {
    SetPosition(wp);
    SetRotation(wr);
    Vec3 ps = p ? p->lossyScale() : Vec3::One();
    auto div = [](float a, float b) { return b != 0 ? a / b : a; };
    localScale_ = {div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)};
  }
  if (Engine::Exists()) Engine::Get().OnActiveChanged(owner_);
}

Transform* Transform::GetChild(int i) const {
  if (i < 0 || i >= static_cast<int>(children_.size())) return nullptr;
  return children_[static_cast<size_t>(i)];
}

int Transform::GetSiblingIndex() const {
  if (!parent_) return 0;
  auto& s = parent_->children_;
  return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::SetSiblingIndex(int index) {
  if (!parent_) return;
  auto& s = parent_->children_;
  std::erase(s, this);
  index = std::clamp(index, 0, static_cast<int>(s.size()));
  s.insert(s.begin() + index, const_cast<Transform*>(this));
}

Transform* Transform::Find(std::string_view path) const {
  const Transform* cur = this;
  while (!path.empty()) {
    auto slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    for (Transform* c : cur->children_)
      if (!c->owner_->IsDestroying() && c->owner_->name == part) {
        next = c;
        break;
      }
    if (!next) return nullptr;
    cur = next;
    if (slash == std::string_view::npos) break;
    path = path.substr(slash + 1);
  }
  return const_cast<Transform*>(cur);
}

Transform* Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

bool Transform::IsChildOf(const Transform* other) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == other) return true;
  return false;
}

Vec3 Transform::position() const {
  if (!parent_) return localPosition_;
  return parent_->TransformPoint(localPosition_);
}

Quat Transform::rotation() const {
  if (!parent_) return localRotation_;
  return (parent_->rotation() * localRotation_).Normalized();
}

Vec3 Transform::lossyScale() const {
  if (!parent_) return localScale_;
  return Vec3::Scale(parent_->lossyScale(), localScale_);
}

void Transform::SetPosition(Vec3 p) {
  localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
}

void Transform::SetRotation(Quat q) {
  q = q.Normalized();
  localRotation_ = parent_ ? (parent_->rotation().Inverse() * q).Normalized() : q;
}

Vec3 Transform::TransformPoint(Vec3 local) const {
  Vec3 p = rotation() * Vec3::Scale(lossyScale(), local) + Vec3{};
  return position() + p;
}

Vec3 Transform::InverseTransformPoint(Vec3 world) const {
  Vec3 d = rotation().Inverse() * (world - position());
  Vec3 s = lossyScale();
  auto div = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
  return {div(d.x, s.x), div(d.y, s.y), div(d.z, s.z)};
}

void Transform::Translate(Vec3 delta, bool worldSpace) {
  SetPosition(position() + (worldSpace ? delta : rotation() * delta));
}

void Transform::Rotate(Vec3 e, bool worldSpace) {
  Quat r = Quat::Euler(e);
  if (worldSpace)
    SetRotation(r * rotation());
  else
    localRotation_ = (localRotation_ * r).Normalized();
}

void Transform::LookAt(Vec3 p, Vec3 up) {
  Vec3 d = p - position();
  if (d.SqrLength() < 1e-12f) return;
  SetRotation(Quat::LookRotation(d, up));
}

// ------------------------------------------------------------------------------------------
// Routines

Routine& Routine::operator=(Routine&& o) noexcept {
  if (this != &o) {
    if (h_) h_.destroy();
    h_ = std::exchange(o.h_, {});
  }
  return *this;
}

Routine::~Routine() {
  if (h_) h_.destroy();
}

void Routine::promise_type::unhandled_exception() {
  // Routines are game logic: an escaped exception is a bug we want to see at once.
  std::fprintf(stderr, "error: unhandled exception in a routine\n");
  std::abort();
}

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
  auto& p = h.promise();
  if (p.parent) {
    if (p.entry) p.entry->leaf = p.parent;
    return p.parent;
  }
  if (p.entry) p.entry->done = true;
  return std::noop_coroutine();
}

std::coroutine_handle<> Routine::await_suspend(Handle parent) {
  h_.promise().entry = parent.promise().entry;
  h_.promise().parent = parent;
  if (h_.promise().entry) h_.promise().entry->leaf = h_;
  return h_;
}

void detail::WaitAwaiter::await_suspend(Routine::Handle h) {
  RoutineEntry* e = h.promise().entry;
  if (!e) return;
  e->leaf = h;
  Engine::Get().ParkWait(e, std::move(wait));
}

namespace {
detail::WaitAwaiter MakeWait(detail::WaitKind k, std::function<bool()> pred = nullptr) {
  detail::WaitAwaiter a;
  a.wait.kind = k;
  a.wait.predicate = std::move(pred);
  return a;
}
detail::WaitAwaiter MakeTimedWait(detail::WaitKind k, double now, double span) {
  detail::WaitAwaiter a = MakeWait(k);
  a.wait.span = span;
  a.wait.start = now;
  return a;
}
}  // namespace

detail::WaitAwaiter WaitForSeconds(double s) {
  return MakeTimedWait(detail::WaitKind::GameSeconds, Engine::Get().time(), s);
}
detail::WaitAwaiter WaitForRealSeconds(double s) {
  return MakeTimedWait(detail::WaitKind::RealSeconds, Engine::Get().unscaledTime(), s);
}
detail::WaitAwaiter NextFrame() {
  return MakeWait(detail::WaitKind::Frame);
}
detail::WaitAwaiter NextFixedStep() {
  return MakeWait(detail::WaitKind::FixedStep);
}
detail::WaitAwaiter EndOfFrame() {
  return MakeWait(detail::WaitKind::EndOfFrame);
}
detail::WaitAwaiter WaitUntil(std::function<bool()> pred) {
  return MakeWait(detail::WaitKind::Until, std::move(pred));
}
detail::WaitAwaiter WaitWhile(std::function<bool()> pred) {
  return MakeWait(detail::WaitKind::Until, [p = std::move(pred)] { return !p(); });
}

// ------------------------------------------------------------------------------------------
// Clocks

namespace {
class VirtualClock : public FrameClock {
 public:
  double NextFrame(int fps) override { return 1.0 / (fps > 0 ? fps : 60); }
};

class RealClock : public FrameClock {
 public:
  RealClock() : last_(std::chrono::steady_clock::now()) {}
  double NextFrame(int fps) override {
    using namespace std::chrono;
    if (fps > 0) {
      auto next = last_ + duration_cast<steady_clock::duration>(duration<double>(1.0 / fps));
      std::this_thread::sleep_until(next);
    }
    auto now = steady_clock::now();
    double dt = duration<double>(now - last_).count();
    last_ = now;
    return dt;
  }

 private:
  std::chrono::steady_clock::time_point last_;
};
}  // namespace

std::unique_ptr<FrameClock> MakeVirtualClock() {
  return std::make_unique<VirtualClock>();
}
std::unique_ptr<FrameClock> MakeRealClock() {
  return std::make_unique<RealClock>();
}

// ------------------------------------------------------------------------------------------
// Engine

Engine::Engine(std::unique_ptr<FrameClock> clock)
    : impl_(std::make_unique<Impl>()), clock_(std::move(clock)) {
  if (g_engine) {
    std::fprintf(stderr, "error: a second engine was created while one exists\n");
    std::abort();
  }
  g_engine = this;
  // A copy: a reset may register another one (it then runs from the next engine on).
  auto resets = EngineResets();
  for (auto* reset : resets) reset();
}

void RegisterEngineReset(void (*reset)()) {
  auto& resets = EngineResets();
  for (auto* r : resets)
    if (r == reset) return;
  resets.push_back(reset);
}

Engine::~Engine() {
  // Routine frames may hold references into components: end them first.
  for (auto& e : impl_->routines)
    if (e->root) e->root.destroy();
  impl_->routines.clear();
  impl_->invokes.clear();
  // Roots first; DestroyNow takes each subtree with its callbacks.
  std::vector<GameObject*> roots;
  for (GameObject* g : order_)
    if (!g->transform().parent()) roots.push_back(g);
  for (GameObject* g : roots) {
    g->destroying_ = true;
    DestroyNow(g);
  }
  for (GameObject* g : order_) delete g;
  order_.clear();
  auto hooks = hooks_;
  for (FrameHook* h : hooks) h->OnEngineShutdown();
  g_engine = nullptr;
}

Engine& Engine::Get() {
  if (!g_engine) {
    std::fprintf(stderr, "error: no engine exists\n");
    std::abort();
  }
  return *g_engine;
}

bool Engine::Exists() {
  return g_engine != nullptr;
}

float Engine::deltaTime() const {
  return inFixed_ ? fixedDelta_ : static_cast<float>(delta_);
}

void Engine::SetTimeScale(float s) {
  if (!std::isfinite(s) || s < 0) {
    Log::Error("time scale must be a finite number >= 0");
    return;
  }
  timeScale_ = s;
}

void Engine::SetFixedDeltaTime(float dt) {
  if (!std::isfinite(dt) || dt <= 0) {
    Log::Error("fixed step must be a finite number > 0");
    return;
  }
  fixedDelta_ = dt;
}

void Engine::Step() {
  FrameBody(clock_->NextFrame(targetFrameRate_));
}
void Engine::StepSeconds(double realDt) {
  FrameBody(realDt);
}

void Engine::RunFor(double seconds) {
  double elapsed = 0;
  while (!SpanElapsed(elapsed, seconds) && !quit_) {
    Step();
    elapsed += timeScale_ > 0 ? delta_ : unscaledDelta_;
  }
}

GameObject* Engine::CreateObject(std::string name, Transform* parent) {
  auto* go = new GameObject(std::move(name));
  go->order_ = ++nextOrder_;
  order_.push_back(go);
  if (parent) {
    go->transform_.parent_ = parent;
    parent->children_.push_back(&go->transform_);
    go->activeInHierarchy_ = parent->gameObject()->activeInHierarchy() && go->activeSelf_;
  }
  return go;
}

void Engine::MakePersistent(GameObject* go) {
  if (!go) return;
  go->transform().root()->gameObject()->persistent_ = true;
}

void Engine::Destroy(GameObject* go, float delay) {
  if (!go || go->destroying_) return;
  if (delay > 0) {
    impl_->delayedDestroys.push_back({Ref<GameObject>(go), time_, delay});
    return;
  }
  std::function<void(GameObject*)> mark = [&](GameObject* g) {
    g->destroying_ = true;
    for (auto& c : g->components_) c->destroying_ = true;
    for (Transform* t : g->transform().children()) mark(t->gameObject());
  };
  mark(go);
  impl_->destroyQueue.push_back(go);
}

void Engine::Destroy(Component* c) {
  if (!c || c->destroying_) return;
  c->destroying_ = true;
  impl_->componentDestroyQueue.push_back(c);
}

void Engine::BeginBatch() {
  ++batch_;
}

void Engine::EndBatch() {
  if (batch_ <= 0) return;
  if (--batch_ > 0) return;
  // Take this batch's list: an OnCreate that instantiates opens a batch of its own, which
  // must flush only what it made (inside that call), not the rest of this one.
  auto pending = std::move(impl_->pendingActivation);
  impl_->pendingActivation.clear();
  for (size_t i = 0; i < pending.size(); ++i) {
    Component* c = pending[i].get();
    if (!c || c->destroying_ || !c->owner_->activeInHierarchy()) continue;
    Activate(c);
  }
}

void Engine::Flush(Component* c) {
  if (batch_ > 0) {
    impl_->pendingActivation.emplace_back(c);
    return;
  }
  Activate(c);
}

void Engine::Activate(Component* c) {
  if (c->destroying_) return;
  if (!c->created_) {
    c->created_ = true;
    c->OnCreate();
  }
  if (c->enabled_ && !c->enabledCalled_ && c->owner_->activeInHierarchy() && !c->destroying_) {
    c->enabledCalled_ = true;
    c->enableFrame_ = frame_;
    c->OnEnable();
  }
}

void Engine::Deactivate(Component* c) {
  if (c->enabledCalled_) {
    c->enabledCalled_ = false;
    c->OnDisable();
  }
}

void Engine::OnComponentAdded(Component* c) {
  if (c->owner_->activeInHierarchy()) Flush(c);
}

void Engine::OnComponentEnabledChanged(Component* c) {
  if (!c->owner_->activeInHierarchy() || c->destroying_) return;
  if (c->enabled_) {
    Flush(c);
  } else {
    Deactivate(c);
  }
}

void Engine::OnActiveChanged(GameObject* go) {
  Transform* p = go->transform().parent();
  RefreshActive(go, p ? p->gameObject()->activeInHierarchy() : true);
}

void Engine::RefreshActive(GameObject* go, bool parentActive) {
  bool now = parentActive && go->activeSelf_;
  if (now != go->activeInHierarchy_) {
    go->activeInHierarchy_ = now;
    for (size_t i = 0; i < go->components_.size(); ++i) {
      Component* c = go->components_[i].get();
      if (c->destroying_) continue;
      if (now) {
        Flush(c);
      } else {
        Deactivate(c);
        StopAll(c);
      }
      // A callback may have flipped the object back; the nested call has handled it.
      if (go->activeInHierarchy_ != now) return;
    }
  }
  auto kids = go->transform().children();
  for (Transform* t : kids) RefreshActive(t->gameObject(), go->activeInHierarchy_);
}

GameObject* Engine::Instantiate(const Template& t, Transform* parent) {
  BeginBatch();
  GameObject* go = t.builder() ? t.builder()() : nullptr;
  if (go && parent) go->transform().SetParent(parent, false);
  EndBatch();
  if (!go) Log::Alert("template '" + t.path() + "' built nothing");
  return go;
}

GameObject* Engine::Instantiate(const Template& t, Vec3 pos, Quat rot, Transform* parent) {
  BeginBatch();
  GameObject* go = t.builder() ? t.builder()() : nullptr;
  if (go) {
    if (parent) go->transform().SetParent(parent, false);
    go->transform().SetPosition(pos);
    go->transform().SetRotation(rot);
  }
  EndBatch();
  if (!go) Log::Alert("template '" + t.path() + "' built nothing");
  return go;
}

void Engine::RegisterScene(SceneInfo info) {
  std::string n = info.name;
  impl_->scenes[n] = std::move(info);
}

bool Engine::HasScene(std::string_view name) const {
  return impl_->scenes.find(name) != impl_->scenes.end();
}

bool Engine::LoadScene(const std::string& name) {
  if (!HasScene(name)) {
    Log::Alert("unknown scene '" + name + "'");
    return false;
  }
  impl_->pendingScene = name;
  return true;
}

std::shared_ptr<AsyncLoad> Engine::LoadSceneAsync(const std::string& name) {
  if (!HasScene(name)) {
    Log::Alert("unknown scene '" + name + "'");
    return nullptr;
  }
  auto op = std::make_shared<AsyncLoad>();
  op->sceneName = name;
  impl_->loads.push_back(op);
  return op;
}

void Engine::RegisterTemplate(const std::string& path, Template::Builder b) {
  impl_->templates[path] = std::make_shared<Template>(path, std::move(b));
}

TemplateRef Engine::LoadTemplate(const std::string& path) const {
  auto it = impl_->templates.find(path);
  if (it == impl_->templates.end()) {
    Log::Alert("missing template '" + path + "'");
    return nullptr;
  }
  return it->second;
}

bool Engine::HasTemplate(const std::string& path) const {
  return impl_->templates.count(path) > 0;
}

void Engine::AddFrameHook(FrameHook* h) {
  if (std::find(hooks_.begin(), hooks_.end(), h) == hooks_.end()) hooks_.push_back(h);
}
void Engine::RemoveFrameHook(FrameHook* h) {
  std::erase(hooks_, h);
}

void Engine::SetFocus(bool focused) {
  size_t n = order_.size();
  for (size_t i = 0; i < n; ++i) {
    GameObject* g = order_[i];
    if (g->destroying_ || !g->activeInHierarchy_) continue;
    for (size_t j = 0; j < g->components_.size(); ++j) {
      Component* c = g->components_[j].get();
      if (!c->destroying_ && c->enabledCalled_) c->OnApplicationFocus(focused);
    }
  }
}

// -- routines --

RoutineHandle Engine::Start(Component* owner, Routine r) {
  if (!r.Valid()) return {};
  if (!owner || owner->destroying_ || !owner->owner_ || !owner->owner_->activeInHierarchy()) {
    Log::Error("a routine can't start on an inactive or destroyed object");
    return {};
  }
  auto e = std::make_unique<detail::RoutineEntry>();
  e->id = ++impl_->nextRoutine;
  e->owner = owner;
  e->ownerLife = owner->LifeToken();
  e->root = r.Release();
  e->root.promise().entry = e.get();
  e->leaf = e->root;
  detail::RoutineEntry* raw = e.get();
  impl_->routines.push_back(std::move(e));
  auto* prev = impl_->current;
  impl_->current = raw;
  raw->running = true;
  raw->leaf.resume();
  raw->running = false;
  impl_->current = prev;
  RoutineHandle h{raw->id};
  if (raw->done || raw->stopped) {
    // Finished at once: drop it now unless a resume pass is walking the list.
    raw->stopped = true;
  }
  return h;
}

void Engine::Stop(RoutineHandle h) {
  if (!h) return;
  for (auto& e : impl_->routines)
    if (e->id == h.id) e->stopped = true;
}

void Engine::StopAll(const Component* owner) {
  for (auto& e : impl_->routines)
    if (e->owner == owner) e->stopped = true;
}

size_t Engine::RunningRoutines() const {
  size_t n = 0;
  for (auto& e : impl_->routines)
    if (!e->done && !e->stopped) ++n;
  return n;
}

detail::RoutineEntry* Engine::CurrentEntry() const {
  return impl_->current;
}

void Engine::ParkWait(detail::RoutineEntry* e, detail::Wait w) {
  switch (w.kind) {
    case detail::WaitKind::FixedStep:
      w.tick = fixedSteps_;
      break;
    case detail::WaitKind::EndOfFrame:
      w.tick = impl_->eofPass;
      break;
    default:
      w.tick = frame_;
  }
  e->wait = std::move(w);
}

void Engine::ResumeRoutines(detail::WaitKind kind) {
  using detail::WaitKind;
  auto& list = impl_->routines;
  size_t n = list.size();
  for (size_t i = 0; i < n; ++i) {
    detail::RoutineEntry* e = list[i].get();
    if (e->done || e->stopped || e->running) continue;
    if (!e->ownerLife->alive || e->owner->destroying_) {
      e->stopped = true;
      continue;
    }
    auto& w = e->wait;
    bool ready = false;
    if (kind == WaitKind::FixedStep) {
      ready = w.kind == WaitKind::FixedStep && w.tick < fixedSteps_;
    } else if (kind == WaitKind::EndOfFrame) {
      ready = w.kind == WaitKind::EndOfFrame && w.tick < impl_->eofPass;
    } else {
      if (w.tick >= frame_) continue;
      switch (w.kind) {
        case WaitKind::Frame:
          ready = true;
          break;
        case WaitKind::GameSeconds:
          ready = SpanElapsed(time_ - w.start, w.span);
          break;
        case WaitKind::RealSeconds:
          ready = SpanElapsed(unscaledTime_ - w.start, w.span);
          break;
        case WaitKind::Until:
          ready = !w.predicate || w.predicate();
          break;
        default:
          break;
      }
    }
    if (!ready || e->stopped) continue;
    e->wait = {};
    auto* prev = impl_->current;
    impl_->current = e;
    e->running = true;
    e->leaf.resume();
    e->running = false;
    impl_->current = prev;
  }
  // Drop what ended; entries may be added by the resumed routines, so index afresh.
  for (auto& e : list)
    if ((e->done || e->stopped) && !e->running && e->root) {
      auto h = std::exchange(e->root, {});
      h.destroy();
    }
  std::erase_if(
      list, [](const std::unique_ptr<detail::RoutineEntry>& e) { return !e->root && !e->running; });
}

// -- delayed calls --

void Engine::AddInvoke(Component* owner, const std::string& name, float delay,
                       std::function<void()> fn, float repeat) {
  if (!owner || owner->destroying_) return;
  impl_->invokes.push_back({owner, owner->LifeToken(), name, time_, std::max(0.0f, delay), repeat,
                            std::move(fn), ++impl_->invokeSeq});
}

void Engine::CancelInvokes(const Component* owner, const std::string* name) {
  for (auto& inv : impl_->invokes)
    if (inv.owner == owner && (!name || inv.name == *name)) inv.cancelled = true;
}

bool Engine::HasInvoke(const Component* owner, const std::string* name) const {
  for (auto& inv : impl_->invokes)
    if (!inv.cancelled && inv.owner == owner && inv.life->alive && (!name || inv.name == *name))
      return true;
  return false;
}

void Engine::RunInvokes() {
  uint64_t limit = impl_->invokeSeq;  // calls added while running wait for the next frame
  for (;;) {
    // The earliest due call among the ones that existed when the pass began.
    int best = -1;
    for (size_t i = 0; i < impl_->invokes.size(); ++i) {
      auto& inv = impl_->invokes[i];
      if (inv.cancelled || inv.seq > limit || !SpanElapsed(time_ - inv.start, inv.span())) continue;
      const auto* b = best < 0 ? nullptr : &impl_->invokes[static_cast<size_t>(best)];
      if (!b || inv.due() < b->due() || (inv.due() == b->due() && inv.seq < b->seq))
        best = static_cast<int>(i);
    }
    if (best < 0) break;
    auto& inv = impl_->invokes[static_cast<size_t>(best)];
    if (!inv.life->alive || inv.owner->destroying_) {
      inv.cancelled = true;
      continue;
    }
    auto fn = inv.fn;
    if (inv.repeat > 0) {
      ++inv.turns;
      inv.seq = ++impl_->invokeSeq;  // next turn in a later frame
    } else {
      inv.cancelled = true;
    }
    fn();
  }
  std::erase_if(impl_->invokes,
                [](const Impl::InvokeEntry& i) { return i.cancelled || !i.life->alive; });
}

// -- the frame --

void Engine::RunStarts() {
  size_t n = order_.size();
  for (size_t i = 0; i < n; ++i) {
    GameObject* g = order_[i];
    if (g->destroying_ || !g->activeInHierarchy_) continue;
    for (size_t j = 0; j < g->components_.size(); ++j) {
      Component* c = g->components_[j].get();
      if (c->started_ || c->destroying_ || !c->enabledCalled_ || c->enableFrame_ >= frame_)
        continue;
      c->started_ = true;
      c->OnStart();
      if (g->destroying_ || !g->activeInHierarchy_) break;
    }
  }
}

namespace {
template <class F>
void ForEachLive(std::vector<GameObject*>& order, F f) {
  size_t n = order.size();
  for (size_t i = 0; i < n; ++i) {
    GameObject* g = order[i];
    if (g->IsDestroying() || !g->activeInHierarchy()) continue;
    auto& comps = g->components();
    for (size_t j = 0; j < comps.size(); ++j) {
      Component* c = comps[j].get();
      if (c->IsDestroying() || !c->isActiveAndEnabled() || !c->started()) continue;
      f(c);
      if (g->IsDestroying() || !g->activeInHierarchy()) break;
    }
  }
}
}  // namespace

void Engine::FrameBody(double realDt) {
  ++frame_;
  if (!std::isfinite(realDt) || realDt < 0) realDt = 0;
  unscaledDelta_ = std::min(realDt, maxDeltaTime);
  delta_ = unscaledDelta_ * timeScale_;
  unscaledTime_ += unscaledDelta_;
  time_ += delta_;
  accumulator_ += delta_;

  // 1. physics
  RunStarts();
  int steps = 0;
  const double fixed = fixedDelta_;
  while (accumulator_ >= fixed - 1e-9 && steps < maxFixedStepsPerFrame) {
    accumulator_ -= fixed;
    ++steps;
    ++fixedSteps_;
    fixedTime_ += fixed;
    inFixed_ = true;
    ForEachLive(order_, [](Component* c) { c->OnFixedStep(); });
    ResumeRoutines(detail::WaitKind::FixedStep);
    if (physics_) physics_->StepWorld(fixedDelta_);
    inFixed_ = false;
  }
  if (steps == maxFixedStepsPerFrame && accumulator_ > fixed) accumulator_ = fixed * 0.999;

  // 2. per frame
  ForEachLive(order_, [](Component* c) { c->OnUpdate(); });

  // 3. routines, delayed calls, hooks
  ResumeRoutines(detail::WaitKind::Frame);
  RunInvokes();
  for (auto& d : impl_->delayedDestroys)
    if (d.go && SpanElapsed(time_ - d.start, d.delay)) {
      Destroy(d.go.get());
      d.go.reset();
    }
  std::erase_if(impl_->delayedDestroys, [](const Impl::DelayedDestroy& d) { return !d.go; });
  auto hooks = hooks_;
  for (FrameHook* h : hooks)
    if (std::find(hooks_.begin(), hooks_.end(), h) != hooks_.end())
      h->OnFrame(delta_, unscaledDelta_);

  // 4. after all per-frame calls
  ForEachLive(order_, [](Component* c) { c->OnLateUpdate(); });

  // 5. render, end of frame
  if (renderer_) renderer_->Render();
  ++impl_->eofPass;
  ResumeRoutines(detail::WaitKind::EndOfFrame);

  // 6. destruction, then scene changes
  ProcessDestroys();
  if (!impl_->loads.empty()) {
    auto op = impl_->loads.front();
    if (op->progress < 0.9f) op->progress = std::min(0.9f, op->progress + 0.3f);
    if (op->progress >= 0.9f && op->allowSceneActivation && !impl_->pendingScene) {
      impl_->pendingScene = op->sceneName;
      impl_->loads.erase(impl_->loads.begin());
      DoSceneChange();
      op->progress = 1.0f;
      op->isDone = true;
      op->completed.Invoke();
    }
  }
  DoSceneChange();
  Input::EndFrame();
}

void Engine::ProcessDestroys() {
  while (!impl_->destroyQueue.empty() || !impl_->componentDestroyQueue.empty()) {
    auto comps = std::move(impl_->componentDestroyQueue);
    impl_->componentDestroyQueue.clear();
    for (Component* c : comps) {
      GameObject* g = c->owner_;
      if (g->destroying_) continue;  // goes with its object
      Deactivate(c);
      StopAll(c);
      CancelInvokes(c, nullptr);
      if (c->created_) c->OnDestroy();
      EndRoutineFrames();
      auto it = std::find_if(g->components_.begin(), g->components_.end(),
                             [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
      if (it != g->components_.end()) {
        c->life_->alive = false;
        g->components_.erase(it);
      }
    }
    auto objs = std::move(impl_->destroyQueue);
    impl_->destroyQueue.clear();
    bool any = false;
    for (GameObject* g : objs) {
      if (!g->life_->alive) continue;
      DestroyNow(g);
      any = true;
    }
    if (any) {
      std::vector<GameObject*> dead;
      std::erase_if(order_, [&](GameObject* g) {
        if (g->life_->alive) return false;
        dead.push_back(g);
        return true;
      });
      for (GameObject* g : dead) delete g;
    }
  }
}

// Runs the callbacks of a whole subtree, unlinks it and marks it dead; deletion is the caller's.
void Engine::DestroyNow(GameObject* go) {
  std::vector<GameObject*> tree;
  std::function<void(GameObject*)> collect = [&](GameObject* g) {
    tree.push_back(g);
    for (Transform* t : g->transform().children()) collect(t->gameObject());
  };
  collect(go);
  for (GameObject* g : tree)
    for (size_t j = 0; j < g->components_.size(); ++j) {
      Component* c = g->components_[j].get();
      Deactivate(c);
      StopAll(c);
      CancelInvokes(c, nullptr);
    }
  for (GameObject* g : tree)
    for (size_t j = 0; j < g->components_.size(); ++j) {
      Component* c = g->components_[j].get();
      if (c->created_) c->OnDestroy();
    }
  if (Transform* p = go->transform_.parent_) std::erase(p->children_, &go->transform_);
  go->transform_.parent_ = nullptr;
  for (GameObject* g : tree) {
    g->destroying_ = true;
    for (auto& c : g->components_) c->life_->alive = false;
    g->life_->alive = false;
  }
  EndRoutineFrames();
}

// Routine frames of dead or dying components go at once: they may hold pointers into them.
void Engine::EndRoutineFrames() {
  for (auto& e : impl_->routines)
    if ((!e->ownerLife->alive || e->owner->destroying_) && !e->running && e->root) {
      auto h = std::exchange(e->root, {});
      h.destroy();
    }
  std::erase_if(impl_->routines, [](const std::unique_ptr<detail::RoutineEntry>& e) {
    return !e->root && !e->running;
  });
}

void Engine::DoSceneChange() {
  if (!impl_->pendingScene) return;
  std::string name = *impl_->pendingScene;
  impl_->pendingScene.reset();
  auto it = impl_->scenes.find(name);
  if (it == impl_->scenes.end()) return;
  for (GameObject* g : order_)
    if (!g->transform().parent() && !g->persistent_) Destroy(g);
  ProcessDestroys();
  activeScene_ = name;
  if (it->second.fixedStep > 0) fixedDelta_ = it->second.fixedStep;
  {
    BuildBatch batch;
    if (it->second.build) it->second.build();
  }
  sceneLoaded.Invoke(activeScene_);
}

}  // namespace dm
