// The quests screen over the daily quests: its rows' progress, a quest collected once or by a
// video, everything collected at once by one video, the free-money row, and the rows made anew
// when the quests renew.
#include "frontend/rewards/ButtonCollectAllQuestsX2.h"
#include "frontend/rewards/FreeMoney.h"
#include "frontend/rewards/QuestItem.h"
#include "frontend/rewards/QuestsGUIManager.h"
#include "gameplay/scoring/FloatListener.h"
#include "gameplay/scoring/QuestsManager.h"
#include "state/GameConstants.h"
#include "tests/frontend/panels_screen.h"

namespace dmtest {
namespace {

namespace drv = dm::ui::driver;
const std::string kPopup = "UI/ProfilePanels/Quests/QuestsPopup";

BonusTargetInfo Quest(const std::string& name, const std::string& kind, float goal,
                      const std::string& format, int cash, float exp) {
  BonusTargetInfo t;
  t.name = name;
  t.listener = "Listeners/" + kind;
  t.wordID = "time_in_drift";
  t.target = goal;
  t.targetFormat = format;
  t.rewardCash = cash;
  t.rewardExp = exp;
  return t;
}

class QuestsScreenTest : public PanelsScreen {
 protected:
  void BeforeScene() override {
    GameData::ModesData().dailyTargets = {Quest("Drift20", "DriftListener", 20, "0.0", 100, 50.7f),
                                          Quest("Far1000", "DistanceListener", 1000, "0", 150, 60),
                                          Quest("Nitro10", "NitroListener", 10, "0.0", 200, 70)};
  }
  QuestsManager& Manager() { return *QuestsManager::Instance; }
  QuestsGUIManager& Screen() { return *QuestsGUIManager::Instance; }
  QuestItem& Row(int i) { return *Screen().dailyItems.at(static_cast<size_t>(i)); }
  FloatListener& Counter(int i) { return *static_cast<FloatListener*>(Manager().GetListener(i)); }
  void Open() {
    drv::Find(kPopup)->SetActive(true);
    Screen().CreateItems();
    Frames(2);
  }
  bool AllShown() { return Shown(kPopup + "/BtnCollectAll"); }
  std::string AllText() { return Text(kPopup + "/BtnCollectAll/Amount"); }
  static bool Is(const dm::Ref<dm::GameObject>& go) { return go->activeSelf(); }
};

TEST_F(QuestsScreenTest, RowsShowProgressInTheQuestsFormat) {
  Counter(0).SetValue(23.4f);
  Counter(1).SetValue(250);
  Open();
  ASSERT_EQ(Screen().dailyItems.size(), 3u);
  EXPECT_EQ(Row(0).progressTxt->text, "20.0/20.0");
  EXPECT_FLOAT_EQ(Row(0).progressFill->fillAmount(), 1);
  EXPECT_TRUE(Is(Row(0).groupDone));
  EXPECT_FALSE(Is(Row(0).groupUndone));
  EXPECT_EQ(Row(1).progressTxt->text, "250/1000");
  EXPECT_TRUE(Is(Row(1).groupUndone));
  EXPECT_EQ(Row(0).x2reward->text, "200");
  // Rows are sized to the list's panel once they have had a frame.
  EXPECT_TRUE(Row(0).isW);
  EXPECT_FLOAT_EQ(Row(0).GetComponent<dm::ui::Widget>()->width,
                  Screen().dailyScroll->panel()->width() - 30);

  Counter(0).SetValue(12.34f);
  Screen().CreateItems();
  EXPECT_EQ(Row(0).progressTxt->text, "12.3/20.0");
  EXPECT_NEAR(Row(0).progressFill->fillAmount(), 0.617f, 1e-4);
  EXPECT_TRUE(Is(Row(0).groupUndone));
  // Nothing done and no free money: no collect-all.
  EXPECT_FALSE(AllShown());
}

TEST_F(QuestsScreenTest, QuestsCollectedOneByOnePayOnce) {
  Counter(0).SetValue(20);
  Counter(1).SetValue(1000);
  Open();
  EXPECT_TRUE(AllShown());
  EXPECT_EQ(AllText(), "500");
  Row(0).ButtonX1(1);
  EXPECT_EQ(Coins(), 100);
  EXPECT_EQ(GameData::TotalExp(), 50);
  EXPECT_TRUE(Is(Row(0).groupCollected));
  EXPECT_FALSE(Is(Row(0).groupDone));
  EXPECT_EQ(dm::Prefs::GetInt(QuestsManager::CollectedKey(0), 0), 1);
  EXPECT_EQ(AllText(), "300");
  // A second tap, or a video for it, pays nothing more.
  Row(0).ButtonX1(1);
  Row(0).CollectX2();
  EXPECT_EQ(Coins(), 100);

  // The video doubles the coins and the experience.
  Row(1).ButtonX2();
  EXPECT_EQ(Coins(), 400);
  EXPECT_EQ(GameData::TotalExp(), 170);
  EXPECT_FALSE(AllShown());
  // A row that is not done is not collected by CollectX2.
  Row(2).CollectX2();
  EXPECT_EQ(Coins(), 400);
  EXPECT_EQ(Stored().Money, 400);
}

TEST_F(QuestsScreenTest, OneVideoCollectsEverythingTwice) {
  Counter(0).SetValue(20);
  Counter(1).SetValue(1000);
  Manager().FreeMoneyActivated();
  Open();
  EXPECT_TRUE(Is(Screen().btnFreeMoney->groupDone));
  EXPECT_TRUE(AllShown());
  EXPECT_EQ(AllText(), "1500");
  // A quest done while the screen stands is counted by the button and paid with the rest.
  Counter(2).SetValue(10);
  Screen().UpdateBtnX2();
  EXPECT_EQ(AllText(), "1900");
  Screen().btnX2->CollectAllX2();
  EXPECT_EQ(Coins(), 1900);
  EXPECT_EQ(GameData::TotalExp(), 101 + 120 + 140);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(Is(Row(i).groupCollected)) << i;
  EXPECT_FALSE(Manager().isReadyToCollectFreeMoney);
  EXPECT_EQ(Manager().freeMoneyTimer, GameConstants::FreeMoneyTime);
  EXPECT_FALSE(Is(Screen().btnFreeMoney->groupDone));
  EXPECT_FALSE(AllShown());
  // No video, nothing paid.
  dm::Settings::Set("ads.watched", "0");
  Manager().FreeMoneyActivated();
  Screen().btnX2->CollectAllX2();
  EXPECT_EQ(Coins(), 1900);
}

TEST_F(QuestsScreenTest, ReadyFreeMoneyShowsItsButtonInTheNextScene) {
  Manager().freeMoneyTimer = 3723;
  drv::Find(kPopup)->SetActive(true);
  Frames(1);
  EXPECT_EQ(Text(kPopup + "/FreeMoney/Time"), "01:02:03");
  EXPECT_NEAR(drv::Fill(kPopup + "/FreeMoney/Bar"), 1 - 3723.0f / 14400, 1e-3);
  EXPECT_FALSE(Is(Screen().btnFreeMoney->groupDone));

  // The money turns ready where no quests screen stands; the next scene's row shows it.
  Manager().freeMoneyTimer = 0.01f;
  ASSERT_TRUE(engine().LoadScene("PanelsTest"));
  Frames(3);
  ASSERT_TRUE(Manager().isReadyToCollectFreeMoney);
  drv::Find(kPopup)->SetActive(true);
  Frames(1);
  EXPECT_TRUE(Shown(kPopup + "/FreeMoney/Done/BtnX1"));
  EXPECT_FALSE(Shown(kPopup + "/FreeMoney/Undone"));
  Screen().btnFreeMoney->ButtonX1(1);
  Screen().btnFreeMoney->ButtonX1(1);
  EXPECT_EQ(Coins(), GameConstants::FreeMoneyReward);
  EXPECT_TRUE(Shown(kPopup + "/FreeMoney/Undone"));
}

TEST_F(QuestsScreenTest, RenewedQuestsRebuildTheRowsAndALateVideoFindsNothing) {
  Counter(0).SetValue(20);
  Open();
  dm::Ref<QuestItem> old = &Row(0);
  dm::Settings::Set("ads.delay", "1");
  Row(0).ButtonX2();
  // The quests renew on the wall clock while the video plays.
  dm::WallClock::Advance(
      std::chrono::seconds(static_cast<int>(GameConstants::QuestsUpdateTime) + 1));
  Frames(120);
  EXPECT_FALSE(old);
  EXPECT_EQ(Screen().dailyItems.size(), 3u);
  EXPECT_EQ(Coins(), 0);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(Is(Row(i).groupUndone)) << i;
}

TEST_F(QuestsScreenTest, TheAlertMarksAQuestDoneUntilTheRowsAreSeen) {
  Counter(1).AddValue(1000);
  EXPECT_TRUE(SessionData::Instance()->isAnyDailyDone);
  ASSERT_TRUE(engine().LoadScene("PanelsTest"));
  Frames(3);
  EXPECT_TRUE(Shown("UI/ProfilePanels/Quests/BtnQuests/Alert"));
  Open();
  EXPECT_FALSE(Shown("UI/ProfilePanels/Quests/BtnQuests/Alert"));
  EXPECT_FALSE(SessionData::Instance()->isAnyDailyDone);
}

}  // namespace
}  // namespace dmtest
