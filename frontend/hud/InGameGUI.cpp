#include "frontend/hud/InGameGUI.h"

dm::Ref<InGameGUI> InGameGUI::Instance;
void InGameGUI::ShowHUD(bool /*f*/) {}
void InGameGUI::StartGame() {}
void InGameGUI::SetCountDownText(int /*val*/) {}
void InGameGUI::StartRace() {}
void InGameGUI::PauseOpen() {}
void InGameGUI::PauseClose() {}
void InGameGUI::UpdateButtonRestartPause() {}
void InGameGUI::HideAllGUI() {}
void InGameGUI::ButtonRestart() {}
void InGameGUI::ButtonMenu() {}
void InGameGUI::ButtonNext() {}
void InGameGUI::ButtonX2() {}
void InGameGUI::ShowGameOver(bool /*isWin*/, int /*stars*/, int /*oldStars*/) {}
void InGameGUI::ShowWrongDirection(float /*timer*/) {}
void InGameGUI::HideWrongDirection() {}
void InGameGUI::ShowDeathTimer(float /*timer*/) {}
void InGameGUI::HideDeathTimer() {}
void InGameGUI::TryShowSplash() {}
BonusTargetItem* InGameGUI::InstantiateBonusTargetItem() {
  return nullptr;
}
BonusTargetItem* InGameGUI::InstantiatePauseTargetItem() {
  return nullptr;
}
void InGameGUI::TweenBonusTarget() {}
void InGameGUI::ShowTmpReward(int /*amount*/) {}
void InGameGUI::ShowNotificationDestroyed(const std::string& /*who*/, const std::string& /*by*/) {}
void InGameGUI::ShowNotificationCoin(const std::string& /*who*/) {}
void InGameGUI::OnCreate() {}
void InGameGUI::OnStart() {}
dm::Routine InGameGUI::Splash() {
  co_return;
}
dm::Routine InGameGUI::LoadNextFrame(bool /*menu*/) {
  co_return;
}
void InGameGUI::RestoreMatchSound() {}
