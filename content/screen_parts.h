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

// The screens' panel colour: a dark slate the white labels read well on (opaque, so the fades
// of alpha keep their meaning).
inline constexpr dm::Color kPanelColor{0.1f, 0.13f, 0.19f, 1};
inline constexpr dm::Color kGold{1.0f, 0.78f, 0.2f, 1};

inline dm::ui::Sprite* Picture(dm::GameObject* go, float w, float h, int depth = 0) {
  auto* s = go->AddComponent<dm::ui::Sprite>();
  s->color = kPanelColor;
  s->width = w;
  s->height = h;
  s->depth = depth;
  return s;
}

inline dm::ui::Label* Text(dm::GameObject* parent, const std::string& name,
                           const std::string& text = "", dm::Vec3 pos = {}) {
  auto* l = Node(name, parent, pos)->AddComponent<dm::ui::Label>();
  l->text = text;
  // A label on a picture is drawn over it.
  if (auto* under = parent ? parent->GetComponent<dm::ui::Widget>() : nullptr)
    l->depth = under->depth + 1;
  return l;
}

}  // namespace screen
