// The garage page on a small screen of its own (top bar, popups), with the showroom, loaded
// fresh for each test with the game state's services reset.
#pragma once

#include <string>

#include "content/content.h"
#include "content/garage_content.h"
#include "content/screen_parts.h"
#include "frontend/garage/GarageManager.h"
#include "frontend/widgets/PopupManager.h"
#include "platform/ads.h"
#include "platform/analytics.h"
#include "platform/localization.h"
#include "platform/rate_prompt.h"
#include "platform/sound.h"
#include "platform/ui.h"
#include "state/AdsManager.h"
#include "state/CurrencyManager.h"
#include "state/GameData.h"
#include "state/GameHooks.h"
#include "tests/support/engine_fixture.h"

namespace dmtest {

// Builds the least screen the garage page needs: a top bar with the coin counter, a popup manager
// and the page itself. Tests reach the nodes by path, such as "UI/Popups/UnSuccess", so renaming a
// node here breaks them.
inline void BuildGarageTestScreen() {
  using screen::Node;
  using screen::Picture;
  using screen::Text;
  dm::BuildBatch batch;
  dm::GameObject* ui = Node("UI", nullptr);
  ui->AddComponent<dm::ui::Root>();
  dm::GameObject* top = Node("TopPanel", ui, {0, 320, 0});
  auto* topPanel = top->AddComponent<TopPanel>();
  dm::GameObject* coins = Node("Coins", top);
  auto* counter = coins->AddComponent<CoinsCounter>();
  counter->coinsAmount = Text(coins, "Amount", "0");
  counter->premBadge = Node("Prem", coins, {}, false);
  topPanel->coins = counter;

  dm::GameObject* popups = Node("Popups", ui);
  popups->AddComponent<dm::ui::Panel>()->depth = 50;
  auto* manager = popups->AddComponent<PopupManager>();
  manager->buySuccessPopup = Node("BuySuccess", popups, {}, false);
  dm::GameObject* failure = Node("UnSuccess", popups, {}, false);
  manager->unSuccessPopup = failure;
  manager->unSuccessTxt = Text(failure, "Text", "");
  // The page hangs under the same root as the popups, which is why kGui begins with "UI/".
  content::BuildGarage(ui);
}

class GarageScreen : public EngineTest {
 protected:
  static constexpr const char* kGui = "UI/Garage/GarageGui";

  // The services are global, so whatever an earlier test left in them would leak into the next.
  // The base set-up goes first because engine() is used further down. The saved record is not read
  // here, which leaves a test free to load and edit it before Open.
  void SetUp() override {
    EngineTest::SetUp();
    dm::Settings::Set("device.internet", "lan");
    dm::Localization::Unload();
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
    // This just registers the scene under its name; the builder's screen comes up when Open loads
    // "GarageTest".
    engine().RegisterScene({"GarageTest", BuildGarageTestScreen, 0.01f});
  }
  void TearDown() override {
    GameHooks::Clear();
    dm::Localization::Unload();
    EngineTest::TearDown();
  }
  // Loads the screen and opens the garage page, as the menu does.
  void Open() {
    // Skipped when LoadRecord has run, so the record a test has edited is not read a second time.
    if (!loaded_) GameData::Load();
    loaded_ = true;
    ASSERT_TRUE(engine().LoadScene("GarageTest"));
    // The page and the manager are looked up after these frames. A failed ASSERT ends Open alone,
    // not the test that called it.
    Frames(3);
    dm::GameObject* gui = dm::ui::driver::Find(kGui);
    ASSERT_TRUE(gui) << "no garage page";
    ASSERT_TRUE(Garage()) << "no garage";
    gui->SetActive(true);
    Garage()->UpdateLockItems();
    Frames(2);
  }
  // Loads the stored record before the screen (a test may set it up first).
  void LoadRecord() {
    GameData::Load();
    loaded_ = true;
  }
  // gtest makes a new fixture object for each test, so this starts false every time.
  bool loaded_ = false;
  GarageManager* Garage() { return GarageManager::Instance.get(); }
  static std::string Gui(const std::string& rest) { return std::string(kGui) + "/" + rest; }
  // A player's tap, and the real time a button takes to act.
  void Tap(const std::string& path) {
    ASSERT_TRUE(dm::ui::driver::Tap(path)) << path;
    Frames(20);
  }
  bool Visible(const std::string& path) { return dm::ui::driver::Visible(path); }
  std::string TextOf(const std::string& path) { return dm::ui::driver::Text(path); }
  // Goes through AddCoins with the difference, which is negative when the purse shrinks: from 5000
  // to 300 it adds -4700.
  void SetCoins(int c) {
    CurrencyManager* w = CurrencyManager::Instance();
    w->AddCoins(c - w->coins);
  }
  int Coins() { return CurrencyManager::Instance()->coins; }
  // Returns a reference into the loaded record, so assigning to its fields changes the car's saved
  // state. The name must be one that GetCar finds.
  static SavedValues::CarInfo& Saved(const std::string& name) { return *GameData::GetCar(name); }
  // Gives the catalogue position of the first exact match, or -1 when no car has that name.
  static int IndexOf(const std::string& prefsName) {
    auto& cars = GameData::carInfos();
    for (size_t i = 0; i < cars.size(); ++i)
      if (cars[i].prefsName == prefsName) return static_cast<int>(i);
    return -1;
  }
  // Finds the experience for a level by trying totals in steps of 10 until LevelForExp reaches it,
  // so no level table is repeated here. If no total below ten million is enough, the experience
  // stays as it was.
  static void SetLevel(int level) {
    for (int exp = 0; exp < 10000000; exp += 10)
      if (GameData::LevelForExp(static_cast<float>(exp)) >= level) {
        GameData::SetTotalExp(exp);
        return;
      }
  }
};

}  // namespace dmtest
