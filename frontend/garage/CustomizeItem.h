// A rim or skin tile of the customisation window; its lock carries the category's coin price.
#pragma once

#include "frontend/widgets/Item.h"
#include "platform/engine.h"
#include "platform/ui.h"

class CustomizeItem : public Item {
 public:
  dm::Ref<dm::ui::Label> title;

  void ResetStart() override { Item::ResetStart(); }
  void Unlock() override { Item::Unlock(); }
  void OnClick() override;

  void OnEnable() override;
  void OnDisable() override;

 private:
  dm::EventToken token_ = 0;
};
