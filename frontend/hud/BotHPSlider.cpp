/*
 * Drives a bot's health bar with its name, level, avatar and leader mark. A new value moves the
 * slider and colour at once, while the damage image follows later through the doFill tween.
 */
#include "frontend/hud/BotHPSlider.h"

#include <algorithm>

#include "state/GameData.h"

void BotHPSlider::OnCreate() {
  canvas = gameObject();
  SetLeaderMark(false);
  if (_leaderMark) _leaderMark->SetActive(false);
  SetLevel(0);
  SetAvatar(-1);
}

void BotHPSlider::OnDestroy() {
  // The tween's callbacks hold a bare pointer to the damage image, so it must not outlive the bar.
  doFill.Kill();
}

void BotHPSlider::UpdateSliderValue(float value) {
  if (_slider) _slider->SetValue(value);
  if (_damageImage) {
    // A further hit replaces the pending tween, so two never write the same fill.
    doFill.Kill();
    dm::ui::Sprite* img = _damageImage.get();
    doFill = dm::Tween::Fill(
                 img, [img] { return img->fillAmount(); },
                 [img](float f) { img->SetFillAmount(f); }, value, 0.25f)
                 .SetDelay(1);
  }
  if (_fillImage) _fillImage->color = hpColorGradient.Evaluate(std::clamp(value, 0.0f, 1.0f));
}

void BotHPSlider::SetNickname(const std::string& nick) {
  // A nickname is another player's own text: shown as typed, never as markup.
  if (_nickName) _nickName->text = dm::ui::EscapeMarkup(nick);
}

void BotHPSlider::SetLevel(int level) {
  if (level <= 0) {
    if (_levelObject) _levelObject->SetActive(false);
    return;
  }
  if (_levelObject) _levelObject->SetActive(true);
  if (_level) _level->text = std::to_string(level);
}

void BotHPSlider::SetAvatar(int id) {
  if (!_avatar) return;
  if (id < 0) {
    _avatar->gameObject()->SetActive(false);
    return;
  }
  _avatar->gameObject()->SetActive(true);
  const auto& avas = GameData::ProfileData().avasInfos;
  // An id past the end of the list keeps the sprite already set.
  if (id < static_cast<int>(avas.size())) _avatar->spriteName = avas[id].shopIcon;
}

void BotHPSlider::SetLeaderMark(bool state) {
  if (_leaderMark && _leaderMark->activeSelf() != state) _leaderMark->SetActive(state);
}

void BotHPSlider::HideSlider() {
  if (SliderBack) SliderBack->SetActive(false);
  if (SliderFill) SliderFill->SetActive(false);
}

dm::Color BotHPSlider::HealthColor(float value) const {
  return hpColorGradient.Evaluate(std::clamp(value, 0.0f, 1.0f));
}

void BotHPSlider::DestroyCanvas() {
  // OnCreate set canvas to this component's own object, so the component goes with it.
  if (canvas) dm::Destroy(canvas.get());
}
