// The match's bonus targets in a match scene with its screens: the draw from the mode's pool with
// the seeded random source, the rows of the HUD, pause popup and start panel, booking in a race,
// collecting and replacing in free ride, and collecting everything doubled after a video.
#include <algorithm>
#include <set>

#include "frontend/hud/InGameNotifications.h"
#include "gameplay/modes/RaceManager.h"
#include "gameplay/scoring/BonusTargetItem.h"
#include "gameplay/scoring/BonusTargetManager.h"
#include "gameplay/scoring/Listener.h"
#include "gameplay/scoring/ScoreCounter.h"
#include "platform/ads.h"
#include "tests/frontend/hud/hud_screen.h"

namespace {

using Mode = SessionData::SingleMode;

// Every entry gets the same wordID, so a row's title cannot tell the targets apart and the tests
// find them by name. The format sets how numbers are written: with "0.0" a goal of 20 reads
// "20.0", with "0" a goal of 3 reads "3".
BonusTargetInfo Target(const std::string& name, const std::string& kind, float goal,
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

class BonusTargetTest : public dmtest::HudScreen {
 protected:
  static inline const std::string kTargetScene = "BonusTargetTest";
  // The scene is only registered here and built when LoadMode loads it, so a test can still change
  // the pools after SetUp and have its draw use them.
  void SetUp() override {
    HudScreen::SetUp();
    engine().RegisterScene(
        {kTargetScene,
         [] {
           dm::BuildBatch batch;
           BuildLoadingScreen();
           dm::GameObject* cam = dm::CreateObject("MainCamera");
           cam->AddComponent<dm::Camera>();
           BuildMatchScreens();
           dm::CreateObject("BonusTargetManager")->AddComponent<BonusTargetManager>();
         },
         0.02f});
    dm::Settings::Set("device.internet", "lan");
    dm::Ads::Initialize(nullptr);
    // The draw keeps at most three: these four make every draw leave one out.
    GameData::ModesData().freerideTargets = {
        Target("Drift20", "DriftScoreListener", 20, "0.0", 20, 15),
        Target("Races3", "RaceCompleteListener", 3, "0", 30, 25.7f),
        Target("Crash10", "CrashScoreListener", 10, "0", 40, 10),
        Target("Props2", "DestroyObjectListener", 2, "0", 50, 10)};
    // A single entry makes the derby draw certain, whatever the seed.
    GameData::ModesData().derbyTargets = {Target("Kills1", "KillListener", 1, "0", 300, 200)};
  }
  // Loads the scene for the mode; the start panel draws the targets on its first frame and
  // their listeners report on theirs.
  void LoadMode(Mode m, uint64_t seed = 1) {
    session().MultiplayerMode = false;
    session().singleMode = m;
    session().currentStage = 0;
    session().currentRace = 0;
    session().init = true;
    // The seed has to be set before the scene runs its first frames, because the draw takes its
    // random numbers there.
    dm::Random::InitState(seed);
    ASSERT_TRUE(engine().LoadScene(kTargetScene));
    Frames(3);
    ASSERT_TRUE(BonusTargetManager::Instance);
  }
  // Looked up at each call, so it follows the manager of the scene loaded last. References into
  // its lists should not be kept across a load.
  BonusTargetManager& bt() { return *BonusTargetManager::Instance; }
  std::vector<std::string> Drawn() {
    std::vector<std::string> out;
    for (auto& t : bt().currentTargets) out.push_back(t.name);
    return out;
  }
  // The position in the draw, not in the pool. The same index reaches the target's listener and
  // its HUD, pause and start rows, until collecting a target rearranges the lists. Returns -1 for
  // a target that was not drawn.
  int IndexOf(const std::string& name) {
    for (size_t i = 0; i < bt().currentTargets.size(); ++i)
      if (bt().currentTargets[i].name == name) return static_cast<int>(i);
    return -1;
  }
  // Draws until the targets hold these (the draw is random; the seed picks it).
  void LoadWith(Mode m, const std::vector<std::string>& names) {
    // Each try loads the whole scene again, and the first fitting one stays loaded for the test. A
    // draw from the pool of four leaves out one entry, so three of the four possible draws hold a
    // given name and two hold a given pair. A name that is not in the mode's pool uses up all 199
    // seeds and fails.
    for (uint64_t seed = 1; seed < 200; ++seed) {
      LoadMode(m, seed);
      bool all = true;
      for (auto& n : names) all = all && IndexOf(n) >= 0;
      if (all) return;
    }
    FAIL() << "no seed draws them";
  }
  // Reads the object's own switch, not its parents', and takes an empty reference as not shown.
  static bool On(const dm::Ref<dm::GameObject>& go) { return go && go->activeSelf(); }
  static bool On(const dm::Ref<dm::ui::Label>& l) { return l && l->gameObject()->activeSelf(); }
  // Counts the direct children that are switched on. The collect-all row lies in the pause grid
  // beside the targets' rows, so it is left out by its name.
  static int ShownRows(const dm::Ref<dm::ui::Grid>& grid) {
    int n = 0;
    for (dm::Transform* c : grid->gameObject()->transform().children())
      if (c->gameObject()->activeSelf() && c->gameObject()->name != "CollectX2") ++n;
    return n;
  }
};

TEST_F(BonusTargetTest, TheDrawKeepsThreeInPoolOrderAndTheSeedDecidesWhich) {
  std::set<std::string> seen;
  std::vector<std::string> first;
  // Two different draws of three out of four already cover the whole pool: 0, 1, 2 and 0, 1, 3
  // together hold all four. The count of seen names therefore fails only if all thirty seeds draw
  // the same three.
  for (uint64_t seed = 1; seed <= 30; ++seed) {
    LoadMode(Mode::Race, seed);
    ASSERT_EQ(bt().randomIndexes.size(), 3u);
    EXPECT_TRUE(std::is_sorted(bt().randomIndexes.begin(), bt().randomIndexes.end()));
    for (auto& n : Drawn()) seen.insert(n);
    if (seed == 1) first = Drawn();
  }
  EXPECT_EQ(seen.size(), 4u) << "every entry of the pool comes up";
  // Seed 1 comes again after 29 other matches, so an equal draw also shows that nothing left from
  // those matches influences it.
  LoadMode(Mode::Race, 1);
  EXPECT_EQ(Drawn(), first) << "the same seed draws the same";
  // Each target has its rows: the HUD's and the pause popup's, and the start panel's.
  EXPECT_EQ(ShownRows(gui().bonusTargetParent), 3);
  EXPECT_EQ(ShownRows(gui().pauseTargetParent), 3);
  EXPECT_EQ(ShownRows(PlayStartPanel::Instance->bonusTargetParent), 3);
  EXPECT_EQ(bt().currentListeners.size(), 3u);
  for (auto& l : bt().currentListeners) EXPECT_TRUE(l);
}

TEST_F(BonusTargetTest, SmallPoolsGiveWhatTheyHoldAndNoneHidesTheBlocks) {
  auto& pool = GameData::ModesData().freerideTargets;
  // With fewer entries than the limit of three, the draw takes both in pool order and the seed has
  // no say.
  pool.resize(2);
  LoadMode(Mode::Race);
  EXPECT_EQ(Drawn(), (std::vector<std::string>{"Drift20", "Races3"}));
  EXPECT_TRUE(On(gui().bonusTargetContainer));
  pool.clear();
  // Race and free ride read the same pool, so emptying it reaches this mode too.
  LoadMode(Mode::Freeride);
  EXPECT_TRUE(Drawn().empty());
  EXPECT_FALSE(On(gui().bonusTargetContainer));
  EXPECT_FALSE(On(PlayStartPanel::Instance->bonusTargetContainer));
  // A derby draws from the derby's pool.
  LoadMode(Mode::Derby);
  // The free ride pool is still empty here, so this name can only come from the derby pool.
  EXPECT_EQ(Drawn(), std::vector<std::string>{"Kills1"});
}

TEST_F(BonusTargetTest, RowsShowTitlesRewardsAndProgress) {
  LoadWith(Mode::Race, {"Drift20"});
  int i = IndexOf("Drift20");
  BonusTargetItem* hud = bt().hudBonusTargetItems[i].get();
  BonusTargetItem* pause = bt().pauseBonusTargetItems[i].get();
  BonusTargetItem* start = bt().startBonusTargetItems[i].get();
  for (BonusTargetItem* row : {hud, pause, start})
    EXPECT_EQ(row->title->text, dm::Texts::Get("time_in_drift"));
  EXPECT_EQ(pause->rewardCoins->text, "20");
  EXPECT_EQ(start->rewardExp->text, "15");
  EXPECT_TRUE(On(start->rewardsParent));
  // The listener's first report.
  EXPECT_EQ(hud->progress->text, "0.0 / 20.0");
  // The start panel shows the goal alone, while the HUD and pause rows show the progress in front
  // of it.
  EXPECT_EQ(start->progress->text, "20.0");
  ScoreCounter::OnDrift.Invoke(12.5f);
  EXPECT_EQ(hud->progress->text, "12.5 / 20.0");
  EXPECT_EQ(pause->progress->text, "12.5 / 20.0");
  // 12.5 of 20 is 0.625. The start row's bar stays at 0 because that panel does not follow the
  // progress.
  EXPECT_FLOAT_EQ(hud->fill->fillAmount(), 0.625f);
  EXPECT_FLOAT_EQ(pause->fill->fillAmount(), 0.625f);
  EXPECT_FLOAT_EQ(start->fill->fillAmount(), 0);
  // Below the goal, however often, nothing completes.
  for (int k = 0; k < 5; ++k) ScoreCounter::OnDrift.Invoke(1.0f);
  // The five further points bring the sum to 12.5 + 5 = 17.5, still under 20.
  EXPECT_FALSE(On(hud->done));
  EXPECT_EQ(session().currentCoinReward, 0);
}

TEST_F(BonusTargetTest, InARaceAReachedTargetIsBookedNotPaid) {
  LoadWith(Mode::Race, {"Races3"});
  int i = IndexOf("Races3");
  // Taken before the target is reached, so that an unchanged balance shows the reward went only
  // into the session's sums. CollectRewards pays them out later.
  int coins = CurrencyManager::Instance()->coins, exp = GameData::TotalExp();
  dm::Sound::ClearHistory();
  RaceManager::OnRaceComplete.Invoke();
  RaceManager::OnRaceComplete.Invoke();
  EXPECT_EQ(bt().hudBonusTargetItems[i]->progress->text, "2 / 3");
  RaceManager::OnRaceComplete.Invoke();
  // The three lists run in parallel, so one index finds the same target's row in each.
  for (auto* rows :
       {&bt().hudBonusTargetItems, &bt().pauseBonusTargetItems, &bt().startBonusTargetItems}) {
    BonusTargetItem* row = (*rows)[i].get();
    EXPECT_TRUE(On(row->done));
    EXPECT_FALSE(On(row->title));
    EXPECT_FALSE(On(row->progress));
  }
  EXPECT_EQ(session().currentCoinReward, 30);
  // 25.7 is cut to 25, not rounded to 26.
  EXPECT_EQ(session().currentTargetsRewards, 25) << "the experience booked as a whole number";
  EXPECT_EQ(CurrencyManager::Instance()->coins, coins);
  EXPECT_EQ(GameData::TotalExp(), exp);
  EXPECT_TRUE(InGameNotifications::Instance->bonus->activeSelf());
  EXPECT_EQ(Played("UI_complete_notif"), 1);
  // The target's listener stands still: more races book nothing more.
  RaceManager::OnRaceComplete.Invoke();
  // The listener's object is switched off on completion, which ends its listening. Without that,
  // the fourth race would report 4 of 3 and could book the reward again.
  EXPECT_FALSE(bt().currentListeners[i]->gameObject()->activeSelf());
  EXPECT_EQ(session().currentCoinReward, 30);
  // A counter that is not one of the match's (a daily quest's) is ignored.
  dm::TemplateRef t = engine().LoadTemplate("Listeners/RaceCompleteListener");
  // It is of the same kind as the target's own listener and reports a value far above the goal of
  // 3. Only its absence from currentListeners sets it apart, so matching by kind or value would
  // book a reward here.
  Listener* stranger = dm::Instantiate(*t)->GetComponent<Listener>();
  stranger->SetValue(99);
  stranger->InvokeValueAdded(99);
  EXPECT_EQ(session().currentCoinReward, 30);
}

TEST_F(BonusTargetTest, InFreeRideAReachedTargetWaitsAndIsCollectedAndReplaced) {
  LoadWith(Mode::Freeride, {"Props2"});
  int i = IndexOf("Props2");
  BonusTargetItem* hud = bt().hudBonusTargetItems[i].get();
  BonusTargetItem* pause = bt().pauseBonusTargetItems[i].get();
  std::vector<BonusTargetItem*> startRows;
  // Plain pointers kept for comparison: equal lists later mean the very same rows in the same
  // order.
  for (auto& r : bt().startBonusTargetItems) startRows.push_back(r.get());
  int coins = CurrencyManager::Instance()->coins, exp = GameData::TotalExp();
  // The kind counts props and not their reward, so two events make 2 of 2. Counting the amounts
  // would have passed the goal with the first 10.
  ScoreCounter::OnDestroyObject.Invoke(10);
  ScoreCounter::OnDestroyObject.Invoke(10);
  EXPECT_TRUE(On(hud->btnOpenPause));
  EXPECT_TRUE(On(pause->btnCollect));
  EXPECT_FALSE(On(hud->progress));
  EXPECT_EQ(session().currentCoinReward, 0) << "nothing is booked in free ride";
  BonusTargetItem* x2 = bt().collectAllX2.get();
  ASSERT_TRUE(x2);
  EXPECT_TRUE(x2->gameObject()->activeSelf());
  // The one waiting reward of 50, doubled.
  EXPECT_EQ(x2->rewardCoins->text, "100");
  // Sibling indexes start at 0, so the last place is the child count less one. The row has to stay
  // behind the targets' rows.
  EXPECT_EQ(x2->transform()->GetSiblingIndex(), x2->transform()->parent()->childCount() - 1);

  pause->ButtonCollect();
  // The single collect pays the plain reward; only the collect-all row doubles it.
  EXPECT_EQ(CurrencyManager::Instance()->coins, coins + 50);
  EXPECT_EQ(GameData::TotalExp(), exp + 10);
  EXPECT_FALSE(hud->gameObject()->activeSelf());
  EXPECT_FALSE(pause->gameObject()->activeSelf());
  // The record was stored: read back, it holds the reward.
  GameData::ResetInstance();
  GameData::Load();
  EXPECT_EQ(GameData::Money(), coins + 50);
  // A new target takes the last place of both grids; the one just collected may come back.
  EXPECT_EQ(bt().currentTargets.size(), 3u);
  EXPECT_EQ(bt().hudBonusTargetItems.size(), 3u);
  EXPECT_EQ(bt().pauseBonusTargetItems.size(), 3u);
  // The replacement is appended, so the indexes need not stay sorted as they were after the draw.
  // If 0, 2, 3 loses 3, the result can be 0, 2, 1.
  EXPECT_EQ(bt().randomIndexes.back(), bt().newIndex);
  EXPECT_EQ(ShownRows(gui().bonusTargetParent), 3);
  EXPECT_EQ(ShownRows(gui().pauseTargetParent), 3);
  // The set drops repeats, so three entries mean the new target is not one already in play.
  std::set<int> distinct(bt().randomIndexes.begin(), bt().randomIndexes.end());
  EXPECT_EQ(distinct.size(), 3u);
  std::vector<BonusTargetItem*> startNow;
  for (auto& r : bt().startBonusTargetItems) startNow.push_back(r.get());
  EXPECT_EQ(startNow, startRows) << "the start panel keeps its rows";
  EXPECT_FALSE(x2->gameObject()->activeSelf()) << "nothing waits any more";
  // The new target's listener counts from its own first frame.
  Frames(2);
  EXPECT_TRUE(bt().currentListeners.back());
  EXPECT_NE(bt().hudBonusTargetItems.back()->progress->text.find(" / "), std::string::npos);
}

TEST_F(BonusTargetTest, CollectAllDoubledPaysEachWaitingTargetTwice) {
  auto& pool = GameData::ModesData().freerideTargets;
  // The sums below rest on these two rewards, so they are set here independently of the fixture's
  // pool.
  pool[0].rewardCash = 20;  // Drift20
  pool[1].rewardCash = 30;  // Races3
  LoadWith(Mode::Freeride, {"Drift20", "Races3"});
  // Exactly the goal of 20, which already counts as reached.
  ScoreCounter::OnDrift.Invoke(20);
  for (int k = 0; k < 3; ++k) RaceManager::OnRaceComplete.Invoke();
  BonusTargetItem* x2 = bt().collectAllX2.get();
  // Both waiting rewards together, doubled: (20 + 30) * 2.
  EXPECT_EQ(x2->rewardCoins->text, "100");
  EXPECT_EQ(x2->rewardExp->text, "100");
  int coins = CurrencyManager::Instance()->coins, exp = GameData::TotalExp();
  // No video to watch: nothing is collected.
  dm::Settings::Set("ads.available", "0");
  bt().TryToCollectAllX2();
  EXPECT_EQ(CurrencyManager::Instance()->coins, coins);
  dm::Settings::Set("ads.available", "1");
  x2->ButtonCollectX2();
  EXPECT_EQ(CurrencyManager::Instance()->coins, coins + 40 + 60);
  // Each experience reward is cut to a whole number before it is doubled: 25.7 gives 25 and then
  // 50, where doubling first would give 51.
  EXPECT_EQ(GameData::TotalExp(), exp + 2 * 15 + 2 * 25);
  EXPECT_EQ(bt().currentTargets.size(), 3u);
  EXPECT_EQ(ShownRows(gui().pauseTargetParent), 3);
  EXPECT_FALSE(x2->gameObject()->activeSelf());
  // The third target had no events and the two replacements start anew, so no row has anything to
  // collect.
  for (auto& row : bt().pauseBonusTargetItems) EXPECT_FALSE(On(row->btnCollect));
}

TEST_F(BonusTargetTest, RecordedTargetsArePaidOnceIntoTheSavedRace) {
  LoadWith(Mode::Race, {"Races3"});
  int i = IndexOf("Races3");
  for (int k = 0; k < 3; ++k) RaceManager::OnRaceComplete.Invoke();
  int coins = CurrencyManager::Instance()->coins;
  // The second call must find the targets already recorded and pay nothing, so the balance rises
  // by 30 and not by 60.
  bt().CollectRewards();
  bt().CollectRewards();
  EXPECT_EQ(CurrencyManager::Instance()->coins, coins + 30);
  // The saved race keeps the target by its place in the draw. The zeros match the stage and race
  // that LoadMode set.
  EXPECT_TRUE(GameData::SavedValues().GetRace(0, 0, 0).LoadTarget(i));
}

}  // namespace
