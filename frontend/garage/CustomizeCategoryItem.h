// A category button of the customisation window (rims, camber, suspension, skins).
#pragma once

#include <string>

#include "platform/engine.h"
#include "platform/ui.h"

class CustomizeCategoryItem : public dm::Component {
 public:
  int index = 0;
  dm::Ref<dm::ui::Sprite> portrait;
  dm::Ref<dm::ui::Label> title;
  std::string WordID;

  // The button's tap: opens this category.
  void OnClick();
  // The title follows the language whenever the button shows.
  void OnEnable() override;
};
