/*
 * Turns a tap on a map tile into the session's race choice and shows the tile's bonus targets with
 * their saved progress. A tap copies the race's limits and rewards into the session before the
 * selector moves on through the garage. The appearance tweens are created once by InitTweens and
 * replayed whenever the tile is enabled.
 */
#include "frontend/menu/MapItem.h"

#include "frontend/menu/ModeSelector.h"
#include "gameplay/scoring/BonusTargetItem.h"
#include "platform/localization.h"
#include "state/GameData.h"
#include "state/ModeData.h"
#include "state/SessionData.h"

void MapItem::ClickMe() {
  if (locked && locked->activeSelf()) return;
  SessionData& s = *SessionData::Instance();
  s.currentRace = index;
  // Without a catalogue entry the session's tables are left as they are.
  if (modeData) {
    const auto& times = modeData->GetTimes();
    const auto& rewards = modeData->GetRewards();
    s.timeReqs.assign(times.begin(), times.end());
    s.rewards.assign(rewards.begin(), rewards.end());
    s.expRewards = s.rewards;
  }
  if (ModeSelector* m = ModeSelector::Instance.get()) m->ThroughGarage(&ModeSelector::ClickScene);
}

void MapItem::InitTargetItems(int mode, int stage) {
  if (bonusTargetParent) {
    for (dm::Transform* child : bonusTargetParent->transform()->children()) {
      // Hidden before being destroyed, so old rows are out of sight even if their destruction
      // completes later.
      child->gameObject()->SetActive(false);
      dm::Destroy(child->gameObject());
    }
  }
  bonusTargetItems.clear();
  if (!modeData) {
    if (bonusTargetContainer) bonusTargetContainer->SetActive(false);
    return;
  }
  const auto& targets = modeData->targetsInfos;
  if (bonusTargetContainer) bonusTargetContainer->SetActive(!targets.empty());
  if (!bonusTargetItemPrefab || !bonusTargetParent) return;
  auto& saved = GameData::SavedValues().GetRace(mode, stage, index);
  for (size_t i = 0; i < targets.size(); ++i) {
    dm::GameObject* go =
        dm::Instantiate(*bonusTargetItemPrefab, &bonusTargetParent->gameObject()->transform());
    bonusTargetParent->Reposition();
    auto* row = go->GetComponent<BonusTargetItem>();
    // A skipped row makes bonusTargetItems shorter than the target list, so its positions need not
    // match target numbers.
    if (!row) continue;
    if (row->title) row->title->text = dm::Texts::Get(targets[i].wordID);
    if (row->progress)
      row->progress->text = dm::ui::format::Number(targets[i].target, targets[i].targetFormat);
    // Saved flags go by the target's catalogue position. A completed target shows its done mark in
    // place of the number.
    if (saved.LoadTarget(static_cast<int>(i))) {
      if (row->progress) row->progress->gameObject()->SetActive(false);
      if (row->done) row->done->gameObject()->SetActive(true);
    }
    bonusTargetItems.push_back(row);
  }
}

void MapItem::InitTweens() {
  // Tiles appear one after another: index 3 waits 0.3 s.
  float delay = static_cast<float>(index) * 0.1f;
  auto* alpha = gameObject()->AddComponent<dm::ui::TweenAlpha>();
  alpha->from = 0;
  alpha->to = 1;
  alpha->duration = 0.15f;
  alpha->delay = delay;
  // Kept off until both tweens are fully set up; OnEnable starts them together.
  alpha->SetEnabled(false);
  auto* scale = gameObject()->AddComponent<dm::ui::TweenScale>();
  scale->from = dm::Vec3{1.5f, 1.5f, 1.5f};
  scale->to = dm::Vec3::One();
  scale->duration = 0.15f;
  scale->delay = delay;
  scale->SetEnabled(false);
  ta = alpha;
  ts = scale;
  // Called by hand, because an earlier enable found ta and ts still empty.
  OnEnable();
}

void MapItem::OnEnable() {
  for (dm::ui::Tweener* t :
       {static_cast<dm::ui::Tweener*>(ta.get()), static_cast<dm::ui::Tweener*>(ts.get())})
    if (t) {
      t->ResetToBeginning();
      t->PlayForward();
    }
}
