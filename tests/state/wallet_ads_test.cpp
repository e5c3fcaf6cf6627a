// The wallet's event and save rule, the rewarded-video paths and the analytics payloads.
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/ads.h"
#include "platform/analytics.h"
#include "platform/save.h"
#include "state/AdsManager.h"
#include "state/AnalyticsManager.h"
#include "state/CurrencyManager.h"
#include "state/SessionData.h"
#include "tests/state/state_fixture.h"

namespace {

// The hooks installed here capture this fixture, so they must not outlive it; the base TearDown
// clears them through ResetGameState.
struct WalletTest : dmtest::StateTest {
  std::vector<int> heard;
  std::vector<std::string> popups;
  bool inMatch = false;
  void SetUp() override {
    StateTest::SetUp();
    // The base SetUp resets GameData and clears the hooks, so loading and hook installation have
    // to follow it.
    GameData::Load();
    GameHooks::isMatchRunning = [this] { return inMatch; };
    GameHooks::openFailurePopup = [this](const std::string& key) {
      popups.push_back(key);
      return true;
    };
    GameHooks::openNoInternetPopup = [this] {
      popups.push_back("no_internet");
      return true;
    };
  }
  // Each call adds another listener to the same wallet. Call it once in a test that compares the
  // whole of heard, or a single change is recorded several times.
  CurrencyManager* Wallet() {
    auto* w = CurrencyManager::Instance();
    w->OnCoinsChanged.Add([this](int c) { heard.push_back(c); });
    return w;
  }
  // The balance as the stored record holds it (nullopt: never stored).
  std::optional<int> StoredMoney() {
    std::optional<int> money;
    // The callback fills a local by reference, so this relies on Load calling back before it
    // returns.
    dm::SaveKit::Load("SavedValues", true,
                      [&](std::optional<std::string> b, dm::SaveResult, const std::string&) {
                        if (b) money = SavedValues::Deserialize(*b, nullptr)->Money;
                      });
    return money;
  }
};

TEST_F(WalletTest, EachGainOrSpendIsHeardOnceAndStored) {
  // The record is filled before the wallet is first asked for, and the wallet has to open with
  // that 500.
  GameData::SavedValues().Money = 500;
  auto* w = Wallet();
  EXPECT_EQ(w->coins, 500);
  w->SpendCoins(300);
  EXPECT_EQ(w->coins, 200);
  EXPECT_EQ(heard, std::vector<int>{200});
  EXPECT_EQ(GameData::TotalMoney(), 0) << "spending never adds to the total";
  EXPECT_EQ(StoredMoney(), 200);
  w->AddCoins(50);
  EXPECT_EQ(heard, (std::vector<int>{200, 250}));
  EXPECT_EQ(GameData::TotalMoney(), 50);
  // With the record deleted, a stored 250 can only come from the zero-amount calls below, not from
  // the earlier AddCoins(50).
  dm::Prefs::DeleteBlob("SavedValues");
  w->AddCoins(0);
  w->SpendCoins(0);
  EXPECT_EQ(heard.size(), 2u) << "nothing to hear for 0";
  EXPECT_EQ(StoredMoney(), 250) << "but the balance is stored";
}

TEST_F(WalletTest, InsideAMatchTheRecordChangesButIsNotStored) {
  auto* w = Wallet();
  w->AddCoins(100);
  ASSERT_EQ(StoredMoney(), 100);
  // The hook reads inMatch at each call, so flipping the flag is enough to enter or leave a match.
  inMatch = true;
  w->AddCoins(400);
  EXPECT_EQ(GameData::Money(), 500);
  EXPECT_EQ(StoredMoney(), 100);
  inMatch = false;
  // The first change after the match stores the whole balance, 100 + 400 + 1 = 501, so the coins
  // gained during the match reach the record too.
  w->AddCoins(1);
  EXPECT_EQ(StoredMoney(), 501);
}

TEST_F(WalletTest, MadeInsideASceneBuildItIsThereAtOnce) {
  GameData::SavedValues().Money = 40;
  // The batch stays open to the end of the test, so the wallet has to exist and hold its 40 coins
  // before the build is finished.
  dm::BuildBatch batch;
  CurrencyManager* w = CurrencyManager::Instance();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->coins, 40);
  EXPECT_EQ(CurrencyManager::Instance(), w);
}

TEST_F(WalletTest, ResetCheckAndSaturation) {
  // Starting from 0 changes nothing, yet a 0 must still be heard, because heard was just emptied.
  // Only the last entry is compared, since each pass adds one more listener.
  for (int start : {0, 750, -20}) {
    heard.clear();
    auto* w = Wallet();
    w->coins = start;
    w->ResetCoins();
    EXPECT_EQ(w->coins, 0);
    EXPECT_EQ(heard.back(), 0) << start;
  }
  auto* w = CurrencyManager::Instance();
  EXPECT_FALSE(w->CheckCoins(10));
  EXPECT_EQ(popups, std::vector<std::string>{"not_enough"});
  w->AddCoins(10);
  EXPECT_TRUE(w->CheckCoins(10));
  // A price equal to the balance is affordable; one coin more is not.
  EXPECT_TRUE(w->CanBuy(10));
  EXPECT_FALSE(w->CanBuy(11));
  // 10 + 2147483647 does not fit in an int, so the sum has to stop at the maximum instead of
  // wrapping to a negative balance.
  w->AddCoins(2147483647);
  EXPECT_EQ(w->coins, 2147483647) << "the balance saturates";
  EXPECT_EQ(GameData::TotalMoney(), 2147483647);
}

TEST_F(WalletTest, DoubledMatchRewardAfterAWatchedVideo) {
  SessionData* s = SessionData::Instance();
  s->currentCoinReward = 200;
  s->expAir = 30;
  s->expDrift = 20;
  s->expCrush = 10;
  int shown = 0;
  // The hook gets the undoubled sum, 200 + 30 + 20 + 10 = 260, and doubles it for display, hence
  // 520 shown while the wallet gains 260.
  GameHooks::showDoubledReward = [&](int total) { shown = 2 * total; };
  dm::Ads::Initialize(nullptr);
  auto* w = Wallet();
  w->AdsX2Reward();
  EXPECT_EQ(w->coins, 260);
  EXPECT_EQ(shown, 520);
  EXPECT_EQ(StoredMoney(), 260);
  EXPECT_EQ(Events("ADRewardedWatched"),
            std::vector<std::string>{R"({"FinishScreen_CollectX2":""})"});
}

TEST_F(WalletTest, RewardedVideoPaths) {
  struct Case {
    const char* what;
    const char* internet;
    const char* available;
    const char* watched;
    int rewards;
    std::vector<std::string> popups;
    size_t events;
  };
  // The event count follows requests, not finished videos: only the offline case stops before
  // reporting, while a missing or unwatched video is still reported once.
  const std::vector<Case> cases = {
      {"watched", "lan", "1", "1", 1, {}, 1},
      {"offline", "none", "1", "1", 0, {"no_internet"}, 0},
      {"no video", "carrier", "0", "1", 0, {"no_available_ads"}, 1},
      {"not watched", "lan", "1", "0", 0, {"reward_not_received"}, 1},
  };
  dm::Ads::Initialize(nullptr);
  for (auto& c : cases) {
    popups.clear();
    // Starting each case with no events makes the count and the entry at index 0 belong to this
    // case alone.
    dm::Analytics::Reset();
    dm::Settings::Set("device.internet", c.internet);
    dm::Settings::Set("ads.available", c.available);
    dm::Settings::Set("ads.watched", c.watched);
    int rewards = 0;
    AdsManager::ShowRewarded([&] { ++rewards; }, AdsManager::Repair);
    EXPECT_EQ(rewards, c.rewards) << c.what;
    EXPECT_EQ(popups, c.popups) << c.what;
    EXPECT_EQ(Events("ADRewardedWatched").size(), c.events) << c.what;
    if (c.events) {
      EXPECT_EQ(Events("ADRewardedWatched")[0], R"({"Repair":""})");
    }
    // A callback left here could be paid out by a later video that belongs to another request.
    EXPECT_FALSE(AdsManager::OnRewardedVideoShown) << c.what << ": no reward left pending";
  }
}

TEST_F(WalletTest, AVideoPaysItsOwnRequestOnce) {
  dm::Ads::Initialize(nullptr);
  // The delay keeps the first video open after ShowRewarded returns, which is what lets the second
  // request overlap it.
  dm::Settings::Set("ads.delay", "2");
  int first = 0, second = 0;
  AdsManager::ShowRewarded([&] { ++first; }, AdsManager::LockItem);
  EXPECT_TRUE(dm::Ads::IsShowing());
  // A second request while the first video shows gets no video and cannot take its reward.
  AdsManager::ShowRewarded([&] { ++second; }, AdsManager::FreemoneyOffer);
  EXPECT_EQ(popups, std::vector<std::string>{"no_available_ads"});
  dm::Time::SetTimeScale(0);  // the video runs in real time, paused or not
  // Running for 3 outlasts the delay of 2; the 200 extra steps would expose a reward paid twice or
  // handed to the second request late.
  engine().RunFor(3);
  for (int i = 0; i < 200; ++i) engine().Step();
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 0);
  EXPECT_FALSE(dm::Ads::IsShowing());
  // Both requests are reported, although only one video ran.
  EXPECT_EQ(Events("ADRewardedWatched").size(), 2u);
}

TEST_F(WalletTest, PayloadsAndTheEventsFile) {
  AnalyticsManager::LevelUp(3);
  AnalyticsManager::GameModeFinished("Single_Race", "win");
  AnalyticsManager::ButtonClick("Garage", 42);
  // Without arguments the payload is an empty text, not an empty JSON object; with one argument,
  // as in the next call, the text becomes a key with an empty value.
  AnalyticsManager::SendEvent("Bare");
  AnalyticsManager::SendEvent("Quote", "say \"hi\"");
  auto& all = dm::Analytics::ReportedEvents();
  ASSERT_EQ(all.size(), 5u);
  EXPECT_EQ(all[0].json, R"({"3":""})");
  EXPECT_EQ(all[1].json, R"({"Single_Race":"win"})");
  EXPECT_EQ(all[2].json, R"({"Garage":"42"})");
  EXPECT_EQ(all[3].json, "");
  EXPECT_EQ(all[4].json, R"({"say \"hi\"":""})");
  std::ifstream in(dm::Analytics::EventsFilePath());
  std::string line;
  std::vector<nlohmann::json> lines;
  while (std::getline(in, line)) lines.push_back(nlohmann::json::parse(line));
  ASSERT_EQ(lines.size(), 5u) << "each event is flushed at once";
  EXPECT_EQ(lines[0]["event"], "LevelUp");
  EXPECT_EQ(lines[0]["payload"], nlohmann::json({{"3", ""}}));
}

TEST_F(WalletTest, APayloadThatIsNotUtf8IsSentWithAReplacementCharacter) {
  // A player's name or a room name from outside may carry any bytes.
  AnalyticsManager::SendEvent("ButtonClick", std::string("Room\xff"), "1");
  auto& all = dm::Analytics::ReportedEvents();
  ASSERT_EQ(all.size(), 1u);
  // The byte ff never occurs in UTF-8. It becomes ef bf bd, the encoding of U+FFFD, and the text
  // around it is kept.
  EXPECT_EQ(all[0].json, "{\"Room\xef\xbf\xbd\":\"1\"}");
}

TEST_F(WalletTest, AnalyticsKeyIsConfiguredButNeverWritten) {
  dm::Settings::Set("analytics.key", "k3y-do-not-leak");
  dmtest::LogCapture log;
  // With logging off, the search for the key below would pass without proving anything.
  dm::Log::SetEnabled(true);
  AnalyticsActivator::Activate();
  EXPECT_TRUE(dm::Analytics::IsActivated());
  EXPECT_FALSE(dm::Analytics::FirstActivationCountsAsUpdate()) << "first launch is an install";
  // Sending an event gives the events file content to search.
  AnalyticsManager::SessionsCount(1);
  std::ifstream in(dm::Analytics::EventsFilePath());
  std::string all((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(all.find("k3y"), std::string::npos);
  EXPECT_FALSE(log.Contains("k3y"));
  // Once GameData::Init has run, the same activation has to count as an update.
  GameData::Init();
  AnalyticsActivator::Activate();
  EXPECT_TRUE(dm::Analytics::FirstActivationCountsAsUpdate());
}

}  // namespace
