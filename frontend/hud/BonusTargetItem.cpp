/*
 * Sets the title in the player's language on enabling, and passes button taps on to InGameGUI and
 * MatchLinks.
 */
#include "frontend/hud/BonusTargetItem.h"

#include "frontend/hud/InGameGUI.h"
#include "frontend/hud/MatchLinks.h"
#include "platform/localization.h"

void BonusTargetItem::OnEnable() {
  // With an empty wordID the title keeps its text.
  if (title && !wordID.empty()) title->text = dm::Texts::Get(wordID);
}

void BonusTargetItem::ButtonPause() {
  if (InGameGUI::Instance) InGameGUI::Instance->PauseOpen();
}

void BonusTargetItem::ButtonCollect() {
  MatchLinks::CollectBonusTarget(this);
}

void BonusTargetItem::ButtonCollectX2() {
  MatchLinks::CollectAllBonusTargetsX2();
}
