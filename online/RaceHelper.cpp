#include "online/RaceHelper.h"

#include "gameplay/modes/RaceManager.h"

dm::Ref<RaceHelper> RaceHelper::Instance;

void RaceHelper::OnCreate() {
  if (!Instance) Instance = this;
}

void RaceHelper::StartRace() {
  if (RaceManager* rm = RaceManager::instance()) rm->StartRaceOnline();
}
