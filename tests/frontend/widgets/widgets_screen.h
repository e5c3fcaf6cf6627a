// The widgets test screen, loaded fresh for each test, with the game state's services reset and
// a small texts file for the popups.
#pragma once

#include <filesystem>
#include <fstream>

#include "content/content.h"
#include "platform/ads.h"
#include "platform/analytics.h"
#include "platform/localization.h"
#include "platform/rate_prompt.h"
#include "platform/sound.h"
#include "platform/ui.h"
#include "state/AdsManager.h"
#include "state/GameData.h"
#include "state/GameHooks.h"
#include "tests/support/engine_fixture.h"

namespace dmtest {

class WidgetsScreen : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    contentDir_ = TempDir("content");
    std::filesystem::create_directories(contentDir_ + "/Texts");
    std::ofstream(contentDir_ + "/Texts/Localization.json") << R"({
      "languages": ["English"],
      "texts": {
        "not_enough": {"English": "Not enough coins"},
        "no_connection": {"English": "No connection"},
        "no_available_ads": {"English": "No video right now"},
        "lvl": {"English": "lvl"}
      }})";
    std::ofstream(contentDir_ + "/GameData.json") << "{}";
    oldContent_ = dm::Resources::ContentRoot();
    dm::Resources::SetContentRoot(contentDir_);
    dm::Localization::Unload();
    dm::Settings::Set("device.internet", "lan");
    GameHooks::Clear();
    GameData::ResetInstance();
    dm::Sound::Reset();
    dm::Analytics::Reset();
    dm::Ads::Reset();
    dm::Ads::Initialize([](bool) {});
    AdsManager::Reset();
    dm::RatePrompt::Reset();
    dm::Screen::SetSize(1280, 720);
    dm::ui::pointer::Reset();
    RegisterContent(engine());
    ASSERT_TRUE(engine().LoadScene("WidgetsTest"));
    Frames(30);  // built, first frames run, the menu's entrance has played
  }
  void TearDown() override {
    GameHooks::Clear();
    dm::Localization::Unload();
    dm::Resources::SetContentRoot(oldContent_);
    EngineTest::TearDown();
    std::filesystem::remove_all(contentDir_);
  }
  bool SoundPlayed(const std::string& name) const {
    for (auto& p : dm::Sound::History())
      if (p.name == name) return true;
    return false;
  }
  std::string contentDir_, oldContent_;
};

}  // namespace dmtest
