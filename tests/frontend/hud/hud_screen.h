// A match scene with only the match screens and a loading screen (no map, no cars), loaded
// fresh for each test with the game state's services reset.
#pragma once

#include <string>

#include "content/content.h"
#include "content/hud_content.h"
#include "content/state_content.h"
#include "frontend/hud/GameOverPanel.h"
#include "frontend/hud/InGameGUI.h"
#include "frontend/hud/PlayStartPanel.h"
#include "gameplay/world/CameraManager.h"
#include "platform/camera.h"
#include "platform/sound.h"
#include "platform/ui.h"
#include "platform/vehicle.h"
#include "state/CurrencyManager.h"
#include "state/GameData.h"
#include "state/SessionData.h"
#include "tests/state/state_fixture.h"

namespace dmtest {

class HudScreen : public StateTest {
 protected:
  static inline const std::string kScene = "HudTest";
  // Fly-over waypoints the test scene holds (none: the scene has no fly-over).
  static inline int flyOverWaypoints = 0;

  void SetUp() override {
    StateTest::SetUp();
    dm::Screen::SetSize(1280, 720);
    dm::ui::pointer::Reset();
    RegisterContent(engine());
    engine().RegisterScene({kScene,
                            [] {
                              dm::BuildBatch batch;
                              BuildLoadingScreen();
                              dm::GameObject* cam = dm::CreateObject("MainCamera");
                              cam->tag = "MainCamera";
                              cam->AddComponent<dm::Camera>();
                              if (flyOverWaypoints > 0) {
                                dm::GameObject* fly = dm::CreateObject("FlyOver");
                                for (int i = 0; i < flyOverWaypoints; ++i)
                                  dm::CreateObject("Wp" + std::to_string(i), &fly->transform());
                                fly->AddComponent<CameraWaypoints>();
                              }
                              BuildMatchScreens();
                            },
                            0.02f});
    GameData::Init();
    flyOverWaypoints = 0;
  }

  // Loads the test scene with the session as the test set it, and runs its first frame.
  void Load() {
    session().init = true;  // the start-up ran
    ASSERT_TRUE(engine().LoadScene(kScene));
    Frames(2);
    ASSERT_TRUE(InGameGUI::Instance);
  }
  // Runs real-time frames until the next scene load has happened (at most 10 s); false if none.
  bool UntilSceneLoaded() {
    bool loaded = false;
    auto token = engine().sceneLoaded.Add([&](const std::string&) { loaded = true; });
    for (int i = 0; i < 600 && !loaded; ++i) engine().StepSeconds(1.0 / 60.0);
    engine().sceneLoaded.Remove(token);
    return loaded;
  }
  // Chooses a career race as the mode screen does (the scene loads with Load).
  void Race(int stage = 0, int race = 0) {
    session().MultiplayerMode = false;
    session().singleMode = SessionData::SingleMode::Race;
    session().currentStage = stage;
    session().currentRace = race;
  }
  InGameGUI& gui() { return *InGameGUI::Instance; }
  SessionData& session() { return *SessionData::Instance(); }
  // Real seconds on the virtual clock in frames of 1/60 s, whatever the time scale.
  void Real(double seconds) {
    int n = static_cast<int>(seconds * 60 + 0.5);
    for (int i = 0; i < n; ++i) engine().StepSeconds(1.0 / 60.0);
  }
  static int Played(const std::string& name) {
    int n = 0;
    for (auto& p : dm::Sound::History())
      if (p.kind == dm::Sound::Played::Kind::UI && p.name == name) ++n;
    return n;
  }
  static float Mixer() {
    float v = 1234;
    dm::AudioMixer::GetFloat("volume", v);
    return v;
  }
  // The vehicle kit's mixer, which the car sounds play through.
  static float KitMixer() {
    float v = 1234;
    dm::VehicleSettings::Instance().audioMixer.GetFloat("volume", v);
    return v;
  }
  static float StoredVolume() { return GameData::ValueToVolume(GameData::VolumeFx(), 0); }
  static bool Shown(const std::string& path) { return dm::ui::driver::Visible(path); }
  static std::string TextAt(const std::string& path) { return dm::ui::driver::Text(path); }
};

}  // namespace dmtest
