// Shows the player's user id and copies it to the clipboard (the id friends add).
#pragma once

#include "platform/engine.h"
#include "platform/ui.h"

class ButtonCopyID : public dm::Component {
 public:
  dm::Ref<dm::ui::Label> idText;

  // False when there is no online identity yet (before the first connection): nothing copied.
  bool CopyID();
  void OnStart() override;
};
