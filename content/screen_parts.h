// Small builders the authored screens share: a node under a parent, a picture on it, a label.
#pragma once

#include <string>

#include "platform/engine.h"
#include "platform/ui.h"

namespace screen {

inline dm::GameObject* Node(const std::string& name, dm::GameObject* parent, dm::Vec3 pos = {},
                            bool active = true) {
  dm::GameObject* go = dm::CreateObject(name, parent ? &parent->transform() : nullptr);
  go->transform().SetLocalPosition(pos);
  if (!active) go->SetActive(false);
  return go;
}

inline dm::ui::Sprite* Picture(dm::GameObject* go, float w, float h, int depth = 0) {
  auto* s = go->AddComponent<dm::ui::Sprite>();
  s->width = w;
  s->height = h;
  s->depth = depth;
  return s;
}

inline dm::ui::Label* Text(dm::GameObject* parent, const std::string& name,
                           const std::string& text = "", dm::Vec3 pos = {}) {
  auto* l = Node(name, parent, pos)->AddComponent<dm::ui::Label>();
  l->text = text;
  return l;
}

}  // namespace screen
