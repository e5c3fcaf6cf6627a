#include "frontend/hud/BonusTargetItem.h"

void BonusTargetItem::ButtonPause() {}
void BonusTargetItem::ButtonCollect() {}
void BonusTargetItem::ButtonCollectX2() {}
void BonusTargetItem::OnEnable() {}
