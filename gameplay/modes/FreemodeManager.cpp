#include "gameplay/modes/FreemodeManager.h"

#include "gameplay/modes/MatchHud.h"

dm::Ref<FreemodeManager> FreemodeManager::Instance;

void FreemodeManager::OnCreate() {
  Instance = this;
  gui = MatchHud::Current;
}
