// The plate over a car: its bar with the trailing damage, the leader's crown and the level badge.
#include "frontend/hud/BotHPSlider.h"
#include "tests/frontend/hud/hud_screen.h"

using namespace dm;

namespace {

class BotHPSliderTest : public dmtest::HudScreen {
 protected:
  void SetUp() override {
    HudScreen::SetUp();
    Load();
    gui().StartGame();
  }
};

TEST_F(BotHPSliderTest, ThePlateOverACarKeepsItsCrownAndLevelBadge) {
  auto tpl = engine().LoadTemplate("BotCanvas");
  ASSERT_TRUE(tpl);
  GameObject* plate = Instantiate(*tpl);
  auto* bar = plate->GetComponent<BotHPSlider>();
  EXPECT_FALSE(bar->_leaderMark->activeSelf());
  EXPECT_FALSE(bar->_levelObject->activeSelf());
  bar->SetLevel(4);
  EXPECT_TRUE(bar->_levelObject->activeSelf());
  EXPECT_EQ(bar->_level->text, "4");
  bar->SetNickname("[b]Rook[/b]");
  EXPECT_EQ(bar->_nickName->plainText(), "[b]Rook[/b]") << "a nickname is never markup";
  // The car's health and race record drive it through the face the car declares.
  CarHealthBar* face = bar;
  face->SetLeaderMark(true);
  EXPECT_TRUE(bar->_leaderMark->activeSelf());
  face->UpdateSliderValue(0.25f);
  EXPECT_NEAR(bar->_slider->value(), 0.25f, 1e-6);
  Real(0.9);
  EXPECT_NEAR(bar->_damageImage->fillAmount(), 1, 1e-6);  // the trailing fill waits 1 s
  Real(0.5);
  EXPECT_NEAR(bar->_damageImage->fillAmount(), 0.25f, 1e-6);
  bar->HideSlider();
  EXPECT_FALSE(bar->SliderFill->activeSelf());
  EXPECT_FALSE(bar->SliderBack->activeSelf());
  EXPECT_EQ(bar->HealthColor(0.25f), bar->hpColorGradient.Evaluate(0.25f));
  EXPECT_EQ(bar->HealthColor(7), bar->hpColorGradient.Evaluate(1));
}

// The plate follows its car on and off the screen without losing what it shows.
TEST_F(BotHPSliderTest, GoingOffScreenAndBackKeepsTheCrownTheBadgeAndTheBar) {
  GameObject* car = CreateObject("Car");
  Camera* cam = Camera::main();
  ASSERT_TRUE(cam);
  car->transform().SetPosition(cam->transform()->position() + cam->transform()->forward() * 10);
  GameObject* plate = Instantiate(*engine().LoadTemplate("BotCanvas"), &car->transform());
  auto* bar = plate->GetComponent<BotHPSlider>();
  bar->SetLeaderMark(true);
  bar->SetLevel(3);
  bar->HideSlider();
  Frames(1);
  EXPECT_TRUE(bar->_leaderMark->activeInHierarchy());
  car->transform().SetPosition(cam->transform()->position() - cam->transform()->forward() * 10);
  Frames(1);
  EXPECT_FALSE(bar->_leaderMark->activeInHierarchy()) << "behind the camera nothing shows";
  car->transform().SetPosition(cam->transform()->position() + cam->transform()->forward() * 10);
  Frames(1);
  EXPECT_TRUE(bar->_leaderMark->activeInHierarchy());
  EXPECT_TRUE(bar->_levelObject->activeInHierarchy());
  EXPECT_FALSE(bar->SliderFill->activeSelf()) << "a hidden bar stays hidden";
}

}  // namespace
