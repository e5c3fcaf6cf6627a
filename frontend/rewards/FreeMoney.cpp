/*
 * Runs the quests screen's row for a timed coin gift, from countdown to payout. Each frame the row
 * copies the remaining time from QuestsManager into its bar and label, while that manager's ready
 * flag decides at start whether the waiting or the collect group is visible. Collecting pays
 * through CurrencyManager, tells QuestsManager, and then has the screen recompute its collect-all
 * button, whose total includes this gift.
 */
#include "frontend/rewards/FreeMoney.h"

#include "frontend/rewards/QuestItem.h"
#include "frontend/rewards/QuestsGUIManager.h"
#include "gameplay/scoring/QuestsManager.h"
#include "state/CurrencyManager.h"
#include "state/GameConstants.h"

namespace {
void SetShown(const dm::Ref<dm::GameObject>& go, bool f) {
  if (go && go->activeSelf() != f) go->SetActive(f);
}
void SetText(const dm::Ref<dm::ui::Label>& label, const std::string& text) {
  if (label) label->text = text;
}
void RefreshCollectAll() {
  if (QuestsGUIManager* screen = QuestsGUIManager::Instance.get()) screen->UpdateBtnX2();
}
}  // namespace

void FreeMoney::OnStart() {
  if (w && !isW) SetWidth(w.get());
  SetText(reward, std::to_string(GameConstants::FreeMoneyReward));
  SetText(x1reward, std::to_string(GameConstants::FreeMoneyReward));
  SetText(x2reward, std::to_string(2 * GameConstants::FreeMoneyReward));
  // The money may have become ready in another scene, where no row was told.
  QuestsManager* qm = QuestsManager::Instance.get();
  ShowState(qm && qm->isReadyToCollectFreeMoney);
}

void FreeMoney::OnUpdate() {
  QuestsManager* qm = QuestsManager::Instance.get();
  if (!qm) return;
  // The bar fills as the time runs out: with a quarter of FreeMoneyTime left it stands at 0.75.
  if (progressFill)
    progressFill->SetFillAmount(1 - qm->freeMoneyTimer / GameConstants::FreeMoneyTime);
  SetText(progressTxt, dm::ui::format::TimeSpan(qm->freeMoneyTimer, "hh\\:mm\\:ss"));
}

void FreeMoney::ShowState(bool ready) {
  SetShown(groupUndone, !ready);
  SetShown(groupDone, ready);
  if (!ready && progressTxt) progressTxt->gameObject()->SetActive(true);
}

void FreeMoney::SetWidth(dm::ui::Panel* panel) {
  w = panel;
  // While the row is hidden only the panel is stored; OnStart then finds isW still false and
  // starts the sizing.
  if (panel && gameObject()->activeInHierarchy()) StartRoutine(SizeNextFrame());
}

dm::Routine FreeMoney::SizeNextFrame() {
  co_await dm::NextFrame();
  if (!w) co_return;
  if (auto* widget = GetComponent<dm::ui::Widget>()) widget->width = QuestRows::RowWidth(*w);
  isW = true;
}

void FreeMoney::ButtonX1(int mult) {
  QuestsManager* qm = QuestsManager::Instance.get();
  // Money that is not ready (already taken) pays nothing.
  if (!qm || !qm->isReadyToCollectFreeMoney) return;
  CurrencyManager::Instance()->AddCoins(mult * GameConstants::FreeMoneyReward);
  qm->FreeMoneyCollected();
  ShowState(false);
  // Comes after FreeMoneyCollected because UpdateBtnX2 reads the manager's ready flag for its
  // total.
  RefreshCollectAll();
}

void FreeMoney::MakeFreeAgain() {
  ShowState(true);
  RefreshCollectAll();
}
