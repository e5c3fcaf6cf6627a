// What the HUD draws for an indicator-kit mark (a gate, a coin, a car): an icon at the mark's
// screen point while the point is in view, and at the screen's edge with a pointer towards it
// while it is not. The drawn mark lives under the match HUD ("MatchUI/HUD"), so it hides with
// the HUD; it follows the mark's colour and goes away with the mark.
#pragma once

#include "platform/engine.h"
#include "platform/ui.h"

class IndicatorLook : public dm::Component {
 public:
  float iconSize = 22;
  float pointerSize = 9;

  // The drawn mark, once the HUD has one (null before the first late frame or without a HUD).
  dm::GameObject* mark() const { return mark_.get(); }

  void OnLateUpdate() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void MakeMark();
  dm::Ref<dm::ui::Indicator> indicator_;
  dm::Ref<dm::GameObject> mark_;
  dm::Ref<dm::ui::Sprite> icon_;
  dm::Ref<dm::ui::Sprite> pointer_;
};
