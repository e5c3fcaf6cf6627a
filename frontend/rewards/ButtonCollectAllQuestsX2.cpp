#include "frontend/rewards/ButtonCollectAllQuestsX2.h"

#include "frontend/rewards/FreeMoney.h"
#include "frontend/rewards/QuestItem.h"
#include "frontend/rewards/QuestsGUIManager.h"
#include "gameplay/scoring/QuestsManager.h"
#include "state/AdsManager.h"

void ButtonCollectAllQuestsX2::WatchAds() {
  dm::Ref<ButtonCollectAllQuestsX2> self(this);
  AdsManager::ShowRewarded(
      [self] {
        if (self) self->AdsWatched();
      },
      AdsManager::QuestsAllX2);
}

void ButtonCollectAllQuestsX2::GiveReward() {
  if (QuestsGUIManager* screen = QuestsGUIManager::Instance.get()) {
    // The button's total counts every done quest, also those done since the rows were last
    // refreshed: refresh them first, so the rows pay what the button promised.
    screen->UpdateItems();
    std::vector<dm::Ref<QuestItem>> rows = screen->dailyItems;
    for (auto& row : rows)
      if (row) row->CollectX2();
    QuestsManager* qm = QuestsManager::Instance.get();
    if (qm && qm->isReadyToCollectFreeMoney && screen->btnFreeMoney)
      screen->btnFreeMoney->ButtonX1(2);
  }
  gameObject()->SetActive(false);
}
