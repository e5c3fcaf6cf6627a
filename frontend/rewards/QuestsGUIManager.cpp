/*
 * Builds the quest rows and keeps them in step with QuestsManager, which holds the targets, the
 * progress listeners and the collected flags. CreateItems makes the rows once and fills in their
 * fixed data; UpdateItems then redraws their changing state and ends in UpdateBtnX2, which adds up
 * what can be collected now. Rows find the screen through Instance and call UpdateBtnX2 after each
 * payout. When the quests are replaced, UpdateAllQuests discards the rows and builds new ones.
 */
#include "frontend/rewards/QuestsGUIManager.h"

#include <algorithm>

#include "frontend/rewards/ButtonCollectAllQuestsX2.h"
#include "frontend/rewards/FreeMoney.h"
#include "frontend/rewards/QuestItem.h"
#include "gameplay/scoring/Listener.h"
#include "gameplay/scoring/QuestsManager.h"
#include "platform/localization.h"
#include "state/GameConstants.h"
#include "state/SessionData.h"

dm::Ref<QuestsGUIManager> QuestsGUIManager::Instance;

namespace {
void ForgetQuestsScreen() {
  QuestsGUIManager::Instance.reset();
}
// A new engine starts without the last run's quests screen.
[[maybe_unused]] const bool kResetRegistered = (dm::RegisterEngineReset(&ForgetQuestsScreen), true);

void SetShown(const dm::Ref<dm::GameObject>& go, bool f) {
  if (go && go->activeSelf() != f) go->SetActive(f);
}
void SetText(const dm::Ref<dm::ui::Label>& label, const std::string& text) {
  if (label) label->text = text;
}
// A slot with no manager or no listener counts as having made no progress.
float Progress(int i) {
  QuestsManager* qm = QuestsManager::Instance.get();
  Listener* l = qm ? qm->GetListener(i) : nullptr;
  return l ? l->GetValue() : 0.0f;
}
bool Collected(int i) {
  QuestsManager* qm = QuestsManager::Instance.get();
  return qm && i >= 0 && static_cast<size_t>(i) < qm->currentCollected.size() &&
         qm->currentCollected[static_cast<size_t>(i)];
}
// The quest slots the screen shows: the manager may hold fewer than MaxDailies when the
// catalogue's pool is short.
int Slots() {
  QuestsManager* qm = QuestsManager::Instance.get();
  if (!qm) return 0;
  return std::min(GameConstants::MaxDailies, static_cast<int>(qm->currentTargets.size()));
}
}  // namespace

void QuestsGUIManager::OnCreate() {
  Instance = this;
  QuestsScreen::Current = this;
}

void QuestsGUIManager::OnDestroy() {
  // Another screen may have registered itself in the meantime, so each reference is cleared only
  // if it still points here.
  if (Instance.get() == this) Instance.reset();
  if (QuestsScreen::Current.get() == this) QuestsScreen::Current.reset();
}

void QuestsGUIManager::OnStart() {
  SetShown(alertGO, SessionData::Instance()->isAnyDailyDone);
}

void QuestsGUIManager::OnUpdate() {
  if (QuestsManager* qm = QuestsManager::Instance.get())
    SetText(questsUpdatedTxt, dm::ui::format::TimeSpan(qm->timer, "hh\\:mm\\:ss"));
}

bool QuestsGUIManager::Collectable(int i) {
  QuestsManager* qm = QuestsManager::Instance.get();
  const BonusTargetInfo* t = qm ? qm->GetTarget(i) : nullptr;
  // Reaching the target exactly is enough: 5 out of 5 is collectable, until the slot is marked
  // collected.
  return t && !Collected(i) && Progress(i) >= t->target;
}

void QuestsGUIManager::CreateItems() {
  // The rows are built once; later calls only redraw them until UpdateAllQuests clears the flag.
  if (itemsCreated) {
    UpdateItems();
    return;
  }
  itemsCreated = true;
  dm::ui::Panel* panel = dailyScroll ? dailyScroll->panel() : nullptr;
  if (btnFreeMoney) btnFreeMoney->SetWidth(panel);
  QuestsManager* qm = QuestsManager::Instance.get();
  // Slots() is 0 without a manager, so the loop body can use qm without a check of its own.
  for (int i = 0; i < Slots() && dailyPrefab && dailyGrid; ++i) {
    dm::GameObject* go = dm::Instantiate(*dailyPrefab, dailyGrid->transform());
    QuestItem* row = go ? go->GetComponentInChildren<QuestItem>(true) : nullptr;
    if (!row) continue;
    row->SetWidth(panel);
    dailyItems.push_back(row);
    const BonusTargetInfo* t = qm->GetTarget(i);
    SetText(row->description, dm::Texts::Get(t->wordID));
    row->index = i;
    // The row keeps the key to look its title up again each time it is enabled.
    row->wordID = t->wordID;
    row->cashReward = t->rewardCash;
    row->expReward = t->rewardExp;
    SetText(row->reward, std::to_string(t->rewardCash));
    SetText(row->x1reward, std::to_string(t->rewardCash));
    SetText(row->x2reward, std::to_string(2 * t->rewardCash));
  }
  UpdateItems();
  // The layout waits until all the rows exist and have been drawn, and the scroll position is
  // reset last, on the finished grid.
  if (dailyGrid) {
    dailyGrid->SetEnabled(true);
    dailyGrid->Reposition();
  }
  if (dailyScroll) dailyScroll->ResetPosition();
}

void QuestsGUIManager::UpdateItems() {
  // Drawing the rows counts as the player having looked at them, so both the session flag and the
  // visible mark are cleared.
  SessionData::Instance()->isAnyDailyDone = false;
  SetShown(alertGO, false);
  QuestsManager* qm = QuestsManager::Instance.get();
  for (auto& row : dailyItems) {
    if (!row || !qm) continue;
    const BonusTargetInfo* t = qm->GetTarget(row->index);
    if (!t) continue;
    // All three groups go off first, so the one switched on below is the only one left showing.
    SetShown(row->groupUndone, false);
    SetShown(row->groupDone, false);
    SetShown(row->groupCollected, false);
    float value = Progress(row->index);
    bool collected = Collected(row->index);
    std::string goal = dm::ui::format::Number(t->target, t->targetFormat);
    if (value >= t->target) {
      SetShown(collected ? row->groupCollected : row->groupDone, true);
      if (row->progressFill) row->progressFill->SetFillAmount(1);
      // Progress past the target is not shown: 12 on a target of 10 still reads as the goal over
      // itself, with a full bar.
      SetText(row->progressTxt, goal + "/" + goal);
    } else {
      // The collected flag wins over progress, so a paid slot stays collected even when its value
      // is below the target.
      SetShown(collected ? row->groupCollected : row->groupUndone, true);
      // Progress of 3 on a target of 12 fills the bar to 0.25; a target of 0 or less gives an
      // empty bar instead of a division by zero.
      if (row->progressFill)
        row->progressFill->SetFillAmount(t->target > 0 ? value / t->target : 0);
      SetText(row->progressTxt, dm::ui::format::Number(value, t->targetFormat) + "/" + goal);
    }
  }
  UpdateBtnX2();
}

void QuestsGUIManager::UpdateBtnX2() {
  if (!btnX2) return;
  int sum = 0;
  bool any = false;
  for (int i = 0; i < Slots(); ++i) {
    if (!Collectable(i)) continue;
    any = true;
    // Collectable(i) has just returned true, which proves that the manager and the target exist.
    sum += QuestsManager::Instance->GetTarget(i)->rewardCash;
  }
  QuestsManager* qm = QuestsManager::Instance.get();
  bool ready = qm && qm->isReadyToCollectFreeMoney;
  btnX2->gameObject()->SetActive(any || ready);
  // Every part counts double: open rewards of 100 and 150 give 500, plus twice the free-money
  // reward if that is ready.
  int total = 2 * sum + (ready ? 2 * GameConstants::FreeMoneyReward : 0);
  SetText(btnX2->rewardText, std::to_string(total));
}

void QuestsGUIManager::ClearAll() {
  for (auto& row : dailyItems)
    if (row) dm::Destroy(row->gameObject());
  // The references go too, so that UpdateItems does not walk over destroyed rows.
  dailyItems.clear();
}

void QuestsGUIManager::UpdateAllQuests() {
  // The flag must be cleared before CreateItems, which would otherwise only refresh the emptied
  // list and build nothing.
  itemsCreated = false;
  ClearAll();
  CreateItems();
}

void QuestsGUIManager::MakeFreeAgain() {
  if (btnFreeMoney) btnFreeMoney->MakeFreeAgain();
}

void QuestsGUIManager::HidePopup() {
  SetShown(myPopup, false);
}
