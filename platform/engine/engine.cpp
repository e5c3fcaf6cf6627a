// The Engine: one at a time, its resets, its time settings, and the life of objects and
// components from creation to deferred destruction.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/engine_internal.h"

namespace dm {

namespace {
// Set early in the constructor and cleared last in the destructor, so resets, component callbacks
// and shutdown hooks can all still call Engine::Get.
Engine* g_engine = nullptr;

// The list is built at the first call, so a registration made by another file's static initialiser
// finds it whatever the initialisation order.
std::vector<void (*)()>& EngineResets() {
  static std::vector<void (*)()> resets;
  return resets;
}
}  // namespace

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

// A function already listed is ignored, so each runs once per engine, in order of registration.
void RegisterEngineReset(void (*reset)()) {
  auto& resets = EngineResets();
  for (auto* r : resets)
    if (r == reset) return;
  resets.push_back(reset);
}

// The order matters: routines and delayed calls end first, then objects get their callbacks, then
// memory is freed, and hooks hear of the shutdown last.
Engine::~Engine() {
  // Routine frames may hold references into components: end them first.
  for (auto& e : impl_->routines)
    if (e->root) e->root.destroy();
  impl_->routines.clear();
  impl_->invokes.clear();
  // Roots first; DestroyNow takes each subtree with its callbacks.
  std::vector<GameObject*> roots;
  // Roots are gathered before any callback runs, because a callback may create objects and so grow
  // order_ during the loop.
  for (GameObject* g : order_)
    if (!g->transform().parent()) roots.push_back(g);
  for (GameObject* g : roots) {
    // Marked first, so a callback that calls Destroy on this root returns at once and queues
    // nothing.
    g->destroying_ = true;
    DestroyNow(g);
  }
  // Freed only after all the roots have had their callbacks, so one tree's OnDestroy can still
  // reach objects in another.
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

// Inside a fixed step this is the step length, so the same movement code works in OnFixedStep and
// in OnUpdate.
float Engine::deltaTime() const {
  return inFixed_ ? fixedDelta_ : static_cast<float>(delta_);
}

// Zero is allowed and stops game time, while unscaled time runs on. A refused value leaves the old
// scale in force.
void Engine::SetTimeScale(float s) {
  if (!std::isfinite(s) || s < 0) {
    Log::Error("time scale must be a finite number >= 0");
    return;
  }
  timeScale_ = s;
}

// Zero is refused because FrameBody subtracts this amount per physics step: the accumulator would
// never shrink and each frame would run to its step limit.
void Engine::SetFixedDeltaTime(float dt) {
  if (!std::isfinite(dt) || dt <= 0) {
    Log::Error("fixed step must be a finite number > 0");
    return;
  }
  fixedDelta_ = dt;
}

// The engine owns the object through order_. It is freed in ProcessDestroys or in the destructor,
// so callers must not delete it.
GameObject* Engine::CreateObject(std::string name, Transform* parent) {
  auto* go = new GameObject(std::move(name));
  ++treeChanges_;
  go->order_ = ++nextOrder_;
  order_.push_back(go);
  if (parent) {
    go->transform_.parent_ = parent;
    parent->children_.push_back(&go->transform_);
    go->activeInHierarchy_ = parent->gameObject()->activeInHierarchy() && go->activeSelf_;
  }
  return go;
}

// The flag goes on the root, so asking for a child keeps its whole tree.
void Engine::MakePersistent(GameObject* go) {
  if (!go) return;
  go->transform().root()->gameObject()->persistent_ = true;
}

// With a delay the object is only noted and stays fully alive. FrameBody calls Destroy again once
// that much game time has passed: asked at 10 with delay 2, it goes at about 12. The Ref covers an
// object that is gone sooner.
void Engine::Destroy(GameObject* go, float delay) {
  if (!go || go->destroying_) return;
  if (delay > 0) {
    impl_->delayedDestroys.push_back({Ref<GameObject>(go), time_, delay});
    return;
  }
  // The whole subtree is marked now, so walks and searches pass over it at once, while its
  // callbacks wait for ProcessDestroys. Only the top is queued, since DestroyNow collects the
  // children itself.
  ++treeChanges_;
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
  ++treeChanges_;
  c->destroying_ = true;
  impl_->componentDestroyQueue.push_back(c);
}

void Engine::BeginBatch() {
  ++batch_;
}

// Batches nest, and only the outermost end activates anything: after two BeginBatch calls the
// first EndBatch just lowers the count to 1.
void Engine::EndBatch() {
  if (batch_ <= 0) return;
  if (--batch_ > 0) return;
  // Take this batch's list: an OnCreate that instantiates opens a batch of its own, which
  // must flush only what it made (inside that call), not the rest of this one.
  auto pending = std::move(impl_->pendingActivation);
  // A moved-from vector has no promised content, so it is emptied explicitly before callbacks can
  // add to it.
  impl_->pendingActivation.clear();
  for (size_t i = 0; i < pending.size(); ++i) {
    Component* c = pending[i].get();
    // The component may have been freed, doomed or made inactive since it was queued. An inactive
    // one is not lost: RefreshActive flushes it when its object becomes active.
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

// OnCreate runs once, even for a disabled component; OnEnable follows only if it is enabled. Each
// flag is set before its callback, so a nested call can't run the same callback twice.
void Engine::Activate(Component* c) {
  if (c->destroying_) return;
  if (!c->created_) {
    c->created_ = true;
    c->OnCreate();
  }
  // Checked in full after OnCreate, which may have disabled, destroyed or already enabled the
  // component.
  if (c->enabled_ && !c->enabledCalled_ && c->owner_->activeInHierarchy() && !c->destroying_) {
    c->enabledCalled_ = true;
    // RunStarts compares this with the current frame: enabled in frame 7, a component gets OnStart
    // in frame 8 at the earliest.
    c->enableFrame_ = frame_;
    // Enabled again after its start, it has nothing to wait for.
    if (!c->started_) startsPending_ = true;
    c->OnEnable();
  }
}

// Keeps the callbacks paired: OnDisable runs only after an OnEnable, and a second call does
// nothing.
void Engine::Deactivate(Component* c) {
  if (c->enabledCalled_) {
    c->enabledCalled_ = false;
    c->OnDisable();
  }
}

void Engine::OnComponentAdded(Component* c) {
  ++treeChanges_;
  // The walk lists hold only components with a per-step handler, so adding another kind leaves
  // them valid.
  if (c->handlers_ & detail::kEveryStepHandler) walksStale_ = true;
  if (c->owner_->activeInHierarchy()) Flush(c);
}

void Engine::OnComponentEnabledChanged(Component* c) {
  // On an inactive object the change just stays in enabled_, which Activate reads later.
  if (!c->owner_->activeInHierarchy() || c->destroying_) return;
  if (c->enabled_) {
    Flush(c);
  } else {
    Deactivate(c);
  }
}

void Engine::OnActiveChanged(GameObject* go) {
  ++treeChanges_;
  Transform* p = go->transform().parent();
  RefreshActive(go, p ? p->gameObject()->activeInHierarchy() : true);
}

// Callbacks run only on objects whose effective state changes. An object that is itself switched
// off stays inactive when its parent comes on.
void Engine::RefreshActive(GameObject* go, bool parentActive) {
  bool now = parentActive && go->activeSelf_;
  if (now != go->activeInHierarchy_) {
    go->activeInHierarchy_ = now;
    // Goes by index because a callback may add components, which can move the vector's storage.
    for (size_t i = 0; i < go->components_.size(); ++i) {
      Component* c = go->components_[i].get();
      if (c->destroying_) continue;
      if (now) {
        Flush(c);
      } else {
        Deactivate(c);
        // Routines end when the object goes inactive, but not when just the component is disabled:
        // OnComponentEnabledChanged doesn't call this.
        StopAll(c);
      }
      // A callback may have flipped the object back; the nested call has handled it.
      if (go->activeInHierarchy_ != now) return;
    }
  }
  auto kids = go->transform().children();
  for (Transform* t : kids) RefreshActive(t->gameObject(), go->activeInHierarchy_);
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

// Repeats until both queues are empty, because an OnDestroy may destroy more. Each queue is moved
// out first, so new requests land in a fresh one.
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
      // Looked up only after the callbacks, which may have changed the component list.
      auto it = std::find_if(g->components_.begin(), g->components_.end(),
                             [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
      if (it != g->components_.end()) {
        c->life_->alive = false;
        walksStale_ = true;
        g->components_.erase(it);
      }
    }
    auto objs = std::move(impl_->destroyQueue);
    impl_->destroyQueue.clear();
    bool any = false;
    for (GameObject* g : objs) {
      // An earlier DestroyNow in this pass may have taken the object as part of its tree.
      if (!g->life_->alive) continue;
      DestroyNow(g);
      any = true;
    }
    if (any) {
      std::vector<GameObject*> dead;
      walksStale_ = true;
      // The dead leave order_ before the first delete, so the list holds no dangling pointer while
      // destructors run.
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
  // Two passes: the whole tree is disabled before the first OnDestroy, and every member still
  // exists while those callbacks run.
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
      // A component whose object was never active had no OnCreate, so it gets no OnDestroy.
      if (c->created_) c->OnDestroy();
    }
  ++treeChanges_;
  if (Transform* p = go->transform_.parent_) std::erase(p->children_, &go->transform_);
  go->transform_.parent_ = nullptr;
  go->transform_.Changed();
  for (GameObject* g : tree) {
    g->destroying_ = true;
    for (auto& c : g->components_) c->life_->alive = false;
    g->life_->alive = false;
  }
  EndRoutineFrames();
}

}  // namespace dm
