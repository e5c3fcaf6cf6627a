// The menu's profile, daily, quests and offers panels in a small scene of their own, with the
// popup hub they report through, the top panel's profile widget and the daily quests, on the
// game's content and a fixed wall clock.
#pragma once

#include <chrono>

#include "content/content.h"
#include "content/profile_content.h"
#include "content/screen_parts.h"
#include "frontend/profile/ButtonProfile.h"
#include "frontend/widgets/PopupManager.h"
#include "gameplay/scoring/QuestsManager.h"
#include "platform/notifications.h"
#include "platform/rate_prompt.h"
#include "platform/ui.h"
#include "state/CurrencyManager.h"
#include "state/GameData.h"
#include "state/SessionData.h"
#include "tests/state/state_fixture.h"

namespace dmtest {

class PanelsScreen : public StateTest {
 protected:
  void SetUp() override {
    StateTest::SetUp();
    dm::Resources::SetContentRoot(DENTMOOR_CONTENT_DIR);
    dm::Settings::Set("device.internet", "lan");
    dm::RatePrompt::Reset();
    dm::Ads::Initialize([](bool) {});
    dm::Notifications::Initialize();
    dm::Screen::SetSize(1280, 720);
    dm::ui::pointer::Reset();
    t0 = *dm::WallClock::Parse("2030-05-01 12:00:00");
    dm::WallClock::SetFixed(t0);
    RegisterContent(engine());
    GameData::Init();
    BeforeScene();
    engine().RegisterScene({"PanelsTest", [this] { Build(); }, 0.01f});
    ASSERT_TRUE(engine().LoadScene("PanelsTest"));
    Frames(3);
  }
  // What a test stores before the scene is built (the record, the calendar).
  virtual void BeforeScene() {}

  void Build() {
    using screen::Node;
    dm::GameObject* ui = Node("UI", nullptr);
    ui->AddComponent<dm::ui::Root>();
    dm::GameObject* popups = Node("Popups", ui);
    auto* hub = popups->AddComponent<PopupManager>();
    hub->buySuccessPopup = Node("BuySuccess", popups, {}, false);
    hub->unSuccessPopup = Node("UnSuccess", popups, {}, false);
    hub->unSuccessTxt = screen::Text(hub->unSuccessPopup.get(), "Text");
    dm::GameObject* offline = Node("NoInternet", popups, {}, false);
    auto* noInternet = offline->AddComponent<NoInternetPopup>();
    noInternet->popup = offline;
    hub->noInternetPopup = noInternet;
    dm::GameObject* top = Node("TopPanel", ui, {0, 320, 0});
    auto* topPanel = top->AddComponent<TopPanel>();
    content::BuildProfileButton(top, topPanel);
    if (withPanels) panels = content::BuildProfilePanels(ui, topPanel->profile.get());
    dm::CreateObject("QuestsManager")->AddComponent<QuestsManager>();
  }

  static int Coins() { return CurrencyManager::Instance()->coins; }
  static void SetCoins(int c) {
    CurrencyManager* w = CurrencyManager::Instance();
    w->AddCoins(c - w->coins);
  }
  static bool Shown(const std::string& path) { return dm::ui::driver::Visible(path); }
  static std::string Text(const std::string& path) { return dm::ui::driver::Text(path); }
  static void SetLevel(int level) {
    for (int exp = 0; exp < 10000000; exp += 10)
      if (GameData::LevelForExp(static_cast<float>(exp)) >= level) {
        GameData::SetTotalExp(exp);
        return;
      }
  }
  // The record as the next start reads it.
  static SavedValues Stored() {
    GameData::ResetInstance();
    GameData::Init();
    return GameData::SavedValues();
  }

  bool withPanels = true;
  content::ProfilePanels panels;
  dm::WallClock::TimePoint t0;
};

}  // namespace dmtest
