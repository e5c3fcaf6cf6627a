// A car's tile in the garage's list: its portraits, name, owned and premium marks, and the
// purchase handling of an unlock while the garage is shown.
#pragma once

#include "frontend/widgets/Item.h"
#include "platform/engine.h"
#include "platform/ui.h"
#include "state/CarInfo.h"

class CarItem : public Item {
 public:
  dm::Ref<dm::ui::Label> label;
  dm::Ref<dm::ui::Sprite> portrait2;
  Quorvel::CarInfo myInfo;
  dm::Ref<dm::GameObject> unlocked;
  dm::Ref<dm::GameObject> premCarIcon;

  void ResetStart() override;
  void Unlock() override;
  void Select() override {}
  void OnClick() override;

  void OnEnable() override;
  void OnDisable() override;

 private:
  void Bought();
  dm::EventToken token_ = 0;
};
