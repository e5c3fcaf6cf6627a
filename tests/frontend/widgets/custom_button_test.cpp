// The game's button: its click sequence, sound and analytics, the screen lock over its delay,
// and the exit path through the panel's tween.
#include "frontend/widgets/CustomButton.h"
#include "frontend/widgets/TweenOnEnable.h"
#include "frontend/widgets/UILocker.h"
#include "platform/ui.h"
#include "state/SessionData.h"
#include "tests/frontend/widgets/widgets_screen.h"

using namespace dm;
namespace drv = dm::ui::driver;

namespace {

class CustomButtonTest : public dmtest::WidgetsScreen {
 protected:
  CustomButton* Btn(const char* path) { return drv::Get<CustomButton>(path); }
};

TEST_F(CustomButtonTest, ClickSoundAndAnalyticsOnlyForPlayersTaps) {
  SessionData::Instance()->playTimeSeconds = 42;
  ASSERT_TRUE(drv::Tap("UI/Menu/BtnShop"));
  EXPECT_TRUE(SoundPlayed("UI_click"));
  const auto& events = Analytics::ReportedEvents();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].name, "ButtonClick");
  EXPECT_NE(events[0].json.find("\"OpenShop\""), std::string::npos);
  EXPECT_NE(events[0].json.find("\"42\""), std::string::npos);

  // No analytics name, no event; a press for the player has neither sound nor event.
  Sound::ClearHistory();
  Frames(11);
  drv::Find("UI/Menu")->SetActive(true);
  drv::Find("UI/Shop")->SetActive(false);
  Frames(16);
  ASSERT_TRUE(drv::Tap("UI/Menu/BtnPlain"));
  EXPECT_EQ(Analytics::ReportedEvents().size(), 1u);
  Sound::ClearHistory();
  Btn("UI/Menu/BtnShop")->PublicOnClick();
  EXPECT_EQ(Analytics::ReportedEvents().size(), 1u);
  EXPECT_FALSE(SoundPlayed("UI_click"));
}

TEST_F(CustomButtonTest, ButtonWithoutTweenClicksInTheSameFrame) {
  EXPECT_FALSE(drv::Visible("UI/Locker"));  // the locker hides itself on its first frame
  ASSERT_TRUE(drv::Tap("UI/Menu/BtnPlain"));
  EXPECT_TRUE(drv::Visible("UI/Shop"));
  EXPECT_FALSE(drv::Visible("UI/Locker"));
}

TEST_F(CustomButtonTest, PoppingButtonLocksTheScreenForItsRealTimeDelay) {
  for (float scale : {1.0f, 0.0f}) {
    SCOPED_TRACE(scale);
    engine().SetTimeScale(scale);
    drv::Find("UI/Shop")->SetActive(false);
    drv::Find("UI/Menu")->SetActive(true);
    Frames(20);
    int clicked = 0;
    EventToken t = Btn("UI/Menu/BtnShop")->myClickEvent.Add([&] { ++clicked; });

    ASSERT_TRUE(drv::Tap("UI/Menu/BtnShop"));
    EXPECT_FLOAT_EQ(drv::Find("UI/Menu/BtnShop")->transform().localScale().x, 0.8f);
    EXPECT_TRUE(drv::Visible("UI/Locker"));
    EXPECT_FALSE(drv::Tap("UI/Menu/BtnPlain"));  // the locker takes the tap
    EXPECT_FALSE(drv::Visible("UI/Shop"));

    Frames(10);  // 0.167 s of real time
    EXPECT_EQ(clicked, 0);
    EXPECT_TRUE(drv::Visible("UI/Locker"));
    Frames(1);  // 0.183 s
    EXPECT_EQ(clicked, 1);
    EXPECT_TRUE(drv::Visible("UI/Shop"));
    EXPECT_FALSE(drv::Visible("UI/Menu"));
    EXPECT_FALSE(drv::Visible("UI/Locker"));
    Btn("UI/Menu/BtnShop")->myClickEvent.Remove(t);
  }
}

TEST_F(CustomButtonTest, PressedForThePlayerTheButtonPopsAndActsAtOnce) {
  CustomButton* b = Btn("UI/Menu/BtnShop");
  b->PublicOnClick();
  EXPECT_TRUE(drv::Visible("UI/Shop"));
  EXPECT_FALSE(drv::Visible("UI/Menu"));
  EXPECT_FALSE(drv::Visible("UI/Locker"));
  // Shown again, it stands at full size.
  drv::Find("UI/Menu")->SetActive(true);
  EXPECT_FLOAT_EQ(drv::Find("UI/Menu/BtnShop")->transform().localScale().x, 1.0f);
  EXPECT_FALSE(b->ts->enabled());

  // A popping button on a hidden object acts at once, without the tween.
  drv::Find("UI/Menu")->SetActive(false);
  drv::Find("UI/Shop")->SetActive(false);
  b->OnClickMe(false);
  EXPECT_TRUE(drv::Visible("UI/Shop"));
  EXPECT_FALSE(b->ts->enabled());
}

TEST_F(CustomButtonTest, ExitButtonPlaysThePanelsExitThenCloses) {
  auto* fade = drv::Get<ui::TweenAlpha>("UI/Menu");
  ASSERT_TRUE(drv::Tap("UI/Menu/BtnExit"));
  EXPECT_EQ(fade->direction(), ui::Tweener::Direction::Reverse);
  EXPECT_TRUE(drv::Visible("UI/Locker"));
  Frames(5);
  EXPECT_LT(drv::Alpha("UI/Menu"), 1.0f);
  Frames(6);
  EXPECT_FALSE(drv::Visible("UI/Menu"));

  // Shown again, it fades in from the start.
  drv::Find("UI/Menu")->SetActive(true);
  EXPECT_EQ(fade->direction(), ui::Tweener::Direction::Forward);
  Frames(16);
  EXPECT_FLOAT_EQ(drv::Alpha("UI/Menu"), 1.0f);
}

TEST_F(CustomButtonTest, ExitWithoutAPanelTweenIsLoggedAndStillClicks) {
  Log::SetEnabled(true);  // the session switches the game's log off at start-up
  dmtest::LogCapture log;
  GameObject* lone = CreateObject("Lone");
  auto* b = lone->AddComponent<CustomButton>();
  int clicked = 0;
  b->myClickEvent.Add([&] { ++clicked; });
  b->isTweenAllReverse = true;
  b->OnClick();
  EXPECT_TRUE(log.Contains("wtf no tweenonenable"));
  EXPECT_EQ(clicked, 0);  // the delayed click still runs
  Frames(11);
  EXPECT_EQ(clicked, 1);
}

TEST_F(CustomButtonTest, LockLiftsItselfEvenWhenTheButtonIsGoneInAPausedMatch) {
  engine().SetTimeScale(0);
  ASSERT_TRUE(drv::Tap("UI/Menu/BtnShop"));
  drv::Find("UI/Menu")->SetActive(false);  // ends the button's delayed click
  EXPECT_TRUE(drv::Visible("UI/Locker"));
  Frames(17);  // 0.283 s
  EXPECT_TRUE(drv::Visible("UI/Locker"));
  Frames(2);  // past 0.3 s of real time
  EXPECT_FALSE(drv::Visible("UI/Locker"));
  EXPECT_FALSE(drv::Visible("UI/Shop"));
}

}  // namespace
