/*
 * Works the garage's customisation window through its widgets and compares three things at each
 * step: the look on the showroom car, the stored record and the coins. A tap on a tile or a drag
 * of a slider changes the showroom car first. Buying writes the look to the record and takes the
 * price, while closing puts the stored look back. The tests share a fixture that must prepare the
 * record and the owned car before the garage opens. Tiles serve rims and skins, sliders serve
 * camber and suspension.
 */
#include "frontend/garage/CustomizeManager.h"
#include "frontend/garage/GarageManager.h"
#include "gameplay/car/CarStats.h"
#include "platform/sound.h"
#include "platform/vehicle.h"
#include "tests/frontend/garage/garage_screen.h"

using namespace dm;
namespace drv = dm::ui::driver;

namespace {

// Each category takes a fixed share of the car's price: rims 20 percent (1500 gives 300), camber
// and suspension 10 percent (2500 gives 250), skins 35 percent (1500 gives 525). A car that costs
// nothing gives a price of 0.
TEST(CustomizePrice, IsAShareOfTheCarWorkedInSinglePrecision) {
  struct Case {
    int category, carPrice, price;
  };
  for (Case c :
       {Case{CustomizeManager::Rims, 1500, 300}, Case{CustomizeManager::Camber, 1500, 150},
        Case{CustomizeManager::Suspension, 2500, 250}, Case{CustomizeManager::Skins, 1500, 525},
        // 0.35 x 180 is 63 in float; the double product falls just short and truncates to 62.
        Case{CustomizeManager::Skins, 180, 63}, Case{CustomizeManager::Skins, 0, 0},
        Case{CustomizeManager::Rims, 0, 0}})
    EXPECT_EQ(CustomizeManager::CategoryPrice(c.category, c.carPrice), c.price)
        << c.category << " " << c.carPrice;
}

// Paths below the items panel come from Items, the look on show from Showroom and the stored look
// from Saved, so a test can see a preview and the record disagree.
class CustomizeTest : public dmtest::GarageScreen {
 protected:
  // The garage open on an owned car, its customisation's category choice shown.
  void OpenOn(const std::string& car) {
    // A test that changes the record beforehand has already loaded it. Loading only when needed
    // keeps such changes, like the camber set in the slider test.
    if (!loaded_) LoadRecord();
    Saved(car).IsUnlocked = true;
    // The car is owned and selected before Open, so the garage comes up showing it and the
    // customise button is there to tap.
    GameData::SetPlayerCar(IndexOf(car));
    Open();
    SetCoins(10000);
    Tap(Gui("BtnsUnlock/BtnCustomize"));
    ASSERT_TRUE(CustomizeManager::Instance);
  }
  void Category(int c) { Tap(Gui("CustomizeWindow/Categories/Category" + std::to_string(c))); }
  std::string Items(const std::string& rest) { return Gui("CustomizeWindow/Items/" + rest); }
  void Close() { Tap(Items("BtnBack")); }
  CarStats* Showroom() { return Garage()->GetCurrentCar()->GetComponent<CarStats>(); }
  bool BuyShown() { return Visible(Items("BuyGroup")); }
  // Counts over the whole sound history, so the tests compare running totals, not sounds since the
  // last step. Each match adds 1.
  int SoundsPlayed(const std::string& name) {
    int n = 0;
    for (auto& p : Sound::History()) n += p.name == name;
    return n;
  }
};

// Runs the same skin through both endings, first closed unbought and then bought, and afterwards
// goes back to a skin already owned.
TEST_F(CustomizeTest, APreviewIsRevertedOnCloseAndStoredWhenBought) {
  OpenOn("CAR_BOLT");
  EXPECT_EQ(Showroom()->appliedSkin(), 0);
  Category(CustomizeManager::Skins);
  Tap(Items("List/Grid/Item2"));
  EXPECT_EQ(Showroom()->appliedSkin(), 2) << "the preview is on the showroom car";
  EXPECT_TRUE(BuyShown());
  EXPECT_EQ(Saved("CAR_BOLT").SkinNum, 0);
  Close();
  EXPECT_FALSE(Visible(Gui("CustomizeWindow/Items")));
  EXPECT_TRUE(Visible(Gui("CustomizeWindow/Categories")));
  EXPECT_EQ(Showroom()->appliedSkin(), 0) << "closing without buying brings the stored skin back";
  EXPECT_EQ(Coins(), 10000);

  Category(CustomizeManager::Skins);
  // The area was showing when the window was last closed, so reopening the category must start
  // without it.
  EXPECT_FALSE(BuyShown());
  Tap(Items("List/Grid/Item2"));
  Tap(Items("BuyGroup/BtnCoins"));
  EXPECT_EQ(Saved("CAR_BOLT").SkinNum, 2);
  EXPECT_TRUE(Saved("CAR_BOLT").LoadSkin(2));
  // Bolt costs 1500 and a skin is 35 percent of that, so 525 coins go and 9475 remain.
  EXPECT_EQ(Coins(), 10000 - 525);
  EXPECT_FALSE(BuyShown());
  EXPECT_EQ(SoundsPlayed("UI_paint"), 1);
  Close();
  EXPECT_EQ(Showroom()->appliedSkin(), 2) << "what was bought stays";

  // Owned skins are stored at a tap, with no purchase; the current one again makes no sound.
  Category(CustomizeManager::Skins);
  // Still one: opening the category marks the current skin without playing the paint sound.
  EXPECT_EQ(SoundsPlayed("UI_paint"), 1);
  Tap(Items("List/Grid/Item0"));
  EXPECT_EQ(Saved("CAR_BOLT").SkinNum, 0);
  EXPECT_EQ(SoundsPlayed("UI_paint"), 2);
  EXPECT_FALSE(BuyShown());
  Tap(Items("List/Grid/Item0"));
  EXPECT_EQ(SoundsPlayed("UI_paint"), 2);
  EXPECT_EQ(Coins(), 10000 - 525);
}

TEST_F(CustomizeTest, ASliderSetByTheWindowOffersNothingForSale) {
  LoadRecord();
  // A stored value other than zero means the window itself must move the slider on opening. If
  // that move counted as the player's, the purchase area would appear.
  Saved("CAR_BOLT").Camber = 0.4f;
  OpenOn("CAR_BOLT");
  // A skin previewed and left unbought must not leave a purchase area behind either.
  Category(CustomizeManager::Skins);
  Tap(Items("List/Grid/Item1"));
  ASSERT_TRUE(BuyShown());
  Close();
  Category(CustomizeManager::Camber);
  auto* slider = drv::Get<ui::Slider>(Items("Window1/CamberSlider"));
  EXPECT_FLOAT_EQ(slider->value(), 0.4f);
  EXPECT_FALSE(BuyShown()) << "nothing changed, so nothing is for sale";
  EXPECT_FALSE(Visible(Items("List"))) << "the tile list is for rims and skins";

  // The player's drag previews a camber angle of up to 15 degrees.
  ASSERT_TRUE(drv::Drag(Items("Window1/CamberSlider"), {200, 0}));
  Frames(1);
  // How far the drag moves the handle depends on the slider's size, so the value reached is kept
  // and used in the checks below.
  const float moved = slider->value();
  EXPECT_GT(moved, 0.4f);
  EXPECT_TRUE(BuyShown());
  // The wheel's angle is the slider value times 15, so the stored 0.4 stands for 6 degrees.
  EXPECT_FLOAT_EQ(Garage()->GetCurrentCar()->FrontLeftWheelCollider->camber, moved * 15);
  slider->SetValueByPlayer(0.4f);
  EXPECT_FALSE(BuyShown()) << "back at the stored value";
  // The purchase area was hidden by going back to the stored value, so the change is made again
  // before buying.
  slider->SetValueByPlayer(moved);
  Tap(Items("BuyGroup/BtnCoins"));
  EXPECT_FLOAT_EQ(Saved("CAR_BOLT").Camber, moved);
  EXPECT_EQ(Coins(), 10000 - 150);
  EXPECT_FALSE(Visible("UI/Popups/BuySuccess")) << "sliders buy without the popup";
  EXPECT_FALSE(BuyShown());
}

TEST_F(CustomizeTest, ClosingRevertsThePreviewedSuspension) {
  OpenOn("CAR_BOLT");
  const float stored = Saved("CAR_BOLT").Suspension;
  Category(CustomizeManager::Suspension);
  drv::Get<ui::Slider>(Items("Window2/SuspensionSlider"))->SetValueByPlayer(0.9f);
  // The slider value is scaled by 0.2 and raised by 0.1, so 0.9 gives a distance of 0.28.
  EXPECT_FLOAT_EQ(Garage()->GetCurrentCar()->FrontLeftWheelCollider->suspensionDistance,
                  0.9f * 0.2f + 0.1f);
  Close();
  EXPECT_FLOAT_EQ(Garage()->GetCurrentCar()->FrontLeftWheelCollider->suspensionDistance,
                  stored * 0.2f + 0.1f);
  EXPECT_FLOAT_EQ(Saved("CAR_BOLT").Suspension, stored);
}

TEST_F(CustomizeTest, TheRimListHasOneTilePerWheelModelAfterViewingSkins) {
  // Two wheel models are fewer than the skins. Both lists use the same tile objects, so the third
  // tile, shown for skins, has to be hidden again for rims.
  VehicleSettings::Instance().wheels.resize(2);
  OpenOn("CAR_BOLT");
  Category(CustomizeManager::Skins);
  EXPECT_TRUE(Visible(Items("List/Grid/Item2")));
  Close();
  Category(CustomizeManager::Rims);
  EXPECT_TRUE(Visible(Items("List/Grid/Item0")));
  EXPECT_TRUE(Visible(Items("List/Grid/Item1")));
  EXPECT_FALSE(Visible(Items("List/Grid/Item2")));
  // Titles count from one while tiles and the record count from zero: Item1 reads as wheel 2,
  // shows the model Rim_2 and is stored as 1.
  EXPECT_EQ(TextOf(Items("List/Grid/Item1/Title")), Texts::Get("wheel") + " 2");
  // An unowned rim is previewed, then bought.
  EXPECT_TRUE(Visible(Items("List/Grid/Item1/Lock/Coins")));
  Tap(Items("List/Grid/Item1"));
  EXPECT_TRUE(BuyShown());
  WheelCollider* wheel = Garage()->GetCurrentCar()->FrontLeftWheelCollider.get();
  ASSERT_TRUE(wheel->wheelModel);
  EXPECT_EQ(wheel->wheelModel->name, "Rim_2") << "the previewed rim is on the showroom car";
  EXPECT_EQ(TextOf(Items("BuyGroup/BtnCoins/Price")), "300");
  Tap(Items("BuyGroup/BtnCoins"));
  EXPECT_EQ(Saved("CAR_BOLT").RimNum, 1);
  EXPECT_TRUE(Saved("CAR_BOLT").LoadRim(1));
  EXPECT_FALSE(Visible(Items("List/Grid/Item1/Lock")));
  // Buying from a tile brings up the success popup, unlike buying with a slider.
  EXPECT_TRUE(Visible("UI/Popups/BuySuccess"));
}

// A price of 0 still goes through the purchase: the preview stores nothing by itself, the button
// shows 0, and tapping it works with an empty wallet.
TEST_F(CustomizeTest, AFreeCarCustomisesForNothing) {
  OpenOn("CAR_SCRAP");
  SetCoins(0);
  Category(CustomizeManager::Skins);
  Tap(Items("List/Grid/Item1"));
  EXPECT_TRUE(Visible(Items("BuyGroup/BtnCoins")));
  EXPECT_EQ(TextOf(Items("BuyGroup/BtnCoins/Price")), "0");
  Tap(Items("BuyGroup/BtnCoins"));
  EXPECT_EQ(Saved("CAR_SCRAP").SkinNum, 1);
}

TEST_F(CustomizeTest, AVideoPaysForALookThePlayerIsALittleShortOf) {
  OpenOn("CAR_BOLT");
  Category(CustomizeManager::Skins);
  // The player is 125 coins short, so the video is offered. Its label shows the 400 coins he has;
  // the purchase takes all of them and the video covers the rest.
  SetCoins(400);  // the skin costs 525
  Tap(Items("List/Grid/Item1"));
  EXPECT_TRUE(Visible(Items("BuyGroup/BtnAds")));
  EXPECT_EQ(TextOf(Items("BuyGroup/BtnAds/Price")), "400");
  Tap(Items("BuyGroup/BtnAds"));
  EXPECT_EQ(Saved("CAR_BOLT").SkinNum, 1);
  EXPECT_EQ(Coins(), 0);
}

}  // namespace
