// Templates by resource path, and instantiating them in one batch.
#include <memory>
#include <string>

#include "platform/engine/engine_internal.h"

namespace dm {

GameObject* Engine::Instantiate(const Template& t, Transform* parent) {
  // Building and parenting both happen inside the batch, and a null result still reaches EndBatch,
  // so the two calls stay paired.
  BeginBatch();
  GameObject* go = t.builder() ? t.builder()() : nullptr;
  // With false the local pose from the builder is kept and now counts relative to the parent.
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
    // The pose is in world space, so it is set after parenting: under an unturned, unscaled parent
    // at x = 10, a pos of x = 12 becomes local x = 2. Set earlier, it would be taken as local.
    go->transform().SetPosition(pos);
    go->transform().SetRotation(rot);
  }
  EndBatch();
  if (!go) Log::Alert("template '" + t.path() + "' built nothing");
  return go;
}

void Engine::RegisterTemplate(const std::string& path, Template::Builder b) {
  // Registering a path again replaces its template for later loads.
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

}  // namespace dm
