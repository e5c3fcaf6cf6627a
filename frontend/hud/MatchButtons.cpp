#include "frontend/hud/MatchButtons.h"

void ButtonStart::TapToStart() {}
float ButtonStart::AutoStartSeconds() {
  return 0;
}
void ButtonStart::OnStart() {}
dm::Routine ButtonStart::AutoStart() {
  co_return;
}
void ButtonResetCar::ResetPlayerCar() {}
void ButtonResetCar::OnCreate() {}
void ButtonResetCar::OnUpdate() {}
void ButtonSlowMo::ToggleSlowMo() {}
void ButtonSlowMo::OnCreate() {}
void ButtonSlowMo::OnUpdate() {}
void ButtonSlowMo::Show(bool /*on*/) {}
void ButtonControlType::ToggleControlType() {}
void ButtonControlType::OnCreate() {}
void ButtonChangeCamera::ChangeCamera() {}
void ButtonMap::OpenMap() {}
void ButtonExitForAnalytics::SendAnalytics() {}
std::string ButtonExitForAnalytics::ModeName() {
  return {};
}
