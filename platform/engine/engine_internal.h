// The engine's own bookkeeping, shared by the files that carry out its parts (the frame loop,
// routines, delayed calls, scenes, templates). Not for use outside platform/engine/.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine.h"

namespace dm {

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

}  // namespace dm
