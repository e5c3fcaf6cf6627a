// Initialises the social platform service when its scene object wakes and reports the
// application's activation.
#pragma once

#include <string>

#include "platform/engine.h"

class SocialAnalyticsProvider : public dm::Component {
 public:
  bool isInitialized = false;

  void OnCreate() override;
  // Kept for screens that report to the social service; they only write a warning line.
  void SendEvent(const std::string& name);
  void SendPurchase(const std::string& item, float price);
  void SendLevel(int level);
};
