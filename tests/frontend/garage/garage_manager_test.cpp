#include "frontend/garage/CarItem.h"
#include "frontend/garage/GarageManager.h"
#include "platform/analytics.h"
#include "state/GameConstants.h"
#include "tests/frontend/garage/garage_screen.h"

using namespace dm;
namespace drv = dm::ui::driver;

namespace {

class GarageTest : public dmtest::GarageScreen {};

// A headless player in the garage: buys a car, upgrades its engine twice and paints it, with the
// stored record checked at each step.
TEST_F(GarageTest, BuyUpgradeAndPaintACarByItsWidgets) {
  Open();
  SetCoins(5000);
  const int bolt = IndexOf("CAR_BOLT");
  Tap(Gui("Cars/Grid/CAR_BOLT"));
  EXPECT_EQ(TextOf(Gui("MainName")), "Bolt");
  EXPECT_TRUE(Visible(Gui("BtnsLock/BtnCoins")));
  EXPECT_FALSE(Visible(Gui("BtnsUnlock")));
  EXPECT_NE(GameData::PlayerCar(), bolt) << "showing a locked car selects nothing";

  Tap(Gui("BtnsLock/BtnCoins"));
  EXPECT_EQ(Coins(), 3500);
  EXPECT_TRUE(Saved("CAR_BOLT").IsUnlocked);
  EXPECT_EQ(GameData::PlayerCar(), bolt) << "a car bought on show becomes the player's car";
  EXPECT_TRUE(Visible(Gui("BtnsUnlock/BtnUpgrade")));

  Tap(Gui("BtnsUnlock/BtnUpgrade"));
  ASSERT_TRUE(Visible(Gui("SpecWindow")));
  // Bolt costs 1500: level 1 of a stat is 10 coins, level 2 is 20.
  EXPECT_EQ(TextOf(Gui("SpecWindow/UpgradeGroup/BtnCoins/Price")), "10");
  Tap(Gui("SpecWindow/UpgradeGroup/BtnCoins"));
  EXPECT_EQ(Saved("CAR_BOLT").EngineSaved, 1);
  EXPECT_EQ(Coins(), 3490);
  EXPECT_EQ(TextOf(Gui("SpecWindow/UpgradeGroup/BtnCoins/Price")), "20");
  Tap(Gui("SpecWindow/UpgradeGroup/BtnCoins"));
  EXPECT_EQ(Saved("CAR_BOLT").EngineSaved, 2);
  EXPECT_EQ(Coins(), 3470);
  EXPECT_EQ(TextOf(Gui("SpecWindow/Engine/LevelTxt")), "2/10");
  Tap(Gui("SpecWindow/BtnClose"));

  Tap(Gui("BtnsUnlock/BtnCustomize"));
  Tap(Gui("CustomizeWindow/Categories/Category3"));
  const std::string items = Gui("CustomizeWindow/Items");
  ASSERT_TRUE(Visible(items + "/List/Grid/Item1"));
  Tap(items + "/List/Grid/Item1");
  EXPECT_TRUE(Visible(items + "/BuyGroup/BtnCoins"));
  EXPECT_EQ(TextOf(items + "/BuyGroup/BtnCoins/Price"), "525");
  EXPECT_EQ(Saved("CAR_BOLT").SkinNum, 0) << "a preview stores nothing";
  Tap(items + "/BuyGroup/BtnCoins");
  EXPECT_EQ(Saved("CAR_BOLT").SkinNum, 1);
  EXPECT_TRUE(Saved("CAR_BOLT").LoadSkin(1));
  EXPECT_EQ(Coins(), 2945);
  EXPECT_TRUE(Visible("UI/Popups/BuySuccess"));
  EXPECT_EQ(Saved("CAR_BOLT").EngineSaved, 2);

  // What was stored is what was saved: a reload of the record reads the same.
  GameData::Load();
  EXPECT_TRUE(Saved("CAR_BOLT").IsUnlocked);
  EXPECT_EQ(Saved("CAR_BOLT").EngineSaved, 2);
  EXPECT_EQ(Saved("CAR_BOLT").SkinNum, 1);
}

}  // namespace
