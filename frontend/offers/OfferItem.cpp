/*
 * Rewrites the tile's title from its localization key on enable.
 */
#include "frontend/offers/OfferItem.h"

#include "platform/localization.h"

void OfferItem::OnEnable() {
  if (offerName && !WordID.empty()) offerName->text = dm::Texts::Get(WordID);
}
