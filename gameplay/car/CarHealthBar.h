// The bar and name plate over a car as its health and its race record drive it. The plate is the
// HUD's (BotHPSlider, made from the template "BotCanvas"), which stands on the match, so the car
// declares what it needs here.
#pragma once

#include <string>

#include "platform/engine.h"

class CarHealthBar : public dm::Component {
 public:
  // The health left, 0 to 1.
  virtual void UpdateSliderValue(float value) = 0;
  // The leader's crown: the car leads the race.
  virtual void SetLeaderMark(bool state) = 0;
  virtual void SetNickname(const std::string& nick) = 0;
  // 0 or below hides the level badge.
  virtual void SetLevel(int level) = 0;
  // Below 0 hides the avatar; an index beyond the avatar catalogue keeps the picture it had.
  virtual void SetAvatar(int id) = 0;
  // The bar goes, the tag stays (the own car online).
  virtual void HideSlider() = 0;
  // The bar's colour at this health (0 to 1); the car's off-screen mark takes it too.
  virtual dm::Color HealthColor(float value) const = 0;
};
