/*
 * Checks the price of a stat upgrade, the bar that shows a stat, and the window that sells the
 * next level. The price is tested as a plain function and the bar on a handful of objects wired by
 * hand, while the window runs on the full garage page. There OpenOn prepares the saved car before
 * the page opens, and a test then sets the coins, taps a button and reads the record and the
 * wallet back. Changing the coins does not by itself redraw the window here, so UpdateBtns follows
 * each SetCoins.
 */
#include "frontend/garage/GarageCameraManager.h"
#include "frontend/garage/SpecManager.h"
#include "platform/sound.h"
#include "state/GameConstants.h"
#include "tests/frontend/garage/garage_screen.h"

using namespace dm;
namespace drv = dm::ui::driver;

namespace {

// The expected costs fit price * level / 1960, rounded to a whole number and then multiplied by
// ten.
TEST(UpgradeCost, IsWorkedInSinglePrecisionAndRoundsHalvesToEven) {
  struct Case {
    int carPrice, level, cost;
  };
  // Entry n - 1 is the cost of level n. The steps are uneven because of the rounding: level 4
  // gives 20.41, so 200, and level 5 gives 25.51, so 260.
  const int tenThousand[] = {50, 100, 150, 200, 260, 310, 360, 410, 460, 510};
  for (int n = 1; n <= 10; ++n)
    EXPECT_EQ(SpecManager::UpgradeCost(10000, n), tenThousand[n - 1]) << n;
  // 9800 / 1960 is exactly 5, so no level needs rounding and each adds 50.
  for (int n = 1; n <= 10; ++n) EXPECT_EQ(SpecManager::UpgradeCost(9800, n), 50 * n) << n;
  // The last two cases are halves as well: 3220 * 7 / 1960 is 11.5 and goes to the even 12, and
  // 6300 * 7 / 1960 is 22.5 and goes to the even 22. Moving the sum to double would fail them.
  for (Case c : {Case{4900, 1, 20},  // 2.5 rounds down to the even 2
                 Case{2940, 1, 20},  // 1.5 rounds up to the even 2
                 Case{980, 1, 0},    // 0.5 rounds to 0
                 Case{0, 7, 0},
                 // Where a double gives another price: 110 and 230 there.
                 Case{3220, 7, 120}, Case{6300, 7, 220}})
    EXPECT_EQ(SpecManager::UpgradeCost(c.carPrice, c.level), c.cost)
        << c.carPrice << " " << c.level;
}

// A lone bar with no scene around it. Its parts are assigned by hand, so a part that Spec starts
// to use must be added here too.
class SpecBarTest : public dmtest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    GameObject* go = CreateObject("Spec");
    bar = go->AddComponent<Spec>();
    bar->fill = CreateObject("Fill", &go->transform())->AddComponent<ui::Sprite>();
    bar->fillFut = CreateObject("FillFut", &go->transform())->AddComponent<ui::Sprite>();
    bar->text = CreateObject("Text", &go->transform())->AddComponent<ui::Label>();
    bar->plusGO = CreateObject("Plus", &go->transform());
    bar->plusAmount = CreateObject("Amount", &bar->plusGO->transform())->AddComponent<ui::Label>();
  }
  Spec* bar = nullptr;
};

TEST_F(SpecBarTest, TheBarShowsTheCarsValueAndThePlusTheNextLevel) {
  // The arguments are the level, the base value and the value of a full bar. A level adds 3% of
  // the base, here 27, so level 2 gives 900 + 54 = 954, while the main fill stays at 900 / 1200.
  bar->InitMe(2, 900, 1200);
  EXPECT_FLOAT_EQ(bar->fill->fillAmount(), 0.75f);
  EXPECT_EQ(bar->text->text, "954");
  // The upgraded part is the value the car has at level 2, not one level more.
  EXPECT_FLOAT_EQ(bar->fillFut->fillAmount(), 954.0f / 1200);
  EXPECT_TRUE(bar->fillFut->gameObject()->activeSelf());
  bar->ShowPlus();
  EXPECT_TRUE(bar->plusGO->activeSelf());
  EXPECT_EQ(bar->plusAmount->text, "+27");
  // The preview moves the second fill on by one level, 954 + 27 = 981, and HidePlus has to bring
  // it back.
  EXPECT_FLOAT_EQ(bar->fillFut->fillAmount(), 981.0f / 1200);
  bar->HidePlus();
  EXPECT_FALSE(bar->plusGO->activeSelf());
  EXPECT_FLOAT_EQ(bar->fillFut->fillAmount(), 954.0f / 1200);
  // Level 0 has no upgraded part to show.
  bar->InitMe(0, 900, 1200);
  // The same bar showed level 2 a moment ago, so this also proves that InitMe switches the old
  // upgraded part off again.
  EXPECT_FALSE(bar->fillFut->gameObject()->activeSelf());
  EXPECT_EQ(bar->text->text, "900");
}

class SpecWindowTest : public dmtest::GarageScreen {
 protected:
  // Opens the upgrade window on an owned car with its engine at `engineLevel`.
  void OpenOn(const std::string& car, int engineLevel) {
    // The order matters: the record is loaded, then edited, and then the page opens on a car that
    // is already owned and selected. Open sees that the record is loaded and leaves the edits
    // alone.
    LoadRecord();
    Saved(car).IsUnlocked = true;
    Saved(car).EngineSaved = engineLevel;
    GameData::SetPlayerCar(IndexOf(car));
    Open();
    Tap(Gui("BtnsUnlock/BtnUpgrade"));
    ASSERT_TRUE(SpecManager::Instance);
  }
  std::string Group(const std::string& rest) { return Gui("SpecWindow/UpgradeGroup/" + rest); }
};

TEST_F(SpecWindowTest, TheCaptionReadsTheNextLevelAndTheDotsTheCurrentOne) {
  OpenOn("CAR_BRUTE", 3);
  EXPECT_EQ(TextOf(Group("LevelTxt")), Texts::Get("level") + "4");
  EXPECT_EQ(TextOf(Gui("SpecWindow/Engine/LevelTxt")), "3/10");
  SpecManager* w = SpecManager::Instance.get();
  for (int d = 0; d < 10; ++d) {
    // Dots count from 0, so at level 3 dots 0 to 2 are got, dot 3 is the one on sale and dots 4 to
    // 9 are empty.
    Color want = d < 3 ? w->colLvlGot : d == 3 ? w->colLvlNew : w->colLvlEmpty;
    EXPECT_EQ(w->levelDots[static_cast<size_t>(d)]->color, want) << d;
  }
  EXPECT_TRUE(Visible(Gui("Specs/Engine/Plus")));
  // Level 4 of a 10000 car: 20.41 rounds to 20, so 200.
  EXPECT_EQ(TextOf(Group("BtnCoins/Price")), "200");
  // Another stat: the engine's "+" goes, the brake's comes.
  Tap(Gui("SpecWindow/Brake"));
  EXPECT_FALSE(Visible(Gui("Specs/Engine/Plus")));
  EXPECT_TRUE(Visible(Gui("Specs/Brake/Plus")));
  // The brake was not touched by OpenOn and is still at level 0, so its next level is 1.
  EXPECT_EQ(TextOf(Group("LevelTxt")), Texts::Get("level") + "1");
}

TEST_F(SpecWindowTest, AStatAtTheTopShowsMaxAndSellsNothing) {
  OpenOn("CAR_BRUTE", 9);
  SetCoins(5000);
  SpecManager::Instance->UpdateBtns();
  Tap(Group("BtnCoins"));
  EXPECT_EQ(Saved("CAR_BRUTE").EngineSaved, 10);
  EXPECT_EQ(Coins(), 5000 - 510);
  EXPECT_EQ(TextOf(Gui("SpecWindow/Engine/LevelTxt")), "MAX");
  EXPECT_FALSE(Visible(Gui("SpecWindow/UpgradeGroup")));
  bool upgradeSound = false;
  for (auto& p : Sound::History()) upgradeSound |= p.name == "UI_upgrade";
  EXPECT_TRUE(upgradeSound);
  // Neither path grants an eleventh level (a late video included).
  SpecManager::Instance->BuyTheStatByCoins();
  // Both purchases are called directly because the group that holds their buttons is hidden by
  // now.
  SpecManager::Instance->BuyForAds();
  EXPECT_EQ(Saved("CAR_BRUTE").EngineSaved, 10);
  EXPECT_EQ(Coins(), 5000 - 510);
}

TEST_F(SpecWindowTest, CoinsOrAVideoByHowShortThePlayerIs) {
  // Brute's engine from 9 to 10 costs 510.
  struct Case {
    int coins;
    bool coinsButton;
  };
  OpenOn("CAR_BRUTE", 9);
  // The video is offered when the player is 1 to 200 coins short: 509 and 310 fall inside that
  // range. With nothing missing (510) or 201 missing (309) the coins button shows instead.
  for (Case c : {Case{510, true}, Case{310, false}, Case{509, false}, Case{309, true}}) {
    SetCoins(c.coins);
    SpecManager::Instance->UpdateBtns();
    EXPECT_EQ(Visible(Group("BtnCoins")), c.coinsButton) << c.coins;
    EXPECT_EQ(Visible(Group("BtnAds")), !c.coinsButton) << c.coins;
  }
  // Too short: the coins button fails with the wallet's popup.
  SetCoins(300);
  SpecManager::Instance->UpdateBtns();
  Tap(Group("BtnCoins"));
  EXPECT_TRUE(Visible("UI/Popups/UnSuccess"));
  EXPECT_EQ(Saved("CAR_BRUTE").EngineSaved, 9);
  EXPECT_EQ(Coins(), 300);
  // A little short: every coin held and a video.
  SetCoins(400);
  SpecManager::Instance->UpdateBtns();
  // The price on the video button is what the player holds, not the 510 the level costs; the video
  // covers the other 110.
  EXPECT_EQ(TextOf(Group("BtnAds/Price")), "400");
  // The setting decides whether the simulated video counts as watched. After the refusal the same
  // button must still be there for the second tap.
  Settings::Set("ads.watched", "0");
  Tap(Group("BtnAds"));
  EXPECT_EQ(Saved("CAR_BRUTE").EngineSaved, 9) << "a video not watched grants nothing";
  Settings::Set("ads.watched", "1");
  Tap(Group("BtnAds"));
  EXPECT_EQ(Saved("CAR_BRUTE").EngineSaved, 10);
  EXPECT_EQ(Coins(), 0);
}

// A price of 0 makes each upgrade cost 0, so an empty purse is not short and the coins button
// shows rather than the video.
TEST_F(SpecWindowTest, AFreeCarUpgradesForNothing) {
  OpenOn("CAR_SCRAP", 0);
  SetCoins(0);
  SpecManager::Instance->UpdateBtns();
  EXPECT_EQ(TextOf(Group("BtnCoins/Price")), "0");
  EXPECT_TRUE(Visible(Group("BtnCoins")));
  Tap(Group("BtnCoins"));
  EXPECT_EQ(Saved("CAR_SCRAP").EngineSaved, 1);
}

}  // namespace
