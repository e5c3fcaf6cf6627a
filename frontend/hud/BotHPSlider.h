// The bar and tag over a car: health, trailing damage, leader crown, name, level and avatar.
// One per car, on the world-space plate "BotCanvas" that the car's health makes.
#pragma once

#include <string>

#include "gameplay/car/CarHealthBar.h"
#include "platform/engine.h"
#include "platform/tween.h"
#include "platform/ui.h"

class BotHPSlider : public CarHealthBar {
 public:
  dm::Ref<dm::GameObject> canvas;
  dm::Ref<dm::ui::Slider> _slider;
  dm::Ref<dm::ui::Sprite> _fillImage;
  dm::Ref<dm::ui::Sprite> _damageImage;
  dm::Ref<dm::GameObject> _leaderMark;
  dm::Ref<dm::ui::Label> _nickName;
  dm::Ref<dm::ui::Label> _level;
  dm::Ref<dm::GameObject> _levelObject;
  dm::Ref<dm::ui::Sprite> _avatar;
  dm::Ref<dm::GameObject> SliderBack;
  dm::Ref<dm::GameObject> SliderFill;
  dm::ui::Gradient hpColorGradient;
  dm::TweenHandle doFill;

  void UpdateSliderValue(float value) override;
  void SetNickname(const std::string& nick) override;
  void SetLevel(int level) override;
  void SetAvatar(int id) override;
  void SetLeaderMark(bool state) override;
  void HideSlider() override;
  dm::Color HealthColor(float value) const override;
  void DestroyCanvas();

  void OnCreate() override;
  void OnDestroy() override;
};
