#include "frontend/hud/PhotoModePanel.h"

#include "frontend/hud/InGameGUI.h"
#include "gameplay/world/CameraShake.h"
#include "platform/vehicle.h"

dm::Ref<PhotoModePanel> PhotoModePanel::Instance;

namespace {
void ForgetPanel() {
  PhotoModePanel::Instance.reset();
}
// A new engine starts without the last run's panel.
[[maybe_unused]] const bool kResetRegistered = (dm::RegisterEngineReset(&ForgetPanel), true);
}  // namespace

// The picture itself waits for the renderer's capture and the share sheet; until then the panel
// opens and closes over the pause popup, its sliders move the camera, and closing gives the
// camera back as it found it.

namespace {
dm::VehicleCamera* KitCamera() {
  auto* scene = dm::VehicleSceneManager::Instance();
  return scene ? scene->activePlayerCamera.get() : nullptr;
}
std::string Fmt0(float v) {
  return dm::ui::format::Number(v, "0");
}
}  // namespace

void PhotoModePanel::OnCreate() {
  Instance = this;
  Current = this;
  camera = dm::Camera::main();
}

bool PhotoModePanel::shown() const {
  return panel && panel->activeSelf();
}

void PhotoModePanel::OpenPhotoMode() {
  camera = dm::Camera::main();
  if (camera) oldFOV = camera->fieldOfView;
  if (dm::VehicleCamera* kit = KitCamera()) {
    oldTPSMinFOV = oldTPSMaxFOV = kit->targetFieldOfView;
    oldHoodFOV = kit->fieldOfView;
  }
  // Set while the panel is still hidden, so they move nothing.
  if (TiltSlider) TiltSlider->SetValue(0.5f);
  if (FovSlider) FovSlider->SetValue(((camera ? camera->fieldOfView : 60.0f) - 10) / 90);
  if (DistanceSlider) DistanceSlider->SetValue(0.5f);
  if (InGameGUI* gui = InGameGUI::Instance.get()) {
    if (gui->popupPause) gui->popupPause->SetActive(false);
    if (gui->dragLock) gui->dragLock->SetActive(true);
  }
  if (panel) panel->SetActive(true);
  // A hit while the picture is framed must not move the camera.
  if (CameraShake* shake = CameraShake::Instance.get()) shake->SetEnabled(false);
}

void PhotoModePanel::ClosePhotoMode() {
  if (InGameGUI* gui = InGameGUI::Instance.get()) {
    if (gui->popupPause) gui->popupPause->SetActive(true);
    if (gui->dragLock) gui->dragLock->SetActive(false);
  }
  if (panel) panel->SetActive(false);
  if (camera) {
    camera->fieldOfView = oldFOV;
    dm::Vec3 e = camera->transform()->localEulerAngles();
    camera->transform()->SetLocalEulerAngles({e.x, e.y, 0});
    camera->transform()->SetLocalPosition({0, 0, 0});
  }
  if (dm::VehicleCamera* kit = KitCamera()) {
    kit->targetFieldOfView = oldTPSMaxFOV;
    kit->fieldOfView = oldHoodFOV;
  }
  if (CameraShake* shake = CameraShake::Instance.get()) shake->SetEnabled(true);
}

void PhotoModePanel::TakePhoto() {}
void PhotoModePanel::SetFovBySlider(dm::ui::Slider* slider) {
  if (!shown() || !slider) return;
  float f = slider->value() * 90 + 10;
  if (camera) camera->fieldOfView = f;
  if (dm::VehicleCamera* kit = KitCamera()) kit->targetFieldOfView = kit->fieldOfView = f;
  if (FovText) FovText->text = Fmt0(f);
}

void PhotoModePanel::SetTiltBySlider(dm::ui::Slider* slider) {
  if (!shown() || !slider) return;
  float roll = slider->value() * 360 - 180;
  if (camera) {
    dm::Vec3 e = camera->transform()->localEulerAngles();
    camera->transform()->SetLocalEulerAngles({e.x, e.y, roll});
  }
  if (TiltText) TiltText->text = Fmt0(roll);
}

void PhotoModePanel::SetDistanceBySlider(dm::ui::Slider* slider) {
  if (!shown() || !slider) return;
  float v = slider->value();
  if (camera) camera->transform()->SetLocalPosition({0, 0, v * 10 - 5});
  if (DistanceText) DistanceText->text = Fmt0(v * 100 - 50);
}
void PhotoModePanel::ShareScreenshot(const std::string&) {}

void PhotoModePanel::HidePanelAfterDeath() {
  if (!shown()) return;
  ClosePhotoMode();
  if (InGameGUI* gui = InGameGUI::Instance.get())
    if (gui->popupPause) gui->popupPause->SetActive(false);
}
