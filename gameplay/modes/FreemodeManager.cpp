#include "gameplay/modes/FreemodeManager.h"

#include "frontend/hud/InGameGUI.h"

dm::Ref<FreemodeManager> FreemodeManager::Instance;

void FreemodeManager::OnCreate() {
  Instance = this;
  gui = InGameGUI::Instance;
}
