// One tile of the offers carousel.
#pragma once

#include <string>

#include "platform/engine.h"
#include "platform/ui.h"

class OfferItem : public dm::Component {
 public:
  dm::Ref<dm::ui::Sprite> offerIcon;
  dm::Ref<dm::ui::Label> offerName;
  dm::Ref<dm::ui::Label> offerDesc;
  dm::Ref<dm::ui::Label> offerTime;
  // The title's localization key, filled in by the carousel; while it is empty, OnEnable leaves
  // the label alone.
  std::string WordID;

  void OnEnable() override;
};
