#include "frontend/widgets/ActionOnDisable.h"
#include "frontend/widgets/CustomButton.h"
#include "frontend/widgets/GridReposer.h"
#include "frontend/widgets/TabSwitcher.h"
#include "frontend/widgets/TweenOnEnable.h"
#include "frontend/widgets/UILocker.h"
#include "platform/ui.h"
#include "state/SessionData.h"
#include "tests/frontend/widgets/widgets_screen.h"

using namespace dm;
namespace drv = dm::ui::driver;

namespace {

class WidgetsScreen : public dmtest::WidgetsScreen {
 protected:
  CustomButton* Btn(const char* path) { return drv::Get<CustomButton>(path); }
};

TEST_F(WidgetsScreen, ClickSoundAndAnalyticsOnlyForPlayersTaps) {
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

TEST_F(WidgetsScreen, ButtonWithoutTweenClicksInTheSameFrame) {
  EXPECT_FALSE(drv::Visible("UI/Locker"));  // the locker hides itself on its first frame
  ASSERT_TRUE(drv::Tap("UI/Menu/BtnPlain"));
  EXPECT_TRUE(drv::Visible("UI/Shop"));
  EXPECT_FALSE(drv::Visible("UI/Locker"));
}

TEST_F(WidgetsScreen, PoppingButtonLocksTheScreenForItsRealTimeDelay) {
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

TEST_F(WidgetsScreen, PressedForThePlayerTheButtonPopsAndActsAtOnce) {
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

TEST_F(WidgetsScreen, ExitButtonPlaysThePanelsExitThenCloses) {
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

TEST_F(WidgetsScreen, ExitWithoutAPanelTweenIsLoggedAndStillClicks) {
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

TEST_F(WidgetsScreen, LockLiftsItselfEvenWhenTheButtonIsGoneInAPausedMatch) {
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

TEST_F(WidgetsScreen, TabsShowOnePageAndItsHighlight) {
  EXPECT_TRUE(drv::Visible("UI/Menu/Tabs/Page0"));
  EXPECT_TRUE(drv::Visible("UI/Menu/Tabs/TabOn0"));
  ASSERT_TRUE(drv::Tap("UI/Menu/Tabs/Tab1"));
  EXPECT_FALSE(drv::Visible("UI/Menu/Tabs/Page0"));
  EXPECT_FALSE(drv::Visible("UI/Menu/Tabs/TabOn0"));
  EXPECT_TRUE(drv::Visible("UI/Menu/Tabs/Page1"));
  EXPECT_TRUE(drv::Visible("UI/Menu/Tabs/TabOn1"));
  dmtest::LogCapture log;
  drv::Get<TabSwitcher>("UI/Menu/Tabs")->SelectTab(5);
  EXPECT_TRUE(drv::Visible("UI/Menu/Tabs/Page1"));
  EXPECT_EQ(drv::Get<TabSwitcher>("UI/Menu/Tabs")->currentTab, 1);
}

TEST_F(WidgetsScreen, GridReposerFitsCellsToThePanel) {
  // 500 wide panel, 120 wide cells: 4 per line.
  auto* grid = drv::Get<ui::Grid>("UI/Menu/List/Grid");
  EXPECT_EQ(grid->maxPerLine, 4);
  EXPECT_EQ(drv::Find("UI/Menu/List/Grid/Cell4")->transform().localPosition(), (Vec3{0, -120, 0}));

  struct Case {
    float panel, cell;
    int want;
  };
  for (Case c :
       {Case{500, 120, 4}, Case{480, 120, 4}, Case{100, 120, 1}, Case{500, 0, 1}, Case{500, -5, 1}})
    EXPECT_EQ(GridReposer::CellsPerLine(c.panel, c.cell), c.want) << c.panel << "/" << c.cell;

  GameObject* go = CreateObject("Reposer");
  auto* r = go->AddComponent<GridReposer>();
  r->myGrid = grid;
  r->myScrollView = drv::Get<ui::ScrollView>("UI/Menu/List");
  int told = 0;
  r->OnReposed.Add([&](int n) { told = n; });
  Frames(1);
  EXPECT_EQ(told, 4);
}

TEST_F(WidgetsScreen, RisizeGridSpreadsCellsAtTheEndOfTheFrame) {
  struct Case {
    int offset, width, elems, want;
  };
  for (Case c :
       {Case{0, 560, 5, 100}, Case{10, 560, 5, 102}, Case{0, 560, 1, 0}, Case{0, 100, 3, -30}})
    EXPECT_EQ(RisizeGrid::CellWidth(c.offset, c.width, c.elems), c.want);

  GameObject* go = CreateObject("Resizer");
  auto* r = go->AddComponent<RisizeGrid>();
  r->grid = drv::Get<ui::Grid>("UI/Menu/List/Grid");
  GameObject* w = CreateObject("Width");
  r->widget = w->AddComponent<ui::Sprite>();
  r->widget->width = 560;
  Frames(1);
  EXPECT_FLOAT_EQ(r->grid->cellWidth, 100);
  r->elems = 1;
  r->ResizeMe();
  EXPECT_FLOAT_EQ(r->grid->cellWidth, 100);  // waits for the end of the frame
  Frames(1);
  EXPECT_FLOAT_EQ(r->grid->cellWidth, 0);
}

TEST_F(WidgetsScreen, SmallLayoutBehaviours) {
  GameObject* go = CreateObject("Helper");
  auto* a = go->AddComponent<ActionOnDisable>();
  go->SetActive(false);  // no action yet: nothing to run
  int ran = 0;
  go->SetActive(true);
  a->Action().Add([&] { ++ran; });
  go->SetActive(false);
  EXPECT_EQ(ran, 1);

  go->SetActive(true);
  go->AddComponent<OnFinishTween>()->Close();
  EXPECT_FALSE(go->activeSelf());

  auto* sv = drv::Get<ui::ScrollView>("UI/Menu/List");
  sv->MoveRelative({0, 300, 0});
  GameObject* list = drv::Find("UI/Menu/List");
  auto* rep = list->AddComponent<ScrollReposer>();
  rep->isDelay = true;
  Frames(1);
  EXPECT_EQ(list->transform().localPosition(), (Vec3{-300, 0, 0}));
  EXPECT_TRUE(rep->isReposed);
}

}  // namespace
