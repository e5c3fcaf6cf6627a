#include "frontend/hud/PlayStartPanel.h"

dm::GameObject* Goal::rewardBlock() const {
  return nullptr;
}
dm::Ref<PlayStartPanel> PlayStartPanel::Instance;
void PlayStartPanel::TapToStart() {}
BonusTargetItem* PlayStartPanel::InstantiateBonusTargetItem() {
  return nullptr;
}
void PlayStartPanel::BtnMinus() {}
void PlayStartPanel::BtnPlus() {}
void PlayStartPanel::UpdateBotsCount() {}
void PlayStartPanel::SetRaceOffline() {}
void PlayStartPanel::SetRaceOnline() {}
void PlayStartPanel::SetDerbyOffline() {}
void PlayStartPanel::SetDerbyOnline() {}
void PlayStartPanel::SetFreemodeOffline() {}
void PlayStartPanel::SetFreemodeOnline() {}
void PlayStartPanel::OnCreate() {}
void PlayStartPanel::OnStart() {}
