// A stat button of the upgrade window: its level over 10 (or "MAX") and its icon.
#pragma once

#include <string>

#include "platform/engine.h"
#include "platform/ui.h"

class SpecItem : public dm::Component {
 public:
  int index = 0;
  dm::Ref<dm::ui::Label> levelTxt;
  dm::Ref<dm::ui::Sprite> border;
  dm::Ref<dm::ui::Sprite> icon;

  // "MAX" above level 9, else the level followed by "/10".
  static std::string LevelText(int level);
  void SetLevel(int level);
  // The button's tap: selects this stat.
  void OnClick();
};
