// Photo mode from the pause popup: field of view, roll and distance sliders on the match camera
// and a picture for the share sheet.
#pragma once

#include <memory>

#include "gameplay/modes/MatchPhotoMode.h"
#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/render.h"
#include "platform/ui.h"

class PhotoModePanel : public MatchPhotoMode {
 public:
  static dm::Ref<PhotoModePanel> Instance;

  dm::Ref<dm::ui::Slider> FovSlider;
  dm::Ref<dm::ui::Slider> TiltSlider;
  dm::Ref<dm::ui::Slider> DistanceSlider;
  dm::Ref<dm::ui::Label> FovText;
  dm::Ref<dm::ui::Label> TiltText;
  dm::Ref<dm::ui::Label> DistanceText;
  std::shared_ptr<const dm::Image> logoImage;  // stamped into pictures, bottom-left
  dm::Ref<dm::Camera> camera;
  float oldFOV = 60;
  float oldTPSMinFOV = 60;
  float oldTPSMaxFOV = 60;
  float oldHoodFOV = 60;
  // What the panel shows (the component's own object stays up so the scene can reach it).
  dm::Ref<dm::GameObject> panel;

  void OpenPhotoMode();
  void ClosePhotoMode();
  void TakePhoto();
  void SetFovBySlider(dm::ui::Slider* slider);
  void SetTiltBySlider(dm::ui::Slider* slider);
  void SetDistanceBySlider(dm::ui::Slider* slider);
  void HidePanelAfterDeath() override;
  // Hands the picture to the share sheet as "Image.png".
  void ShareScreenshot(const dm::Image& picture);

  bool shown() const;
  // The logo over the picture's bottom-left block: a logo pixel with alpha over 0.5 replaces
  // the picture's, any other blends into it by its alpha (all four channels).
  static void StampLogo(dm::Image& picture, const dm::Image& logo);

  void OnCreate() override;

 private:
  dm::Routine Capture();
  bool open_ = false;  // between OpenPhotoMode and ClosePhotoMode
};
