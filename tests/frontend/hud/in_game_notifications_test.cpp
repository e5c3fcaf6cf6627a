// The match's notices: replayed each time, naming the wreck and its wrecker.
#include "frontend/hud/InGameNotifications.h"
#include "tests/frontend/hud/hud_screen.h"

using namespace dm;

namespace {

class InGameNotificationsTest : public dmtest::HudScreen {
 protected:
  void SetUp() override {
    HudScreen::SetUp();
    Load();
    gui().StartGame();
  }
};

TEST_F(InGameNotificationsTest, NoticesReplayAndNameTheWreck) {
  auto& n = *InGameNotifications::Instance;
  n.ShowDestroyed("Vex", "");
  EXPECT_TRUE(n.common->activeSelf());
  EXPECT_EQ(n.commonText->text, "Vex HAS BEEN DESTROYED");
  n.ShowDestroyed("Vex", "Rook");
  EXPECT_EQ(n.commonText->text, "Vex HAS BEEN DESTROYED BY Rook");
  // Nicknames are never markup: they read as typed.
  n.ShowDestroyed("[b]Vex", "[ff0000]Rook[-]");
  EXPECT_EQ(n.commonText->plainText(), "[b]Vex HAS BEEN DESTROYED BY [ff0000]Rook[-]");
  n.ShowKills(3, 900);
  EXPECT_EQ(n.yourKillsText->text, "3");
  EXPECT_EQ(n.yourKillsReward->text, "900");
  auto* fade = n.yourKills->GetComponent<ui::TweenAlpha>();
  EXPECT_TRUE(fade->isPlaying());
  // The match's own notices come through the face the match declares.
  ASSERT_EQ(MatchNotices::Current.get(), &n);
  MatchNotices::Current->ShowCommon("CHECKPOINT 2/9");
  EXPECT_EQ(n.commonText->text, "CHECKPOINT 2/9");
}

}  // namespace
