// Scenes by name, loaded at the end of a frame or asynchronously.
#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/engine_internal.h"

namespace dm {

void Engine::RegisterScene(SceneInfo info) {
  std::string n = info.name;
  // The name was copied out before the move; registering the same name again replaces the earlier
  // scene.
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
  // Only noted here; DoSceneChange does the work, and a second request before then replaces the
  // first.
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

void Engine::DoSceneChange() {
  if (!impl_->pendingScene) return;
  std::string name = *impl_->pendingScene;
  // Cleared before the build, so a scene that asks for another one while it loads keeps its
  // request.
  impl_->pendingScene.reset();
  auto it = impl_->scenes.find(name);
  if (it == impl_->scenes.end()) return;
  for (GameObject* g : order_)
    if (!g->transform().parent() && !g->persistent_) Destroy(g);
  // Old objects are dealt with before the new scene builds, so the two don't mix.
  ProcessDestroys();
  activeScene_ = name;
  // Zero or less keeps the step already in use.
  if (it->second.fixedStep > 0) fixedDelta_ = it->second.fixedStep;
  {
    // The batch closes with this block, before listeners hear of the scene.
    BuildBatch batch;
    if (it->second.build) it->second.build();
  }
  sceneLoaded.Invoke(activeScene_);
}

}  // namespace dm
