// The health bar with its repair offers, the notices and the plate over a car.
#include "frontend/hud/BotHPSlider.h"
#include "frontend/hud/CarHealthUI.h"
#include "frontend/hud/InGameNotifications.h"
#include "tests/frontend/hud/hud_screen.h"

using namespace dm;

namespace {

// The HUD is loaded and the match started before each test, so the shared instances used below
// exist by then.
class Gauges : public dmtest::HudScreen {
 protected:
  void SetUp() override {
    HudScreen::SetUp();
    Load();
    gui().StartGame();
  }
  // The faces are asked in a fixed order and the first active one wins; with none active the
  // answer is "none".
  static std::string Look(const ButtonRepair& b) {
    if (b.btnCoins->activeSelf()) return "coins";
    if (b.btnAds->activeSelf()) return "ads";
    return b.btnOff->activeSelf() ? "off" : "none";
  }
};

TEST_F(Gauges, HealthBarWarnsAtAFifthAndOffersRepairBelowNineTenths) {
  // Without a car the repair costs 300, so 1000 coins buy it and 100 do not. The online row
  // differs from the one before it in the mode alone: the ad is not offered there and the button
  // goes off.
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
  for (auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.hp) + (c.online ? " online" : ""));
    CurrencyManager::Instance()->coins = c.coins;
    session().MultiplayerMode = c.online;
    // Goes in through the static call, which has to reach the same bar that UIManager points to.
    // The coins and the mode must be in place first, as the offer is chosen during this call.
    CarHealthUI::UpdateCarHealthUI(c.hp, 100);
    EXPECT_NEAR(ui.CarHealthSlider->fillAmount(), c.hp / 100, 1e-6);
    EXPECT_EQ(ui.warningSign->activeSelf(), c.warning);
    EXPECT_EQ(Look(*ui.btnRepair), c.look);
    EXPECT_EQ(Look(*ui.btnRepairShort), c.look);
    EXPECT_EQ(ui.btnRepair->price, 300);  // no car: the flat price
  }
}

TEST_F(Gauges, NoticesReplayAndNameTheWreck) {
  auto& n = *InGameNotifications::Instance;
  // An empty second name means that nobody is credited, so the sentence ends without "BY".
  n.ShowDestroyed("Vex", "");
  EXPECT_TRUE(n.common->activeSelf());
  EXPECT_EQ(n.commonText->text, "Vex HAS BEEN DESTROYED");
  // The second notice replaces the first at once and does not wait for it to fade.
  n.ShowDestroyed("Vex", "Rook");
  EXPECT_EQ(n.commonText->text, "Vex HAS BEEN DESTROYED BY Rook");
  // The two figures go to their own labels as they are given; the 900 is the whole reward and is
  // not multiplied by the 3 kills.
  n.ShowKills(3, 900);
  EXPECT_EQ(n.yourKillsText->text, "3");
  EXPECT_EQ(n.yourKillsReward->text, "900");
  auto* fade = n.yourKills->GetComponent<ui::TweenAlpha>();
  // Asked with no frame in between, so showing the notice must itself start the fade.
  EXPECT_TRUE(fade->isPlaying());
}

TEST_F(Gauges, ThePlateOverACarKeepsItsCrownAndLevelBadge) {
  auto tpl = engine().LoadTemplate("BotCanvas");
  ASSERT_TRUE(tpl);
  // The plate stands alone here, with no car as its parent, so its setters must work without one.
  GameObject* plate = Instantiate(*tpl);
  auto* bar = plate->GetComponent<BotHPSlider>();
  EXPECT_FALSE(bar->_leaderMark->activeSelf());
  EXPECT_FALSE(bar->_levelObject->activeSelf());
  bar->SetLevel(4);
  EXPECT_TRUE(bar->_levelObject->activeSelf());
  EXPECT_EQ(bar->_level->text, "4");
  bar->SetLeaderMark(true);
  EXPECT_TRUE(bar->_leaderMark->activeSelf());
  bar->UpdateSliderValue(0.25f);
  // The bar itself drops at once. The damage fill is still full at 0.9 s and has come down to 0.25
  // by 1.4 s, so after its wait the fall takes less than half a second.
  EXPECT_NEAR(bar->_slider->value(), 0.25f, 1e-6);
  Real(0.9);
  EXPECT_NEAR(bar->_damageImage->fillAmount(), 1, 1e-6);  // the trailing fill waits 1 s
  Real(0.5);
  EXPECT_NEAR(bar->_damageImage->fillAmount(), 0.25f, 1e-6);
  bar->HideSlider();
  EXPECT_FALSE(bar->SliderFill->activeSelf());
  EXPECT_FALSE(bar->SliderBack->activeSelf());
}

}  // namespace
