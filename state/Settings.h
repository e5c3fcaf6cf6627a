// The settings panel: frame-rate cap, graphics quality, speed units, control type, language
// and the three sliders. Labels are the texts the panel shows; the screen's widgets bind them.
#pragma once

#include <string>
#include <vector>

#include "platform/engine.h"

class Settings : public dm::Component {
 public:
  // Sliders (value 0..1); the screen calls the Set...Value handlers when they change.
  float sound = 0;
  std::string soundLabel;
  float music = 0;
  std::string musicLabel;
  std::string languageLabel;
  std::string unitsLabel;
  std::string qualityLabel;
  std::string scaleLabel;
  bool hasGyro = true;  // the gyro slider and label may be absent
  float gyro = 0;
  std::string gyroLabel;
  float widgetWidth = 0;                          // width of the panel's reference widget
  std::vector<float> buttonWidths;                // widgets resized to the panel
  std::vector<dm::Ref<dm::GameObject>> controls;  // one per control type
  float curScale = 1;
  int curLang = 0;
  int curQuality = 0;
  int curControl = 0;
  int curUnits = 0;

  void ReadSettings();
  void SetScale();
  void ChooseScaleLeft();
  void ChooseScaleRight();
  void ChooseQualityLevelLeft();
  void ChooseQualityLevelRight();
  void ChooseUnitsLeft();
  void ChooseUnitsRight();
  void ChooseControlLeft();
  void ChooseControlRight();
  void ChooseLanguageLeft();
  void ChooseLanguageRight();
  void SetQualityLevel();
  void SetUnits();
  void SetLanguage();
  void SelectControl(int i);
  void ResizeButtons();
  void SetSoundValue(float val);
  void SetMusicValue(float val);
  void SetGyroValue(float val);

  void OnStart() override;
  void OnDisable() override;

 private:
  dm::Routine ResizeRoutine();
};
