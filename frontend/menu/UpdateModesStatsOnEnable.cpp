/*
 * Asks the selector for fresh summary lines, if one exists.
 */
#include "frontend/menu/UpdateModesStatsOnEnable.h"

#include "frontend/menu/ModeSelector.h"

void UpdateModesStatsOnEnable::OnEnable() {
  if (ModeSelector* m = ModeSelector::Instance.get()) m->UpdateInfos();
}
