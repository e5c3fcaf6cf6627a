// One tile of the room wizard's mode row (race, derby, free ride): its entrance tweens.
#pragma once

#include "platform/engine.h"
#include "platform/ui.h"

class ModeItemOnline : public dm::Component {
 public:
  int index = 0;  // its place in the row
  dm::Ref<dm::ui::TweenAlpha> ta;
  dm::Ref<dm::ui::TweenScale> ts;

  void OnStart() override;
  void OnEnable() override;
};
