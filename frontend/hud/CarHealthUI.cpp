#include "frontend/hud/CarHealthUI.h"

void ButtonRepair::TryRepair() {}
void ButtonRepair::UpdateStatus(float /*fill*/) {}
void ButtonRepair::OnStart() {}
dm::Ref<CarHealthUI> CarHealthUI::UIManager;
dm::Ref<dm::GameObject> CarHealthUI::Instance;
void CarHealthUI::UpdateCarHealthUI(float /*carHp*/, float /*maxHp*/) {}
void CarHealthUI::SetLongOrShortRepairButton(bool /*isLong*/) {}
void CarHealthUI::UpdateDiagramPartColor(dm::ui::Widget* /*img*/, int /*stage*/) {}
void CarHealthUI::OnCreate() {}
void CarHealthUI::OnDestroy() {}
