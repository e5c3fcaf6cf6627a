/*
 * Drives the shop's tiles from locked to unlocked by coins, videos, ratings and player level, and
 * checks what the player sees on the way. An Item holds the unlocked flag, its LockItem holds the
 * price and shows it, and a LockItemBuy button acts on the lock it was given. Results are read
 * back from the flag, the wallet, the stored video count and the popups. Wallet, preferences and
 * settings are shared by the steps of a test, so loops over several cases put back whatever the
 * previous pass changed.
 */
#include "frontend/widgets/Item.h"

#include "frontend/widgets/PopupManager.h"
#include "state/CurrencyManager.h"
#include "state/GameConstants.h"
#include "tests/frontend/widgets/widgets_screen.h"

using namespace dm;
namespace drv = dm::ui::driver;

namespace {

class Tiles : public dmtest::WidgetsScreen {
 protected:
  // The base builds the scene first, since the shop must exist before it can be found. The extra
  // frame lets the newly shown tiles do their first-frame work before a test reads them.
  void SetUp() override {
    WidgetsScreen::SetUp();
    drv::Find("UI/Shop")->SetActive(true);
    Frames(1);
  }
  Item* Tile(const std::string& n) { return drv::Get<Item>("UI/Shop/Tiles/" + n); }
  LockItem* Lock(const std::string& n) {
    return drv::Get<LockItem>("UI/Shop/Tiles/" + n + "/Lock");
  }
  // Sets an exact balance by adding the difference, which is negative when the wallet holds more:
  // going from 100 to 50 adds -50.
  void SetCoins(int c) {
    CurrencyManager* w = CurrencyManager::Instance();
    w->AddCoins(c - w->coins);
  }
  int Coins() { return CurrencyManager::Instance()->coins; }
  bool SuccessShown() { return drv::Visible("UI/Popups/BuySuccess"); }
  // A hidden popup reads as an empty string, so a stale message from an earlier failure is not
  // taken for a new one.
  std::string FailureText() {
    return drv::Visible("UI/Popups/UnSuccess") ? drv::Text("UI/Popups/UnSuccess/Text") : "";
  }
  // Searches upward in steps of 10 for the first experience total that reaches the level, so the
  // tests need no copy of the level table. If none below 10,000,000 does, the total stays as it
  // was. Objects already on screen may need to be shown again to notice the change.
  static void SetLevel(int level) {
    for (int exp = 0; exp < 10000000; exp += 10)
      if (GameData::LevelForExp(static_cast<float>(exp)) >= level) {
        GameData::SetTotalExp(exp);
        return;
      }
  }
};

// Four rules open a tile at set-up: a coin price of 0, the lock's free flag, the Unlocked kind
// whatever its price, and a tile that is already unlocked. The last one still raises AfterUnlock,
// so listeners hear of it once in each of these cases.
TEST_F(Tiles, FreeRulesUnlockAtSetUp) {
  struct Case {
    PriceType kind;
    int price;
    bool isFree, unlocked, want;
  };
  for (Case c :
       {Case{PriceType::Coins, 0, false, false, true},
        Case{PriceType::Coins, 300, false, false, false},
        Case{PriceType::Ads, 1, true, false, true}, Case{PriceType::Rate, 1, false, false, false},
        Case{PriceType::Unlocked, 500, false, false, true},
        Case{PriceType::Stars, 10, false, true, true}}) {
    GameObject* go = CreateObject("T", &drv::Find("UI/Shop")->transform());
    auto* item = go->AddComponent<Item>();
    auto* lock = CreateObject("Lock", &go->transform())->AddComponent<LockItem>();
    // Tile and lock refer to each other, and both links must be in place before ResetStart, which
    // reads the lock's price and hides its object.
    lock->myItem = item;
    item->myLockItem = lock;
    lock->lockType = c.kind;
    lock->priceCoins = c.price;
    lock->isFree = c.isFree;
    item->isUnlocked = c.unlocked;
    int raised = 0;
    item->AfterUnlock.Add([&] { ++raised; });
    item->ResetStart();
    EXPECT_EQ(item->isUnlocked, c.want) << static_cast<int>(c.kind) << " " << c.price;
    EXPECT_EQ(lock->gameObject()->activeSelf(), !c.want);
    EXPECT_EQ(raised, c.want ? 1 : 0);
  }
  // Without a lock nothing changes.
  auto* bare = CreateObject("Bare")->AddComponent<Item>();
  bare->ResetStart();
  EXPECT_FALSE(bare->isUnlocked);
  // The authored gift (a coin price of 0) came unlocked.
  EXPECT_TRUE(Tile("Gift")->isUnlocked);
  EXPECT_FALSE(drv::Visible("UI/Shop/Tiles/Gift/Lock"));
}

// At most one block is on for a price kind. Stars use the Kill block and Crystals the Gold block,
// both with the coin price as text, while Ads shows its own video count and so reads x1 despite
// the 750.
TEST_F(Tiles, LockShowsTheBlockOfItsPriceKind) {
  struct Case {
    PriceType kind;
    const char* block;  // null: none
    const char* text;
  };
  LockItem* lock = Lock("Car");
  lock->priceCoins = 750;
  for (Case c : {Case{PriceType::Coins, "Coins", "750"}, Case{PriceType::Ads, "Ads", "x1"},
                 Case{PriceType::Stars, "Kill", "750"}, Case{PriceType::Crystals, "Gold", "750"},
                 Case{PriceType::Rate, "Rate", ""}, Case{PriceType::Lootbox, "Loot", ""},
                 Case{PriceType::Vip, nullptr, ""}, Case{PriceType::Daily, nullptr, ""},
                 Case{PriceType::Gift, nullptr, ""}, Case{PriceType::Level, nullptr, ""}}) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    // UpdateUI turns this block on for Lootbox but does not turn it off for other kinds, so a
    // block left on by one pass would fail the next.
    drv::Find("UI/Shop/Tiles/Car/Lock/Loot")->SetActive(false);  // the loot block is left alone
    lock->lockType = c.kind;
    lock->UpdateUI();
    for (const char* b : {"Coins", "Ads", "Rate", "Loot", "Kill", "Gold", "Level"}) {
      std::string path = std::string("UI/Shop/Tiles/Car/Lock/") + b;
      bool want = c.block && std::string(c.block) == b;
      EXPECT_EQ(drv::Find(path)->activeSelf(), want) << b;
      if (want) {
        EXPECT_EQ(drv::Text(path + "/Price"), c.text);
      }
    }
  }
  EXPECT_TRUE(drv::Visible("UI/Shop/Tiles/Car/Lock"));

  // Level 2 is below the 7 asked for, so the level block takes the place of the price.
  SetLevel(2);
  lock->ActivateLevelLockerInsteadAny(7);
  EXPECT_TRUE(drv::Visible("UI/Shop/Tiles/Car/Lock/Level"));
  EXPECT_EQ(drv::Text("UI/Shop/Tiles/Car/Lock/Level/Price"), "7 lvl");
  EXPECT_FALSE(drv::Find("UI/Shop/Tiles/Car/Lock/Coins")->activeSelf());
}

// The name is also the prefix of the stored video count, as in Wheel_3_AdsLeft and Bolt_AdsLeft,
// so changing how it is built would lose players' progress.
TEST_F(Tiles, NamesFallBackToKindAndIndex) {
  EXPECT_EQ(Tile("Wheel")->GetName(), "Wheel_3");
  EXPECT_EQ(Tile("Wheel")->tmpString, "Wheel_3");
  EXPECT_EQ(Tile("Car")->GetName(), "Bolt");
}

TEST_F(Tiles, BuyingWithCoins) {
  SetCoins(100);
  ASSERT_TRUE(drv::Tap("UI/Shop/BuyCoins"));
  EXPECT_FALSE(Tile("Car")->isUnlocked);
  EXPECT_EQ(Coins(), 100);
  EXPECT_EQ(FailureText(), "Not enough coins");
  EXPECT_TRUE(SoundPlayed("UI_error"));

  // The car costs 300, so 450 leaves 150.
  SetCoins(450);
  Lock("Car")->PublicTryByCoins();
  EXPECT_TRUE(Tile("Car")->isUnlocked);
  EXPECT_EQ(Coins(), 150);
  EXPECT_TRUE(SuccessShown());
  EXPECT_FALSE(drv::Visible("UI/Shop/Tiles/Car/Lock"));
}

// Coins are offered when the balance covers the price or falls short by more than 200; a gap of 1
// to 200 gets the video offer. For a price of 300, 100 is short by 200 and gets the video, while
// 99 is short by 201 and gets coins. The largest int checks that the comparison does not overflow.
TEST_F(Tiles, ThePurchaseRuleChoosesCoinsOrTheVideoOffer) {
  struct Case {
    int balance, price;
    bool coins;
  };
  for (Case c :
       {Case{300, 300, true}, Case{400, 300, true}, Case{299, 300, false}, Case{100, 300, false},
        Case{99, 300, true}, Case{0, 200, false}, Case{0, 201, true}, Case{2147483647, 5, true}})
    EXPECT_EQ(LockItem::OffersCoins(c.balance, c.price), c.coins) << c.balance << "/" << c.price;
}

TEST_F(Tiles, LastVideoOfTheCoinOfferEmptiesAShortWallet) {
  // 150 coins for a 300-coin car: the video offer takes the 150 and the car.
  struct Case {
    int balance, after;
  };
  for (Case c : {Case{150, 0}, Case{400, 400}}) {
    SCOPED_TRACE(c.balance);
    Item* car = Tile("Car");
    car->isUnlocked = false;
    drv::Find("UI/Popups/BuySuccess")->SetActive(false);
    // The previous pass left a stored count of 0. It is deleted before UpdateUI so that the lock
    // starts again from its full count.
    Prefs::DeleteKey("Bolt_AdsLeft");
    Lock("Car")->UpdateUI();
    SetCoins(c.balance);
    ASSERT_TRUE(drv::Tap("UI/Shop/BuyAds"));
    EXPECT_TRUE(car->isUnlocked);
    EXPECT_EQ(Coins(), c.after);
    // The default of -1 tells a stored 0 from a missing key.
    EXPECT_EQ(Prefs::GetInt("Bolt_AdsLeft", -1), 0);
  }
  EXPECT_EQ(Ads::ShownCount(), 2);
}

TEST_F(Tiles, VideoCountdownSurvivesARestart) {
  SetCoins(50);
  EXPECT_EQ(drv::Text("UI/Shop/Tiles/Wheel/Lock/Ads/Price"), "x3");
  Lock("Wheel")->PublicWatchAds();
  EXPECT_EQ(drv::Text("UI/Shop/Tiles/Wheel/Lock/Ads/Price"), "x2");
  EXPECT_EQ(Prefs::GetInt("Wheel_3_AdsLeft"), 2);

  // A video not watched to the end does not count; none available says so.
  Settings::Set("ads.watched", "0");
  Lock("Wheel")->PublicWatchAds();
  EXPECT_EQ(drv::Text("UI/Shop/Tiles/Wheel/Lock/Ads/Price"), "x2");
  Settings::Set("ads.watched", "1");
  Settings::Set("ads.available", "0");
  Lock("Wheel")->PublicWatchAds();
  EXPECT_EQ(FailureText(), "No video right now");
  Settings::Set("ads.available", "1");

  // The screen built again reads the stored count.
  ASSERT_TRUE(engine().LoadScene("WidgetsTest"));
  // Tiles and locks are looked up again by path after this, because the reload replaced the
  // earlier objects.
  Frames(2);
  EXPECT_EQ(drv::Text("UI/Shop/Tiles/Wheel/Lock/Ads/Price"), "x2");
  Lock("Wheel")->PublicWatchAds();
  EXPECT_FALSE(Tile("Wheel")->isUnlocked);
  Lock("Wheel")->PublicWatchAds();
  EXPECT_TRUE(Tile("Wheel")->isUnlocked);
  // The lock's own flag is read, which does not depend on whether the shop is open after the
  // reload.
  EXPECT_FALSE(drv::Find("UI/Shop/Tiles/Wheel/Lock")->activeSelf());
  // An item priced in videos costs no coins, whatever its coin price says.
  EXPECT_EQ(Coins(), 50);
  // A video too many is not stored as owed.
  Lock("Wheel")->BuyForAds();
  EXPECT_EQ(Prefs::GetInt("Wheel_3_AdsLeft"), 0);
}

// Only the two answers that confirm a rating unlock the tile. Being offline opens the no-internet
// popup instead of the prompt, so six cases show five prompts.
TEST_F(Tiles, RatingUnlocksOnlyWhenThePlayerRated) {
  struct Case {
    const char* internet;
    const char* answer;
    bool unlocked;
  };
  for (Case c : {Case{"none", "rated", false}, Case{"lan", "not_now", false},
                 Case{"lan", "never", false}, Case{"lan", "native_failed", false},
                 Case{"lan", "rated", true}, Case{"lan", "native_rated", true}}) {
    SCOPED_TRACE(std::string(c.internet) + " " + c.answer);
    Tile("Rated")->isUnlocked = false;
    drv::Find("UI/Popups/BuySuccess")->SetActive(false);
    drv::Find("UI/Popups/NoInternet")->SetActive(false);
    Settings::Set("device.internet", c.internet);
    Settings::Set("rate.answer", c.answer);
    drv::Get<LockItemBuy>("UI/Shop/BuyRate")->OnClick();
    EXPECT_EQ(Tile("Rated")->isUnlocked, c.unlocked);
    EXPECT_EQ(SuccessShown(), c.unlocked);
    EXPECT_EQ(drv::Visible("UI/Popups/NoInternet"), std::string(c.internet) == "none");
  }
  EXPECT_EQ(RatePrompt::ShownCount(), 5);
}

TEST_F(Tiles, ReturningToTheAppUnlocksOnlyWhenARatingWasAsked) {
  auto* buy = drv::Get<LockItemBuy>("UI/Shop/BuyRate");
  engine().SetFocus(false);
  engine().SetFocus(true);
  EXPECT_FALSE(Tile("Rated")->isUnlocked);
  // The flag marks a rating that is still awaited. Regaining focus uses it up, so one request
  // cannot unlock a second time.
  buy->toRate = true;
  engine().SetFocus(true);
  EXPECT_TRUE(Tile("Rated")->isUnlocked);
  EXPECT_FALSE(buy->toRate);
}

TEST_F(Tiles, BuyButtonsShowThePriceOfALockedTile) {
  auto* buy = drv::Get<LockItemBuy>("UI/Shop/BuyCoins");
  EXPECT_EQ(drv::Text("UI/Shop/BuyCoins/Price"), "300");
  // The label is emptied first so that any text written for the unlocked tile would show.
  buy->priceTxt->text = "";
  buy->SetLockItem(Lock("Gift"));  // unlocked: the label is left alone
  EXPECT_EQ(drv::Text("UI/Shop/BuyCoins/Price"), "");
  buy->SetLockItem(nullptr);
  buy->OnClick();  // without a lock nothing happens
  EXPECT_FALSE(SuccessShown());
}

// A tile that counts its selections.
struct CountingTile : Item {
  int selected = 0;
  // Does not call the base version, so the count is the sole effect of a selection.
  void Select() override { ++selected; }
};

TEST_F(Tiles, TappingSelectsOnlyAnUnlockedTile) {
  GameObject* go = CreateObject("Counting", &drv::Find("UI/Shop")->transform());
  go->transform().SetLocalPosition({0, 150, 0});
  auto* w = go->AddComponent<ui::Sprite>();
  // The depth is meant to put the tile above its neighbours, so the tap reaches it. The first tap
  // does land, yet selects nothing while the tile is locked.
  w->depth = 9;
  go->AddComponent<ui::HitArea>();
  auto* tile = go->AddComponent<CountingTile>();
  ASSERT_TRUE(drv::Tap("UI/Shop/Counting"));
  EXPECT_EQ(tile->selected, 0);
  tile->Unlock();
  ASSERT_TRUE(drv::Tap("UI/Shop/Counting"));
  EXPECT_EQ(tile->selected, 1);
}

TEST_F(Tiles, LevelLockerCoversUntilTheLevelIsReached) {
  SetLevel(4);
  auto* locker = drv::Get<LevelLocker>("UI/Shop/StageLock");
  GameObject* go = locker->gameObject();
  // The locker compares levels when it is enabled, so it is switched off and on after each level
  // change. At level 5 it hides itself during that enabling.
  go->SetActive(false);
  go->SetActive(true);
  EXPECT_TRUE(go->activeSelf());
  EXPECT_EQ(drv::Text("UI/Shop/StageLock/Text"), "5 lvl");
  SetLevel(5);
  go->SetActive(false);
  go->SetActive(true);
  EXPECT_FALSE(go->activeSelf());
  locker->UpdateLevelNeed(9);  // a tile asking for more shows it again
  EXPECT_TRUE(go->activeSelf());
  EXPECT_EQ(drv::Text("UI/Shop/StageLock/Text"), "9 lvl");
}

}  // namespace
