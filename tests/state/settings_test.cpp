// The settings panel's stored values and labels, its arrows and sliders, and the effects mixer.
#include "state/Settings.h"

#include <filesystem>
#include <fstream>

#include "platform/localization.h"
#include "platform/sound.h"
#include "state/GameConstants.h"
#include "state/GameData.h"
#include "state/MusicManager.h"
#include "tests/state/state_fixture.h"

namespace {

// Calls the Settings panel's methods as its arrows and sliders would, then checks the result where
// it shows: the panel's label, the value stored in GameData, and what reached the sound, the frame
// rate or the vehicle kit. Tests prepare stored values first and call Open afterwards, because the
// panel reads them when it starts. Mixer changes fade in, so the engine has to run before Mixer is
// read.
struct SettingsTest : dmtest::StateTest {
  Settings* panel = nullptr;
  void SetUp() override {
    StateTest::SetUp();
    dm::GameObject* go = dm::CreateObject("SettingsPanel");
    // Made inactive before the component is added, so the panel does not start until Open.
    go->SetActive(false);
    panel = go->AddComponent<Settings>();
    for (int i = 0; i < 3; ++i) {
      dm::GameObject* c = dm::CreateObject("Control" + std::to_string(i), &go->transform());
      // All begin hidden, so a visible one was shown by the panel.
      c->SetActive(false);
      panel->controls.push_back(c);
    }
  }
  void Open() {
    panel->gameObject()->SetActive(true);
    Frames(1);
  }
  float Mixer() {
    // A value no test expects, so a failed read cannot pass for a volume.
    float v = 99;
    dm::AudioMixer::GetFloat("volume", v);
    return v;
  }
};

TEST_F(SettingsTest, PanelStartAppliesTheStoredValues) {
  dm::Settings::Set("device.memory_mb", "6144");
  GameData::SetVolumeFx(0.1f);
  Open();
  EXPECT_EQ(panel->scaleLabel, "60");
  EXPECT_EQ(panel->qualityLabel, "Medium");
  EXPECT_EQ(panel->unitsLabel, "km/h");
  EXPECT_EQ(panel->soundLabel, "10");
  EXPECT_EQ(panel->musicLabel, "50");
  EXPECT_EQ(panel->gyroLabel, "50");
  EXPECT_TRUE(panel->controls[0]->activeSelf());
  EXPECT_EQ(engine().targetFrameRate(), 60);
  EXPECT_EQ(GameData::QualityLevel(), 1);
  // The sensitivity is 1 + 2 × the gyro value: 0.5 gives 2, and the slider test's 1 and 0 give 3
  // and 1.
  EXPECT_FLOAT_EQ(GameData::AppliedVehicleSettings().gyroSensitivity, 2);
  EXPECT_FLOAT_EQ(dm::Sound::FxVolume(), 0.1f);
  engine().RunFor(1);
  // Decibels are 20 × log10 of the volume, so 0.1 becomes -20.
  EXPECT_NEAR(Mixer(), -20, 1e-3) << "the mixer fades to the effects volume";
  float car = 99;
  ASSERT_TRUE(dm::VehicleSettings::Instance().audioMixer.GetFloat("volume", car));
  EXPECT_NEAR(car, -20, 1e-3) << "the vehicle kit's mixer follows";
  auto& kit = dm::VehicleSettings::Instance();
  EXPECT_EQ(kit.units, dm::SpeedUnit::KMH);
  EXPECT_EQ(kit.mobileController, dm::MobileController::TouchScreen);
  EXPECT_FLOAT_EQ(kit.gyroSensitivity, 2);
  EXPECT_FALSE(kit.dontUseSkidmarks);
  // Closing the panel stores the record.
  panel->gameObject()->SetActive(false);
  EXPECT_TRUE(dm::Prefs::ReadBlob("SavedValues"));
}

TEST_F(SettingsTest, ArrowsWrapAndToggle) {
  Open();
  // There are two choices, so a step right from 60 wraps to 30 and two steps either way come back.
  panel->ChooseScaleRight();
  EXPECT_EQ(panel->scaleLabel, "30");
  EXPECT_EQ(engine().targetFrameRate(), 30);
  panel->ChooseScaleRight();
  EXPECT_EQ(panel->scaleLabel, "60");
  panel->ChooseScaleLeft();
  panel->ChooseScaleLeft();
  EXPECT_EQ(panel->scaleLabel, "60");
  // The stored value for 60 is 1.0, not the frame rate itself.
  EXPECT_FLOAT_EQ(GameData::FPSLimit(), 1.0f);

  // Placed on the last level so that one step right wraps 2 to 0, and one step left wraps back to
  // 2.
  panel->curQuality = 2;
  panel->ChooseQualityLevelRight();
  EXPECT_EQ(GameData::GraphicQuality(), 0);
  EXPECT_EQ(panel->qualityLabel, "Low");
  panel->ChooseQualityLevelLeft();
  EXPECT_EQ(GameData::GraphicQuality(), 2);
  EXPECT_EQ(panel->qualityLabel, "High");

  panel->ChooseUnitsRight();
  EXPECT_EQ(GameData::Units(), 1);
  EXPECT_EQ(panel->unitsLabel, "mph");
  panel->ChooseUnitsLeft();
  EXPECT_EQ(GameData::Units(), 0);

  // Left from 0 wraps to 2; the old control's object must be hidden as the new one is shown.
  panel->ChooseControlLeft();
  EXPECT_EQ(GameData::ControlType(), 2);
  EXPECT_FALSE(panel->controls[0]->activeSelf());
  EXPECT_TRUE(panel->controls[2]->activeSelf());
  panel->ChooseControlRight();
  EXPECT_EQ(GameData::ControlType(), 0);
  EXPECT_EQ(GameData::AppliedVehicleSettings().mobileController, 0);
  panel->ChooseUnitsRight();
  // SetQualityLevel applies whatever curQuality holds; level 0 turns off skidmarks and particles,
  // while Medium kept the skidmarks in the first test.
  panel->curQuality = 0;
  panel->SetQualityLevel();
  auto& kit = dm::VehicleSettings::Instance();
  EXPECT_EQ(kit.units, dm::SpeedUnit::MPH);
  EXPECT_TRUE(kit.dontUseSkidmarks);
  EXPECT_TRUE(kit.dontUseAnyParticleEffects);
}

TEST_F(SettingsTest, LanguageArrowsRelabelThePanel) {
  Open();
  panel->ChooseLanguageRight();
  EXPECT_EQ(dm::Localization::CurrentLanguage(), "Russian");
  EXPECT_EQ(panel->unitsLabel, "км/ч");
  EXPECT_EQ(panel->curLang, 1);
  panel->ChooseLanguageLeft();
  // Two steps left from 1 take the counter to 0 and hold it there, while the kit steps back once
  // and then wraps to Russian.
  panel->ChooseLanguageLeft();
  EXPECT_EQ(panel->curLang, 0) << "the counter stops at 0";
  EXPECT_EQ(dm::Localization::CurrentLanguage(), "Russian") << "the kit wraps round";
}

TEST_F(SettingsTest, ABrokenTextsFileStillOpensThePanelAndItsArrowsWork) {
  const std::string old = dm::Resources::ContentRoot();
  const std::string dir = dmtest::TempDir("content");
  std::filesystem::create_directories(dir + "/Texts");
  // The array is never closed, so parsing fails. The temporary stream closes at the end of the
  // statement, so the text is on disk before anything reads it.
  std::ofstream(dir + "/Texts/Localization.json") << "{\"languages\": [";
  dm::Resources::SetContentRoot(dir);
  // Drops the texts already loaded, so the next lookup reads from the new root.
  dm::Localization::Unload();
  dmtest::LogCapture log;
  EXPECT_NO_THROW(Open());
  EXPECT_NO_THROW(panel->ChooseLanguageRight());
  EXPECT_NO_THROW(panel->ChooseLanguageLeft());
  // With no texts to look up, the label shows the key itself.
  EXPECT_EQ(panel->qualityLabel, GameConstants::QualityKeys[panel->curQuality]);
  EXPECT_TRUE(log.Contains("Texts/Localization.json"));
  // Root and texts outlive the test, so both are put back before the directory goes.
  dm::Resources::SetContentRoot(old);
  dm::Localization::Unload();
  std::filesystem::remove_all(dir);
}

TEST_F(SettingsTest, SlidersStoreAndApply) {
  Open();
  panel->SetSoundValue(0);
  // Zero has no finite logarithm, so 0.0001 is stored in its place, which is -80 dB; the label
  // still reads 0.
  EXPECT_FLOAT_EQ(GameData::VolumeFx(), 0.0001f);
  EXPECT_EQ(panel->soundLabel, "0");
  engine().RunFor(1);
  EXPECT_NEAR(Mixer(), -80, 1e-3);
  // While paused the mixer keeps the pause menu's muting.
  dm::AudioMixer::SetFloat("volume", -80);
  dm::Time::SetTimeScale(0);
  panel->SetSoundValue(1);
  engine().RunFor(1);
  EXPECT_NEAR(Mixer(), -80, 1e-3);
  dm::Time::SetTimeScale(1);
  // The same value as during the pause; now it reaches the mixer, where 1 is 0 dB.
  panel->SetSoundValue(1);
  engine().RunFor(1);
  EXPECT_NEAR(Mixer(), 0, 1e-3);

  dm::GameObject* m = dm::CreateObject("Music");
  m->AddComponent<MusicManager>();
  panel->SetMusicValue(0.3f);
  EXPECT_FLOAT_EQ(GameData::VolumeMusic(), 0.3f);
  EXPECT_FLOAT_EQ(dm::Sound::MusicVolume(), 0.3f);
  panel->SetGyroValue(1);
  EXPECT_FLOAT_EQ(GameData::Gyro(), 1);
  EXPECT_FLOAT_EQ(GameData::AppliedVehicleSettings().gyroSensitivity, 3);
  // Without a gyroscope the label is left alone, but the sensitivity is still applied.
  panel->hasGyro = false;
  panel->gyroLabel = "";
  panel->SetGyroValue(0);
  EXPECT_EQ(panel->gyroLabel, "");
  EXPECT_FLOAT_EQ(GameData::AppliedVehicleSettings().gyroSensitivity, 1);

  panel->widgetWidth = 400;
  panel->buttonWidths = {10, 20};
  panel->ResizeButtons();
  // The call itself changes nothing yet; the widths follow a frame later, both 400 - 30 = 370
  // whatever they were before.
  EXPECT_EQ(panel->buttonWidths, (std::vector<float>{10, 20}));
  Frames(1);
  EXPECT_EQ(panel->buttonWidths, (std::vector<float>{370, 370}));
}

}  // namespace
