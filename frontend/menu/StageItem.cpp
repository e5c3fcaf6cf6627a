/*
 * Handles a tile's taps and its entrance animation. A tap first writes the tile's index into the
 * session, as the stage or, for a biome, as the race, and then calls ModeSelector, which reads it
 * from there. A shown lock container stops both kinds of tap.
 */
#include "frontend/menu/StageItem.h"

#include "frontend/menu/ModeSelector.h"
#include "state/SessionData.h"

namespace {
void Hide(const dm::Ref<dm::GameObject>& go) {
  if (go && go->activeSelf()) go->SetActive(false);
}
bool Shown(const dm::Ref<dm::GameObject>& go) {
  return go && go->activeSelf();
}
}  // namespace

void StageItem::OnClick() {
  if (isBiome)
    ClickMeAsMapItem();
  else
    SelectStage();
}

void StageItem::SelectStage() {
  if (Shown(lockContainer)) return;
  SessionData::Instance()->currentStage = index;
  if (ModeSelector* m = ModeSelector::Instance.get()) m->SelectMode(0);
}

void StageItem::ClickMeAsMapItem() {
  if (Shown(lockContainer)) return;
  SessionData::Instance()->currentRace = index;
  if (ModeSelector* m = ModeSelector::Instance.get()) m->ThroughGarage(&ModeSelector::ClickScene);
}

void StageItem::HideStates() {
  Hide(lockContainer);
  Hide(unlockContainer);
  Hide(doneContainer);
}

// Both tiles cascade in the same way, one tile every 0.1 s.
void StageItem::InitTweens() {
  // The index must be set already: tile 3 starts after 0.3 s.
  float delay = static_cast<float>(index) * 0.1f;
  auto* alpha = gameObject()->AddComponent<dm::ui::TweenAlpha>();
  alpha->from = 0;
  alpha->to = 1;
  alpha->duration = 0.15f;
  alpha->delay = delay;
  alpha->SetEnabled(false);
  auto* scale = gameObject()->AddComponent<dm::ui::TweenScale>();
  scale->from = dm::Vec3{1.5f, 1.5f, 1.5f};
  scale->to = dm::Vec3::One();
  scale->duration = 0.15f;
  scale->delay = delay;
  scale->SetEnabled(false);
  ta = alpha;
  ts = scale;
  // No earlier enabling could play these tweens, since they didn't exist yet, so the first run is
  // started by hand.
  OnEnable();
}

// Replays the entrance at each enabling; before InitTweens both references are empty and are
// skipped.
void StageItem::OnEnable() {
  for (dm::ui::Tweener* t :
       {static_cast<dm::ui::Tweener*>(ta.get()), static_cast<dm::ui::Tweener*>(ts.get())})
    if (t) {
      t->ResetToBeginning();
      t->PlayForward();
    }
}
