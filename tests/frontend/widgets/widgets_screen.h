// The widgets test screen, loaded fresh for each test, with the game state's services reset and
// a small texts file for the popups.
#pragma once

#include <filesystem>
#include <fstream>

#include "content/content.h"
#include "platform/ads.h"
#include "platform/analytics.h"
#include "platform/data.h"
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
    // The game's content, with the popup texts the tests read made certain.
    oldContent_ = dm::Resources::ContentRoot();
    contentDir_ = TempDir("content");
    // Tests work on a copy because they write into it: the texts below, and the game settings in
    // some tests. The shared content stays as it was.
    std::filesystem::copy(oldContent_, contentDir_, std::filesystem::copy_options::recursive);
    std::string texts = contentDir_ + "/Texts/Localization.json";
    // Without a texts file a minimal one is started with one language, so that languages[0] below
    // exists. A file that is there must list at least one language.
    nlohmann::json j =
        std::filesystem::exists(texts)
            ? nlohmann::json::parse(std::ifstream(texts))
            : nlohmann::json{{"languages", {"English"}}, {"texts", nlohmann::json::object()}};
    std::string lang = j["languages"][0].get<std::string>();
    for (auto [key, text] : {std::pair{"not_enough", "Not enough coins"},
                             {"no_connection", "No connection"},
                             {"no_available_ads", "No video right now"},
                             {"lvl", "lvl"}})
      j["texts"][key][lang] = text;
    std::filesystem::create_directories(contentDir_ + "/Texts");
    std::ofstream(texts) << j.dump();
    // The root moves before the texts and game data are dropped, so whatever loads next reads the
    // copy and not the old folder.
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
    // The old root returns before the copy is deleted; the next SetUp reads the current root as
    // the source of its own copy.
    dm::Resources::SetContentRoot(oldContent_);
    EngineTest::TearDown();
    std::filesystem::remove_all(contentDir_);
  }
  bool SoundPlayed(const std::string& name) const {
    // The search covers the history since SetUp's reset, so sounds played while the scene was
    // loading count too.
    for (auto& p : dm::Sound::History())
      if (p.name == name) return true;
    return false;
  }
  std::string contentDir_, oldContent_;
};

}  // namespace dmtest
