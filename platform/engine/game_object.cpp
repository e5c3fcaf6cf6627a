// GameObject: components, the active flag, and finding objects by name, path and tag.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine.h"

namespace dm {

GameObject::GameObject(std::string n) : name(std::move(n)), transform_(this) {}

GameObject::~GameObject() = default;

// Owner, handlers and list entry must be in place before OnComponentAdded, which reads them and
// may run OnCreate before it returns.
void GameObject::Attach(std::unique_ptr<Component> c, uint8_t handlers) {
  Component* raw = c.get();
  raw->owner_ = this;
  raw->handlers_ = handlers;
  components_.push_back(std::move(c));
  Engine::Get().OnComponentAdded(raw);
}

// Changes only the object's own flag. Whether it is really active depends on its parents too,
// which OnActiveChanged works out.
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

// False means that f asked to stop, and it ends the whole walk. A skipped subtree returns true, so
// its siblings are still visited.
bool GameObject::VisitTreeImpl(bool includeInactive,
                               const std::function<bool(const GameObject&)>& f) const {
  if (!includeInactive && !activeInHierarchy_) return true;
  if (IsDestroying()) return true;
  if (!f(*this)) return false;
  for (Transform* c : transform_.children())
    if (!c->gameObject()->VisitTreeImpl(includeInactive, f)) return false;
  return true;
}

// A plain name matches an active object at any depth. With a slash, "A/B/C" looks for a root named
// A and hands "B/C" to its transform.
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
    // The root's own active flag isn't tested here, because activeInHierarchy on the object found
    // already depends on its ancestors.
    if (g->IsDestroying() || g->transform().parent() || g->name != rootName) continue;
    if (Transform* t = g->transform().Find(rest); t && t->gameObject()->activeInHierarchy())
      return t->gameObject();
  }
  return nullptr;
}

// Inactive and doomed objects are passed over; null means that no object matched.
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

}  // namespace dm
