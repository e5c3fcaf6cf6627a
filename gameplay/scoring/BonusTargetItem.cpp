/*
 * Forwards a row's button presses to the HUD or the target manager, and sets the title from its
 * key.
 */
#include "gameplay/scoring/BonusTargetItem.h"

#include "gameplay/modes/MatchHud.h"
#include "gameplay/scoring/BonusTargetManager.h"
#include "platform/localization.h"

// Looks the title up again on every enable; a row without a key keeps the text it has.
void BonusTargetItem::OnEnable() {
  if (title && !wordID.empty()) title->text = dm::Texts::Get(wordID);
}

void BonusTargetItem::ButtonPause() {
  if (MatchHud* hud = MatchHud::Current.get()) hud->PauseOpen();
}

// Passes the row itself, because the manager finds the target by the row's place in its pause
// list.
void BonusTargetItem::ButtonCollect() {
  if (BonusTargetManager* m = BonusTargetManager::Instance.get()) m->Collect(this);
}

void BonusTargetItem::ButtonCollectX2() {
  if (BonusTargetManager* m = BonusTargetManager::Instance.get()) m->TryCollectX2ByAds();
}
