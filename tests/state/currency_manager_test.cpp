// The wallet: each change heard once and stored outside a match, saturation, and the doubled
// match reward after a watched video.
#include <optional>

#include "platform/save.h"
#include "state/CurrencyManager.h"
#include "state/SessionData.h"
#include "tests/state/state_fixture.h"

namespace {

// Runs the wallet against a loaded data hub, with the match and popup hooks replaced by lambdas
// that read or fill the fixture's own fields. A test sets the starting balance in the record, gets
// the wallet, changes the balance, then compares three views of it: the live coins, the balances
// its listener heard, and the money read back from storage. The hooks are set in SetUp, after the
// hub is loaded and before a test first asks for the wallet.
struct CurrencyManagerTest : dmtest::StateTest {
  std::vector<int> heard;
  std::vector<std::string> popups;
  bool inMatch = false;
  void SetUp() override {
    StateTest::SetUp();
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
  // Each call adds one more listener, so a test that compares the whole of heard calls this once.
  CurrencyManager* Wallet() {
    auto* w = CurrencyManager::Instance();
    w->OnCoinsChanged.Add([this](int c) { heard.push_back(c); });
    return w;
  }
  // The balance as the stored record holds it (nullopt: never stored).
  std::optional<int> StoredMoney() {
    std::optional<int> money;
    // The answer is captured by reference and returned straight after, so this relies on Load
    // calling back before it returns.
    dm::SaveKit::Load("SavedValues", true,
                      [&](std::optional<std::string> b, dm::SaveResult, const std::string&) {
                        if (b) money = SavedValues::Deserialize(*b, nullptr)->Money;
                      });
    return money;
  }
};

TEST_F(CurrencyManagerTest, EachGainOrSpendIsHeardOnceAndStored) {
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
  // With the blob gone, the 250 found below can only have been written by the calls with 0.
  dm::Prefs::DeleteBlob("SavedValues");
  w->AddCoins(0);
  w->SpendCoins(0);
  EXPECT_EQ(heard.size(), 2u) << "nothing to hear for 0";
  EXPECT_EQ(StoredMoney(), 250) << "but the balance is stored";
}

TEST_F(CurrencyManagerTest, InsideAMatchTheRecordChangesButIsNotStored) {
  auto* w = Wallet();
  w->AddCoins(100);
  ASSERT_EQ(StoredMoney(), 100);
  inMatch = true;
  w->AddCoins(400);
  EXPECT_EQ(GameData::Money(), 500);
  EXPECT_EQ(StoredMoney(), 100);
  inMatch = false;
  // The next change outside the match stores the whole record, so the 400 gained inside it arrives
  // too: 100 + 400 + 1 = 501.
  w->AddCoins(1);
  EXPECT_EQ(StoredMoney(), 501);
}

TEST_F(CurrencyManagerTest, MadeInsideASceneBuildItIsThereAtOnce) {
  GameData::SavedValues().Money = 40;
  dm::BuildBatch batch;
  CurrencyManager* w = CurrencyManager::Instance();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->coins, 40);
  EXPECT_EQ(CurrencyManager::Instance(), w);
}

TEST_F(CurrencyManagerTest, ResetCheckAndSaturation) {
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
  EXPECT_TRUE(w->CanBuy(10));
  EXPECT_FALSE(w->CanBuy(11));
  // The balance is 10 here, so a plain int addition would overflow.
  w->AddCoins(2147483647);
  EXPECT_EQ(w->coins, 2147483647) << "the balance saturates";
  EXPECT_EQ(GameData::TotalMoney(), 2147483647);
}

TEST_F(CurrencyManagerTest, DoubledMatchRewardAfterAWatchedVideo) {
  SessionData* s = SessionData::Instance();
  s->currentCoinReward = 200;
  s->expAir = 30;
  s->expDrift = 20;
  s->expCrush = 10;
  int shown = 0;
  GameHooks::showDoubledReward = [&](int total) { shown = 2 * total; };
  dm::Ads::Initialize(nullptr);
  auto* w = Wallet();
  // The reward is 200 + 30 + 20 + 10 = 260. The wallet gains that once, while the hook gets 260
  // and shows 520.
  w->AdsX2Reward();
  EXPECT_EQ(w->coins, 260);
  EXPECT_EQ(shown, 520);
  EXPECT_EQ(StoredMoney(), 260);
  EXPECT_EQ(Events("ADRewardedWatched"),
            std::vector<std::string>{R"({"FinishScreen_CollectX2":""})"});
}

}  // namespace
