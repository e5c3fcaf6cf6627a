// The player car's health bar with its repair offers.
#include "frontend/hud/CarHealthUI.h"
#include "tests/frontend/hud/hud_screen.h"

using namespace dm;

namespace {

class CarHealthUITest : public dmtest::HudScreen {
 protected:
  void SetUp() override {
    HudScreen::SetUp();
    Load();
    gui().StartGame();
  }
  static std::string Look(const ButtonRepair& b) {
    if (b.btnCoins->activeSelf()) return "coins";
    if (b.btnAds->activeSelf()) return "ads";
    return b.btnOff->activeSelf() ? "off" : "none";
  }
};

TEST_F(CarHealthUITest, HealthBarWarnsAtAFifthAndOffersRepairBelowNineTenths) {
  struct Case {
    float hp;
    int coins;
    bool online;
    bool warning;
    std::string look;
  } cases[] = {
      {20, 1000, false, true, "coins"},  {20.1f, 1000, false, false, "coins"},
      {90, 1000, false, false, "coins"}, {91, 1000, false, false, "off"},
      {50, 100, false, false, "ads"},    {50, 100, true, false, "off"},
      {100, 0, false, false, "off"},
  };
  auto& ui = *CarHealthUI::UIManager;
  // The bar the car's health reports to is this one.
  ASSERT_EQ(PlayerHealthBar::Current.get(), &ui);
  for (auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.hp) + (c.online ? " online" : ""));
    CurrencyManager::Instance()->coins = c.coins;
    session().MultiplayerMode = c.online;
    PlayerHealthBar::Current->ShowCarHealth(c.hp, 100);
    EXPECT_NEAR(ui.CarHealthSlider->fillAmount(), c.hp / 100, 1e-6);
    EXPECT_EQ(ui.warningSign->activeSelf(), c.warning);
    EXPECT_EQ(Look(*ui.btnRepair), c.look);
    EXPECT_EQ(Look(*ui.btnRepairShort), c.look);
    EXPECT_EQ(ui.btnRepair->price, 300);  // no car: the flat price
  }
}

}  // namespace
