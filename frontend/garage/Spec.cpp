#include "frontend/garage/Spec.h"

#include "state/GameConstants.h"

namespace {
void SetFill(dm::Ref<dm::ui::Sprite>& s, float f) {
  if (s) s->SetFillAmount(f);
}
}  // namespace

float Spec::ValueAt(int lev) const {
  return originalValue + originalValue * GameConstants::UpgradeStepValue * static_cast<float>(lev);
}

void Spec::InitMe(int lev, float orig, float max) {
  originalValue = orig;
  maximumValue = max;
  UpdateLevel(lev);
  if (fillFut) fillFut->gameObject()->SetActive(originalValue < ValueAt(level));
}

void Spec::UpdateLevel(int lev) {
  level = lev;
  const float v = ValueAt(level);
  SetFill(fill, originalValue / maximumValue);
  if (text) text->text = dm::ui::format::Number(v);
  // The upgraded part of the bar is the value the car has now; the next level's value shows only
  // with the "+" preview, so the garage's bars never overstate the car.
  SetFill(fillFut, v / maximumValue);
}

void Spec::ShowPlus() {
  if (plusGO) plusGO->SetActive(true);
  if (fillFut) fillFut->gameObject()->SetActive(true);
  if (plusAmount)
    plusAmount->text =
        "+" + dm::ui::format::Number(originalValue * GameConstants::UpgradeStepValue);
  SetFill(fillFut, ValueAt(level + 1) / maximumValue);
}

void Spec::HidePlus() {
  if (plusGO) plusGO->SetActive(false);
  SetFill(fillFut, ValueAt(level) / maximumValue);
}
