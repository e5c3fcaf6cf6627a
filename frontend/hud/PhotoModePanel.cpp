/*
 * Saves the camera's fields of view on opening, lets three sliders change the view, and restores
 * the camera on closing. The slider handlers answer only while the panel is visible, so opening
 * sets the sliders before showing it. A picture is taken in a routine that waits a frame, renders
 * without the panel, stamps the logo and passes the result on for sharing. open_ tells that
 * routine whether photo mode is still on when the panel is due to come back.
 */
#include "frontend/hud/PhotoModePanel.h"

#include "frontend/hud/InGameGUI.h"
#include "gameplay/world/CameraShake.h"
#include "platform/share.h"
#include "platform/sound.h"
#include "platform/vehicle.h"
#include "state/GameConstants.h"

dm::Ref<PhotoModePanel> PhotoModePanel::Instance;

namespace {
void ForgetPanel() {
  PhotoModePanel::Instance.reset();
}
// A new engine starts without the last run's panel.
[[maybe_unused]] const bool kResetRegistered = (dm::RegisterEngineReset(&ForgetPanel), true);
}  // namespace

namespace {
// Null when there is no scene manager or no active player camera; callers then work with the plain
// camera alone.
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
  // Both of the vehicle camera's values are kept, because SetFovBySlider overwrites both.
  if (dm::VehicleCamera* kit = KitCamera()) {
    oldTPSMinFOV = oldTPSMaxFOV = kit->targetFieldOfView;
    oldHoodFOV = kit->fieldOfView;
  }
  // Set while the panel is still hidden, so they move nothing.
  if (TiltSlider) TiltSlider->SetValue(0.5f);
  // The inverse of SetFovBySlider: 60 degrees gives (60 - 10) / 90 = 0.556, which the handler
  // turns back into 60. Without a camera 60 is assumed.
  if (FovSlider) FovSlider->SetValue(((camera ? camera->fieldOfView : 60.0f) - 10) / 90);
  if (DistanceSlider) DistanceSlider->SetValue(0.5f);
  if (InGameGUI* gui = InGameGUI::Instance.get()) {
    if (gui->popupPause) gui->popupPause->SetActive(false);
    if (gui->dragLock) gui->dragLock->SetActive(true);
  }
  if (panel) panel->SetActive(true);
  open_ = true;
  // A hit while the picture is framed must not move the camera.
  if (CameraShake* shake = CameraShake::Instance.get()) shake->SetEnabled(false);
}

void PhotoModePanel::ClosePhotoMode() {
  open_ = false;
  if (InGameGUI* gui = InGameGUI::Instance.get()) {
    if (gui->popupPause) gui->popupPause->SetActive(true);
    if (gui->dragLock) gui->dragLock->SetActive(false);
  }
  if (panel) panel->SetActive(false);
  if (camera) {
    camera->fieldOfView = oldFOV;
    // Roll and offset return to zero rather than to saved values. Pitch and yaw are read back and
    // kept, since the tilt slider changes roll alone.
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

void PhotoModePanel::TakePhoto() {
  StartRoutine(Capture());
}

dm::Routine PhotoModePanel::Capture() {
  dm::Sound::PlayUISound("UI_photo", 0.04f);
  co_await dm::NextFrame();
  // No wait stands between hiding the panel and showing it again, so HidePanelAfterDeath, which
  // tests shown(), still finds it visible during the one-frame wait above.
  if (panel) panel->SetActive(false);  // the interface stays out of the picture
  dm::Camera* cam = camera ? camera.get() : dm::Camera::main();
  dm::Image picture = dm::Graphics::RenderCamera(cam, 1280, 720);
  if (logoImage) StampLogo(picture, *logoImage);
  // A photo is opaque, whatever alpha the logo's pixels carried.
  for (size_t i = 3; i < picture.pixels.size(); i += 4) picture.pixels[i] = 255;
  // A wreck during the wait closed photo mode: it stays closed.
  if (panel && open_) panel->SetActive(true);
  ShareScreenshot(picture);
}

void PhotoModePanel::StampLogo(dm::Image& picture, const dm::Image& logo) {
  // A logo larger than the picture is cropped to the block both share from (0, 0), so the pixel
  // reads and the write stay inside both images.
  int w = std::min(logo.width, picture.width), h = std::min(logo.height, picture.height);
  std::vector<dm::Color> logoPx = logo.GetPixels(0, 0, w, h);
  std::vector<dm::Color> block = picture.GetPixels(0, 0, w, h);
  for (size_t i = 0; i < block.size(); ++i) {
    const dm::Color& l = logoPx[i];
    // With alpha 0.25 a channel moves a quarter of the way: 0.8 in the picture and 0.4 in the logo
    // give 0.7. Alpha of exactly 0.5 still blends.
    if (l.a > 0.5f)
      block[i] = l;
    else
      block[i] = dm::Color::Lerp(block[i], l, dm::mathf::Clamp01(l.a));
  }
  picture.SetPixels(0, 0, w, h, block);
}
void PhotoModePanel::SetFovBySlider(dm::ui::Slider* slider) {
  if (!shown() || !slider) return;
  // Slider 0 to 1 covers 10 to 100 degrees. Keep this in step with the inverse in OpenPhotoMode.
  float f = slider->value() * 90 + 10;
  if (camera) camera->fieldOfView = f;
  if (dm::VehicleCamera* kit = KitCamera()) kit->targetFieldOfView = kit->fieldOfView = f;
  if (FovText) FovText->text = Fmt0(f);
}

void PhotoModePanel::SetTiltBySlider(dm::ui::Slider* slider) {
  if (!shown() || !slider) return;
  // The slider's middle means level: 0.5 * 360 - 180 = 0, with half a turn either way at the ends.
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
  // The offset runs from -5 to 5 along local z, while the label shows ten times that: 0.75 moves
  // the camera to 2.5 and reads 25.
  if (camera) camera->transform()->SetLocalPosition({0, 0, v * 10 - 5});
  if (DistanceText) DistanceText->text = Fmt0(v * 100 - 50);
}
void PhotoModePanel::ShareScreenshot(const dm::Image& picture) {
  dm::Share::ShareFile("Image.png", dm::Png::Encode(picture), "Dentmoor", GameConstants::RateURL());
}

void PhotoModePanel::HidePanelAfterDeath() {
  if (!shown()) return;
  // Closing brings the pause popup back, so the popup has to be hidden after this call, not
  // before.
  ClosePhotoMode();
  if (InGameGUI* gui = InGameGUI::Instance.get())
    if (gui->popupPause) gui->popupPause->SetActive(false);
}
