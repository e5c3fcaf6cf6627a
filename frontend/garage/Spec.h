// One stat bar of the garage and the upgrade window: the catalogue's base value, the value the
// car has at its level, and the "+" preview of the next level.
#pragma once

#include "platform/engine.h"
#include "platform/ui.h"

class Spec : public dm::Component {
 public:
  dm::Ref<dm::ui::Sprite> fill;     // the base value
  dm::Ref<dm::ui::Sprite> fillFut;  // the upgraded (or previewed) value
  dm::Ref<dm::ui::Label> text;
  dm::Ref<dm::GameObject> plusGO;
  dm::Ref<dm::ui::Label> plusAmount;
  int level = 0;
  float originalValue = 0;
  float maximumValue = 1;

  void InitMe(int lev, float orig, float max);
  void UpdateLevel(int lev);
  void ShowPlus();
  void HidePlus();
  // base + base x 0.03 x lev, in the single precision the stats use.
  float ValueAt(int lev) const;
};
