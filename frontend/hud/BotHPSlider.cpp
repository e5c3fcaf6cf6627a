#include "frontend/hud/BotHPSlider.h"

void BotHPSlider::UpdateSliderValue(float /*value*/) {}
void BotHPSlider::SetNickname(const std::string& /*nick*/) {}
void BotHPSlider::SetLevel(int /*level*/) {}
void BotHPSlider::SetAvatar(int /*id*/) {}
void BotHPSlider::SetLeaderMark(bool /*state*/) {}
void BotHPSlider::HideSlider() {}
void BotHPSlider::DestroyCanvas() {}
void BotHPSlider::OnCreate() {}
void BotHPSlider::OnDestroy() {}
