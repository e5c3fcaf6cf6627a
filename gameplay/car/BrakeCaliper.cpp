/*
 * Decides once, in OnStart, by switching its whole object off.
 */
#include "gameplay/car/BrakeCaliper.h"

#include "state/GameData.h"

void BrakeCaliper::OnStart() {
  if (GameData::GraphicQuality() <= 1) gameObject()->SetActive(false);
}
