/*
 * Gives one quest row its width, its localized title and its payout. The quests screen creates the
 * row and fills in its slot index, rewards and text key. The single tap, the watched video and
 * CollectX2 all end in ButtonX1, where the manager's collected flag for that slot stops a second
 * payment.
 */
#include "frontend/rewards/QuestItem.h"

#include <cmath>

#include "frontend/rewards/QuestsGUIManager.h"
#include "gameplay/scoring/Listener.h"
#include "gameplay/scoring/QuestsManager.h"
#include "platform/localization.h"
#include "state/AdsManager.h"
#include "state/CurrencyManager.h"
#include "state/GameData.h"

namespace {
void SetShown(const dm::Ref<dm::GameObject>& go, bool f) {
  if (go && go->activeSelf() != f) go->SetActive(f);
}
bool SlotCollected(int i) {
  QuestsManager* qm = QuestsManager::Instance.get();
  return qm && i >= 0 && static_cast<size_t>(i) < qm->currentCollected.size() &&
         qm->currentCollected[static_cast<size_t>(i)];
}
}  // namespace

float QuestRows::RowWidth(const dm::ui::Panel& panel) {
  // A panel 700.5 wide gives 670.5, which becomes 670.
  return std::trunc(panel.width() - 30);
}

void QuestItem::OnEnable() {
  // A row may be enabled before CreateItems has set wordID; the title it already has is then kept.
  if (description && !wordID.empty()) description->text = dm::Texts::Get(wordID);
}

void QuestItem::OnStart() {
  if (w && !isW) SetWidth(w.get());
}

void QuestItem::SetWidth(dm::ui::Panel* panel) {
  w = panel;
  if (panel && gameObject()->activeInHierarchy()) StartRoutine(SizeNextFrame());
}

dm::Routine QuestItem::SizeNextFrame() {
  co_await dm::NextFrame();
  if (!w) co_return;
  if (auto* widget = GetComponent<dm::ui::Widget>()) widget->width = QuestRows::RowWidth(*w);
  isW = true;
}

void QuestItem::ButtonX1(int mult) {
  // A slot pays once: a second tap or a late video finds it collected.
  if (SlotCollected(index)) return;
  SetShown(groupDone, false);
  if (QuestsManager* qm = QuestsManager::Instance.get()) qm->CollectQuest(index);
  // The multiplier is applied before the conversion to int, so 12.5 doubled is converted as 25.
  GameData::AddExp(Listener::TruncToInt(expReward * static_cast<float>(mult)));
  CurrencyManager::Instance()->AddCoins(mult * cashReward);
  GameData::Save();
  SetShown(groupCollected, true);
  if (QuestsGUIManager* screen = QuestsGUIManager::Instance.get()) screen->UpdateBtnX2();
}

void QuestItem::WatchAds() {
  // The row can be destroyed while the video plays, for example by ClearAll, so the callback
  // checks the reference first.
  dm::Ref<QuestItem> self(this);
  AdsManager::ShowRewarded(
      [self] {
        if (self) self->AdsWatched();
      },
      AdsManager::QuestItemX2);
}

void QuestItem::CollectX2() {
  if (SlotCollected(index) || !groupDone || !groupDone->activeSelf()) return;
  ButtonX1(2);
}

void QuestItem::CheatComplete() {
  // Changes only what the row shows; the next UpdateItems draws it from the listener's progress
  // again.
  SetShown(groupDone, true);
  SetShown(groupUndone, false);
  if (progressFill) progressFill->SetFillAmount(1);
}
