// The daily quests: the selection from the daily pool, restoring a slot by its stored name, the
// renewal on the injected wall clock, the notice of a done quest, and the free-money timer that
// runs in real time.
#include <chrono>
#include <set>

#include "gameplay/modes/MatchHud.h"
#include "gameplay/modes/RaceManager.h"
#include "gameplay/scoring/Listener.h"
#include "gameplay/scoring/QuestsManager.h"
#include "gameplay/scoring/QuestsScreen.h"
#include "platform/sound.h"
#include "tests/gameplay/scoring/scoring_fixture.h"

namespace dmtest {
namespace {

using std::chrono::seconds;

// The word and the number format stay unset, as these tests read the quests' data and not their
// rows.
BonusTargetInfo Quest(const std::string& name, const std::string& kind, float goal, int cash,
                      float exp) {
  BonusTargetInfo t;
  t.name = name;
  t.listener = "Listeners/" + kind;
  t.target = goal;
  t.rewardCash = cash;
  t.rewardExp = exp;
  return t;
}

// The quests screen as far as the quests reach it.
class FakeQuestsScreen : public QuestsScreen {
 public:
  int renewed = 0, freeMoney = 0;
  void UpdateAllQuests() override { ++renewed; }
  void MakeFreeAgain() override { ++freeMoney; }
  void HidePopup() override {}
  // Registers itself as the current screen, so the manager's calls land in the counters above.
  void OnCreate() override { Current = this; }
};

// A match HUD with its notices.
class FakeHud : public MatchHud {
 public:
  int dailyNotices = 0;
  bool ShowDailyNotice() override {
    ++dailyNotices;
    return true;
  }
  void OnCreate() override { Current = this; }
  // From here on the overrides only complete the class: empty bodies, and false wherever the HUD
  // is asked whether something is shown.
  void StartRace() override {}
  void StartFreemode() override {}
  void ShowGameOver(bool, int, int) override {}
  void ShowOnlineRoomName() override {}
  void ShowRaceHud() override {}
  void HideRaceHud() override {}
  bool CountdownShown() const override { return false; }
  void SetCountDownText(int) override {}
  void HideCountdown() override {}
  bool RacePositionShown() const override { return false; }
  void SetRacePosition(int, int) override {}
  bool RaceLapsShown() const override { return false; }
  void SetRaceLaps(int, int) override {}
  void SetRaceTime(float, const std::vector<float>&) override {}
  void ShowWrongDirection(float) override {}
  void HideWrongDirection() override {}
  void ShowNewRecord() override {}
};

class QuestsTest : public ScoringTest {
 protected:
  void SetUp() override {
    ScoringTest::SetUp();
    t0 = *dm::WallClock::Parse("2030-05-01 12:00:00");
    // The wall clock stands still from here and frames do not move it. Only Advance does, which
    // lets renewal times be compared exactly.
    dm::WallClock::SetFixed(t0);
    // Five quests for three slots leave two over for replacements. Each has a different kind, so
    // an event moves at most one quest. 90.9 is there for the cut to whole experience.
    GameData::ModesData().dailyTargets = {Quest("Kills2", "KillListener", 2, 100, 50),
                                          Quest("Races3", "RaceCompleteListener", 3, 200, 60),
                                          Quest("Drift10", "DriftScoreListener", 10, 300, 70),
                                          Quest("Crash5", "CrashScoreListener", 5, 400, 80),
                                          Quest("Props1", "DestroyObjectListener", 1, 500, 90.9f)};
    // Made before the manager, because a renewal on the manager's first frame already calls the
    // screen.
    screen = dm::CreateObject("QuestsScreen")->AddComponent<FakeQuestsScreen>();
  }
  // The manager as the menu scene holds it, through its first frame and its quests' first.
  QuestsManager* Start() {
    // Stored slots and times must be written before this, since the manager restores them as it
    // starts.
    dm::CreateObject("QuestsManager")->AddComponent<QuestsManager>();
    Frames(2);
    return QuestsManager::Instance.get();
  }
  // The game closed and started again: the manager is made anew from what is stored.
  QuestsManager* Restart() {
    if (QuestsManager* q = QuestsManager::Instance.get()) dm::Destroy(q->gameObject());
    // The old manager has to be gone before the next is made, or the new one would be taken for a
    // later copy and removed. Pointers from an earlier Start are dead after this.
    Frames(1);
    EXPECT_FALSE(QuestsManager::Instance);
    return Start();
  }
  std::vector<std::string> Names(QuestsManager* q) {
    std::vector<std::string> out;
    for (auto& t : q->currentTargets) out.push_back(t.name);
    return out;
  }
  // Writes a slot's three keys but not the renewal time. Tests that rely on restored slots also
  // store a time one hour ahead, so that no renewal replaces them.
  static void Store(int slot, const std::string& type, float progress, int collected) {
    dm::Prefs::SetString(QuestsManager::TypeKey(slot), type);
    dm::Prefs::SetFloat(QuestsManager::ProgressKey(slot), progress);
    dm::Prefs::SetInt(QuestsManager::CollectedKey(slot), collected);
  }
  static int Played(const std::string& name) {
    int n = 0;
    for (auto& p : dm::Sound::History())
      n += p.kind == dm::Sound::Played::Kind::UI && p.name == name;
    return n;
  }

  dm::WallClock::TimePoint t0;
  FakeQuestsScreen* screen = nullptr;
};

TEST_F(QuestsTest, AFirstStartPicksThreeAndStoresThem) {
  QuestsManager* q = Start();
  ASSERT_EQ(q->randomIndexes.size(), 3u);
  EXPECT_TRUE(std::is_sorted(q->randomIndexes.begin(), q->randomIndexes.end()));
  // Needed beside the sorted check, which would also accept 1, 1, 2.
  EXPECT_EQ(std::set<int>(q->randomIndexes.begin(), q->randomIndexes.end()).size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(dm::Prefs::GetString(QuestsManager::TypeKey(i)), q->currentTargets[i].name);
    // The default of -1 tells a stored 0 from a key that was never written.
    EXPECT_EQ(dm::Prefs::GetFloat(QuestsManager::ProgressKey(i), -1), 0);
    EXPECT_EQ(dm::Prefs::GetInt(QuestsManager::CollectedKey(i), -1), 0);
    // As children of the manager, the listeners live and go with it, also across a change of
    // scene.
    EXPECT_EQ(q->GetListener(i)->transform()->parent(), q->transform());
  }
  // A period is 14400 seconds, four hours: started at 12:00:00, it ends at 16:00:00.
  EXPECT_EQ(dm::Prefs::GetString("QuestsSavedTime"), dm::WallClock::Format(t0 + seconds(14400)));
  EXPECT_EQ(q->GetTarget(3), nullptr);
  EXPECT_EQ(q->GetListener(-1), nullptr);
}

TEST_F(QuestsTest, APoolOfTwoGivesTwoSlotsAndLeavesTheThird) {
  GameData::ModesData().dailyTargets.resize(2);
  Store(2, "Elsewhere", 7, 1);
  QuestsManager* q = Start();
  EXPECT_EQ(Names(q), (std::vector<std::string>{"Kills2", "Races3"}));
  // With no quest for the third slot, its keys are left as they were and not cleared.
  EXPECT_EQ(dm::Prefs::GetString(QuestsManager::TypeKey(2)), "Elsewhere");
  EXPECT_EQ(dm::Prefs::GetFloat(QuestsManager::ProgressKey(2)), 7);
}

TEST_F(QuestsTest, ASlotKeepsItsStoredQuestAndOneThatLeftThePoolStartsFresh) {
  dm::Prefs::SetString("QuestsSavedTime", dm::WallClock::Format(t0 + seconds(3600)));
  Store(0, "Crash5", 2.5f, 0);
  Store(1, "Kills2", 1.95f, 0);  // counts as 2: done
  Store(2, "Retired", 9, 1);
  QuestsManager* q = Start();
  // Restored slots keep their stored order and not the pool's: Crash5 is fourth in the pool and
  // Kills2 first, yet they hold slots 0 and 1.
  EXPECT_EQ(q->GetTarget(0)->name, "Crash5");
  EXPECT_FLOAT_EQ(q->GetListener(0)->GetValue(), 2.5f);
  EXPECT_EQ(q->GetTarget(1)->name, "Kills2");
  // An int kind adds a tenth and cuts: 1.95 becomes 2.05 and then 2, which meets the goal without
  // any event.
  EXPECT_EQ(q->GetListener(1)->GetValue(), 2);
  EXPECT_FALSE(q->GetListener(1)->gameObject()->activeSelf()) << "done at once, and still";
  EXPECT_TRUE(session().isAnyDailyDone);
  // The third slot's quest left the pool: a new quest, of its own, with nothing inherited.
  std::string third = q->GetTarget(2)->name;
  // A replacement must not repeat a quest that another slot holds, which leaves Races3, Drift10
  // and Props1.
  EXPECT_NE(third, "Crash5");
  EXPECT_NE(third, "Kills2");
  EXPECT_EQ(q->GetListener(2)->GetValue(), 0);
  EXPECT_FALSE(q->currentCollected[2]);
  EXPECT_EQ(dm::Prefs::GetString(QuestsManager::TypeKey(2)), third);
  EXPECT_EQ(dm::Prefs::GetInt(QuestsManager::CollectedKey(2)), 0);
  EXPECT_EQ(dm::Prefs::GetFloat(QuestsManager::ProgressKey(2)), 0);
  // The renewal time was kept.
  EXPECT_EQ(q->endTimer, t0 + seconds(3600));
}

TEST_F(QuestsTest, ProgressIsStoredAsItComesAndADoneQuestIsTold) {
  Store(0, "Races3", 0, 0);
  Store(1, "Crash5", 0, 0);
  Store(2, "Props1", 0, 0);
  dm::Prefs::SetString("QuestsSavedTime", dm::WallClock::Format(t0 + seconds(3600)));
  auto* hud = dm::CreateObject("HUD")->AddComponent<FakeHud>();
  QuestsManager* q = Start();
  dm::Sound::ClearHistory();
  ScoreCounter::OnCrash.Invoke(3.5f);
  // The progress is written with the report itself, with no frame in between, so closing the game
  // loses none of it.
  EXPECT_EQ(dm::Prefs::GetFloat(QuestsManager::ProgressKey(1)), 3.5f);
  EXPECT_FALSE(session().isAnyDailyDone);
  ScoreCounter::OnCrash.Invoke(2);
  EXPECT_TRUE(session().isAnyDailyDone);
  EXPECT_FALSE(q->GetListener(1)->gameObject()->activeSelf());
  // 3.5 + 2 = 5.5 is stored as it is and not capped at the goal of 5.
  EXPECT_EQ(dm::Prefs::GetFloat(QuestsManager::ProgressKey(1)), 5.5f);
  EXPECT_EQ(hud->dailyNotices, 1);
  EXPECT_EQ(Played("UI_complete_notif"), 1);
  // Without the match's notices (in the menu) the quest is done all the same, silently.
  dm::Destroy(hud->gameObject());
  Frames(1);
  // One destroyed prop meets the goal of 1; the 5 is its reward and is not counted.
  ScoreCounter::OnDestroyObject.Invoke(5);
  EXPECT_FALSE(q->GetListener(2)->gameObject()->activeSelf());
  EXPECT_EQ(Played("UI_complete_notif"), 1);
  // Collected, stored, and after a restart done but not waiting to be collected.
  q->CollectQuest(1);
  EXPECT_EQ(dm::Prefs::GetInt(QuestsManager::CollectedKey(1)), 1);
  // The session outlives the manager's restart, so the flag is cleared by hand to see whether the
  // restart raises it.
  session().isAnyDailyDone = false;
  // Props1 is done but not collected. Left so, it would rightly raise the flag on the restart and
  // hide what is tested about the collected quest.
  Store(2, "Props1", 0, 0);
  q = Restart();
  EXPECT_TRUE(q->currentCollected[1]);
  EXPECT_FALSE(q->GetListener(1)->gameObject()->activeSelf());
  EXPECT_FALSE(session().isAnyDailyDone) << "a collected quest is not waiting";
}

TEST_F(QuestsTest, TheQuestsRenewWhenTheWallClockPassesTheirTime) {
  QuestsManager* q = Start();
  // Gives progress to whichever of these two kinds was drawn, so that the zeros after the renewal
  // can show a reset.
  RaceManager::OnRaceComplete.Invoke();
  ScoreCounter::OnCrash.Invoke(1);
  // One second short of the period, so the timer has 1 left and nothing renews yet.
  dm::WallClock::Advance(seconds(14399));
  Frames(1);
  EXPECT_NEAR(q->timer, 1, 0.01);
  EXPECT_EQ(screen->renewed, 0);
  dm::WallClock::Advance(seconds(2));
  Frames(1);
  EXPECT_EQ(screen->renewed, 1);
  // The timer holds this value on the renewing frame only; the next frame works it out from the
  // clock again.
  EXPECT_EQ(q->timer, 555);
  // The new period runs from the moment of the renewal, 14401, and not from the old end at 14400.
  EXPECT_EQ(q->endTimer, t0 + seconds(14401 + 14400));
  EXPECT_EQ(dm::Prefs::GetString("QuestsSavedTime"), dm::WallClock::Format(q->endTimer));
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(dm::Prefs::GetString(QuestsManager::TypeKey(i)), q->currentTargets[i].name);
    EXPECT_EQ(dm::Prefs::GetFloat(QuestsManager::ProgressKey(i), -1), 0);
    EXPECT_FALSE(q->currentCollected[i]);
  }
  Frames(1);
  EXPECT_NEAR(q->timer, 14400, 0.01);
  // A renewal time that passed while the game was closed renews at the first frame; one that
  // cannot be read starts a new period.
  dm::Prefs::SetString("QuestsSavedTime", dm::WallClock::Format(t0));
  q = Restart();
  // The screen stays through the restarts, so its count goes on from 1.
  EXPECT_EQ(screen->renewed, 2);
  dm::Prefs::SetString("QuestsSavedTime", "soon");
  q = Restart();
  // An unreadable time does not count as one that has passed, so there is no renewal and the count
  // stays at 2.
  EXPECT_EQ(screen->renewed, 2);
  EXPECT_EQ(q->endTimer, dm::WallClock::UtcNow() + seconds(14400));
}

TEST_F(QuestsTest, FreeMoneyCountsRealTimeEvenWhileThePauseHoldsTheGame) {
  dm::Prefs::SetFloat("FreemoneySavedTime", 3);
  QuestsManager* q = Start();
  // The stored value is the seconds left, not a moment in time. Start has already run two frames
  // of 0.02 s, hence the tolerance.
  EXPECT_NEAR(q->freeMoneyTimer, 3, 0.05);
  dm::Time::SetTimeScale(0);
  Frames(100);  // 2 s real
  EXPECT_FALSE(q->isReadyToCollectFreeMoney);
  EXPECT_NEAR(dm::Prefs::GetFloat("FreemoneySavedTime"), 1, 0.05) << "stored every second";
  // 1.2 s more with about 1 s left, so the timer runs out within these frames.
  Frames(60);
  EXPECT_TRUE(q->isReadyToCollectFreeMoney);
  EXPECT_EQ(q->freeMoneyTimer, 0);
  EXPECT_EQ(screen->freeMoney, 1);
  // Another 1.2 s at zero must not call the screen again.
  Frames(60);
  EXPECT_EQ(screen->freeMoney, 1) << "ready until collected";
  q->FreeMoneyCollected();
  EXPECT_FALSE(q->isReadyToCollectFreeMoney);
  EXPECT_EQ(q->freeMoneyTimer, 14400);
  // A stored timer that is no number starts afresh.
  dm::Prefs::SetFloat("FreemoneySavedTime", NAN);
  // NaN fails every ordinary comparison, so a plain test for zero or less would let it through and
  // the timer would never run out.
  q = Restart();
  EXPECT_NEAR(q->freeMoneyTimer, 14400, 0.1);
}

TEST_F(QuestsTest, TheManagerOutlivesItsSceneAndALaterCopyGoes) {
  // Both scenes are empty, so a manager found in the second can only have been carried over from
  // the first.
  engine().RegisterScene({"SceneA", [] {}, 0.02f});
  engine().RegisterScene({"SceneB", [] {}, 0.02f});
  ASSERT_TRUE(engine().LoadScene("SceneA"));
  Frames(1);
  Store(0, "Races3", 0, 0);
  dm::Prefs::SetString("QuestsSavedTime", dm::WallClock::Format(t0 + seconds(3600)));
  QuestsManager* q = Start();
  ASSERT_TRUE(engine().LoadScene("SceneB"));
  Frames(2);
  // The same pointer shows that the manager was kept and not built again from the stored values.
  ASSERT_EQ(QuestsManager::Instance.get(), q);
  dm::GameObject* copy = dm::CreateObject("QuestsManager");
  copy->AddComponent<QuestsManager>();
  Frames(2);
  EXPECT_EQ(QuestsManager::Instance.get(), q);
  // The later copy is removed altogether. If it stayed, its listeners would count each event a
  // second time.
  EXPECT_EQ(engine().FindObjectsOfType<QuestsManager>().size(), 1u);
  // Its quests count on in the new scene.
  ASSERT_EQ(q->GetTarget(0)->name, "Races3");
  RaceManager::OnRaceComplete.Invoke();
  EXPECT_EQ(q->GetListener(0)->GetValue(), 1);
}

TEST_F(QuestsTest, GiveRewardPaysCoinsAndWholeExperience) {
  Store(0, "Props1", 0, 0);
  dm::Prefs::SetString("QuestsSavedTime", dm::WallClock::Format(t0 + seconds(3600)));
  QuestsManager* q = Start();
  int coins = Coins(), exp = GameData::TotalExp();
  // The quest stands at 0 of 1: GiveReward pays by slot, whatever the progress, and returns the
  // coins.
  EXPECT_EQ(q->GiveReward(0), 500);
  EXPECT_EQ(Coins(), coins + 500);
  // 90.9 is cut to 90.
  EXPECT_EQ(GameData::TotalExp(), exp + 90);
  // A slot beyond the list gives 0.
  EXPECT_EQ(q->GiveReward(7), 0);
}

}  // namespace
}  // namespace dmtest
