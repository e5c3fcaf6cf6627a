#include "frontend/hud/PhotoModePanel.h"

dm::Ref<PhotoModePanel> PhotoModePanel::Instance;
void PhotoModePanel::OpenPhotoMode() {}
void PhotoModePanel::ClosePhotoMode() {}
void PhotoModePanel::TakePhoto() {}
void PhotoModePanel::SetFovBySlider(dm::ui::Slider* /*slider*/) {}
void PhotoModePanel::SetTiltBySlider(dm::ui::Slider* /*slider*/) {}
void PhotoModePanel::SetDistanceBySlider(dm::ui::Slider* /*slider*/) {}
void PhotoModePanel::HidePanelAfterDeath() {}
void PhotoModePanel::ShareScreenshot(const std::string& /*picture*/) {}
bool PhotoModePanel::shown() const {
  return false;
}
void PhotoModePanel::OnCreate() {}
