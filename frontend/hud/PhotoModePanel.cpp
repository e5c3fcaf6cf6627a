#include "frontend/hud/PhotoModePanel.h"

#include "frontend/hud/InGameGUI.h"

dm::Ref<PhotoModePanel> PhotoModePanel::Instance;

// Photo mode waits for the renderer's picture capture and the share sheet; until then the panel
// opens and closes over the pause popup and gives the camera back as it found it.

void PhotoModePanel::OnCreate() {
  Instance = this;
  camera = dm::Camera::main();
}

bool PhotoModePanel::shown() const {
  return panel && panel->activeSelf();
}

void PhotoModePanel::OpenPhotoMode() {
  camera = dm::Camera::main();
  if (camera) oldFOV = camera->fieldOfView;
  if (InGameGUI* gui = InGameGUI::Instance.get()) {
    if (gui->popupPause) gui->popupPause->SetActive(false);
    if (gui->dragLock) gui->dragLock->SetActive(true);
  }
  if (panel) panel->SetActive(true);
}

void PhotoModePanel::ClosePhotoMode() {
  if (InGameGUI* gui = InGameGUI::Instance.get()) {
    if (gui->popupPause) gui->popupPause->SetActive(true);
    if (gui->dragLock) gui->dragLock->SetActive(false);
  }
  if (panel) panel->SetActive(false);
  if (camera) camera->fieldOfView = oldFOV;
}

void PhotoModePanel::TakePhoto() {}
void PhotoModePanel::SetFovBySlider(dm::ui::Slider*) {}
void PhotoModePanel::SetTiltBySlider(dm::ui::Slider*) {}
void PhotoModePanel::SetDistanceBySlider(dm::ui::Slider*) {}
void PhotoModePanel::ShareScreenshot(const std::string&) {}

void PhotoModePanel::HidePanelAfterDeath() {
  if (!shown()) return;
  ClosePhotoMode();
  if (InGameGUI* gui = InGameGUI::Instance.get())
    if (gui->popupPause) gui->popupPause->SetActive(false);
}
