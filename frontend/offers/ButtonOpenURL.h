// A menu button that opens one of the game's links with the system.
#pragma once

#include <string>

#include "platform/engine.h"

class ButtonOpenURL : public dm::Component {
 public:
  enum class UrlType { privacypolicy = 0, discord = 1, moregames = 2, rateus = 3 };
  UrlType urlType = UrlType::privacypolicy;

  // The link of a type (the settings behind GameConstants).
  static std::string UrlOf(UrlType type);
  void OpenURL();
};
