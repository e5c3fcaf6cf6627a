// One line of the match chat: the label the chat writes the sender and the text into.
#pragma once

#include <string>

#include "platform/engine.h"
#include "platform/ui.h"

class ChatLine : public dm::Component {
 public:
  dm::Ref<dm::ui::Label> text;

  // Sets the label as it stands (the caller escapes what came from other players).
  void Line(const std::string& line);

  void OnCreate() override;
};
