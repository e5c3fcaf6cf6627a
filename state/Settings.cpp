/*
 * Moves the player's choices between the panel and GameData. ReadSettings loads each stored value
 * and passes it through the same setter that a button or slider uses, so label, stored value and
 * effect are updated together. The Choose methods step to a neighbouring value, wrap at the ends
 * where the range is fixed, and then call the setter. Disabling the panel calls GameData::Save.
 */
#include "state/Settings.h"

#include <cmath>

#include "platform/localization.h"
#include "platform/sound.h"
#include "state/GameConstants.h"
#include "state/GameData.h"
#include "state/MusicManager.h"

namespace {
std::string Percent(float v) {
  // Cuts off the fraction: 0.999 gives "99".
  return std::to_string(static_cast<int>(v * 100));
}
// A broken texts file is told and the panel goes on with what it has: its labels show keys.
template <class F>
void Told(F&& f) {
  // Only content errors stop here; other exceptions pass through.
  try {
    f();
  } catch (const dm::ContentError& e) {
    dm::Log::Alert(e.what());
  }
}
}  // namespace

void Settings::OnStart() {
  ReadSettings();
}

void Settings::OnDisable() {
  GameData::Save();
}

// Quality and units are read before SetLanguage, which builds their labels from curQuality and
// curUnits.
void Settings::ReadSettings() {
  curScale = GameData::FPSLimit();
  SetScale();
  curQuality = GameData::GraphicQuality();
  SetQualityLevel();
  curUnits = GameData::Units();
  SetUnits();
  SetLanguage();
  curControl = GameData::ControlType();
  SelectControl(curControl);
  sound = GameData::VolumeFx();
  SetSoundValue(GameData::VolumeFx());
  music = GameData::VolumeMusic();
  SetMusicValue(GameData::VolumeMusic());
  if (hasGyro) gyro = GameData::Gyro();
  SetGyroValue(GameData::Gyro());
}

void Settings::SetScale() {
  // The scale is a share of 60: 0.5 shows "30" and 1.0 shows "60".
  scaleLabel = std::to_string(static_cast<int>(std::lround(curScale * 60)));
  GameData::SetFPSLimit(curScale);
}

void Settings::ChooseScaleLeft() {
  curScale -= 0.5f;
  // Stepping down from 0.5 gives 0, which wraps to 1.0.
  if (curScale < 0.5f) curScale = 1.0f;
  SetScale();
}

void Settings::ChooseScaleRight() {
  curScale += 0.5f;
  if (curScale > 1.0f) curScale = 0.5f;
  SetScale();
}

void Settings::SetQualityLevel() {
  // A stored level outside the offered ones shows as the nearest offered one.
  int shown = std::clamp(curQuality, 0, GameConstants::MaxQualitySettings - 1);
  qualityLabel = dm::Texts::Get(GameConstants::QualityKeys[shown]);
  GameData::SetGraphicQuality(curQuality);
}

void Settings::ChooseQualityLevelRight() {
  curQuality = curQuality >= GameConstants::MaxQualitySettings - 1 ? 0 : curQuality + 1;
  SetQualityLevel();
}

void Settings::ChooseQualityLevelLeft() {
  curQuality = curQuality <= 0 ? GameConstants::MaxQualitySettings - 1 : curQuality - 1;
  SetQualityLevel();
}

void Settings::SetUnits() {
  unitsLabel = dm::Texts::Get(GameConstants::UnitsWordIDs[curUnits == 1 ? 1 : 0]);
  GameData::SetUnits(curUnits);
}

void Settings::ChooseUnitsLeft() {
  // Any value other than 0 goes to 0, so an odd stored value is corrected by the first press.
  curUnits = curUnits == 0 ? 1 : 0;
  SetUnits();
}

void Settings::ChooseUnitsRight() {
  ChooseUnitsLeft();
}

// Only shows the new control's object; the Choose methods hide the old one before calling this. An
// index without an object is still stored.
void Settings::SelectControl(int i) {
  curControl = i;
  if (i >= 0 && i < static_cast<int>(controls.size()))
    if (auto* o = controls[i].get()) o->SetActive(true);
  GameData::SetControlType(i);
}

void Settings::ChooseControlRight() {
  if (curControl >= 0 && curControl < static_cast<int>(controls.size()))
    if (auto* o = controls[curControl].get()) o->SetActive(false);
  curControl = curControl >= 2 ? 0 : curControl + 1;
  SelectControl(curControl);
}

void Settings::ChooseControlLeft() {
  if (curControl >= 0 && curControl < static_cast<int>(controls.size()))
    if (auto* o = controls[curControl].get()) o->SetActive(false);
  curControl = curControl <= 0 ? 2 : curControl - 1;
  SelectControl(curControl);
}

void Settings::ChooseLanguageRight() {
  ++curLang;
  Told([] { dm::Localization::NextLanguage(); });
  SetLanguage();
}

void Settings::ChooseLanguageLeft() {
  curLang = std::max(0, curLang - 1);
  Told([] { dm::Localization::PreviousLanguage(); });
  SetLanguage();
}

// Quality and units are translated words, so their labels are fetched again after a language
// change.
void Settings::SetLanguage() {
  Told([this] {
    dm::Localization::SetLanguage(dm::Localization::CurrentLanguage());
    languageLabel = dm::Localization::CurrentLanguage();
  });
  int shown = std::clamp(curQuality, 0, GameConstants::MaxQualitySettings - 1);
  qualityLabel = dm::Texts::Get(GameConstants::QualityKeys[shown]);
  unitsLabel = dm::Texts::Get(GameConstants::UnitsWordIDs[curUnits == 1 ? 1 : 0]);
}

void Settings::SetSoundValue(float val) {
  soundLabel = Percent(val);
  GameData::SetVolumeFx(val);
  // While paused the mixer keeps the pause menu's muting.
  if (dm::Time::timeScale() > 0) GameData::SetVolumeToMixers();
  dm::Sound::SetFxVolume(val);
}

void Settings::SetMusicValue(float val) {
  musicLabel = Percent(val);
  GameData::SetVolumeMusic(val);
  if (MusicManager* m = MusicManager::Instance()) m->SetVolume(GameData::VolumeMusic());
}

void Settings::SetGyroValue(float val) {
  if (hasGyro) gyroLabel = Percent(val);
  GameData::SetGyro(val);
  // Maps the slider's 0..1 to a sensitivity of 1..3; 0.5 gives 2.
  GameData::SetGyroSensitivity(2 * val + 1);
}

void Settings::ResizeButtons() {
  StartRoutine(ResizeRoutine());
}

dm::Routine Settings::ResizeRoutine() {
  // The width is read one frame after the request, so a change made in between counts. A width of
  // 330 gives buttons of 300.
  co_await dm::NextFrame();
  for (float& w : buttonWidths) w = widgetWidth - 30;
}
