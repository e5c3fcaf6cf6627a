/*
 * Plays the garage page through its widgets, from browsing and buying cars to upgrading them and
 * leaving for a match. Tapping a tile only shows a car. It becomes the player's car once it is
 * owned, and the buttons under it follow from its price, the level it needs and the coins in the
 * wallet. The tests read the result from the page, the stored record, the session and the reported
 * events. Coins or a level set directly by a test reach the page through the update calls that
 * follow, so their order matters.
 */
#include <algorithm>

#include "frontend/garage/CarItem.h"
#include "frontend/garage/CarSpawnRoot.h"
#include "frontend/garage/GarageManager.h"
#include "platform/analytics.h"
#include "platform/audio.h"
#include "platform/localization.h"
#include "state/GameConstants.h"
#include "state/SessionData.h"
#include "tests/frontend/garage/garage_screen.h"

using namespace dm;
namespace drv = dm::ui::driver;

namespace {

class GarageTest : public dmtest::GarageScreen {};

// A headless player in the garage: buys a car, upgrades its engine twice and paints it, with the
// stored record checked at each step.
TEST_F(GarageTest, BuyUpgradeAndPaintACarByItsWidgets) {
  Open();
  // The balance runs through the whole test: 5000 less 1500 for the car is 3500, less 10 and 20
  // for two engine levels is 3470, less 525 for the skin is 2945.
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
  // Category 3 is the skins list. A skin costs 35 percent of the car's price, which for Bolt is
  // 525.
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
  // Painting writes to the same car record as the upgrades and must leave the engine level alone.
  EXPECT_EQ(Saved("CAR_BOLT").EngineSaved, 2);

  // What was stored is what was saved: a reload of the record reads the same.
  GameData::Load();
  EXPECT_TRUE(Saved("CAR_BOLT").IsUnlocked);
  EXPECT_EQ(Saved("CAR_BOLT").EngineSaved, 2);
  EXPECT_EQ(Saved("CAR_BOLT").SkinNum, 1);
}

// The event's name must match exactly, while the second text may stand anywhere in its data, so a
// car's name is enough to find its purchase.
bool Reported(const std::string& event, const std::string& json) {
  for (const auto& e : Analytics::ReportedEvents())
    if (e.name == event && e.json.find(json) != std::string::npos) return true;
  return false;
}

TEST_F(GarageTest, TheUnlockButtonFollowsThePurchaseRule) {
  // Bolt costs 1500: the video offer shows while the player is short by 200 coins or less.
  struct Case {
    int coins;
    bool coinsButton;
  };
  Open();
  Tap(Gui("Cars/Grid/CAR_BOLT"));
  // The cases sit on both sides of each edge. With 1300 coins the player is short by exactly 200
  // and sees the video, with 1299 he is short by 201 and sees the coins button, and with 1500 he
  // can pay in full.
  for (Case c : {Case{1500, true}, Case{2000, true}, Case{1300, false}, Case{1499, false},
                 Case{1299, true}, Case{0, true}}) {
    SetCoins(c.coins);
    // The balance was set behind the page's back, so the buttons are worked out again before they
    // are read.
    Garage()->UpdateBtns();
    EXPECT_EQ(Visible(Gui("BtnsLock/BtnCoins")), c.coinsButton) << c.coins;
    EXPECT_EQ(Visible(Gui("BtnsLock/BtnAds")), !c.coinsButton) << c.coins;
    if (!c.coinsButton) {
      // The label shows what the player has, not what is missing, because the video offer takes
      // his whole balance.
      EXPECT_EQ(TextOf(Gui("BtnsLock/BtnAds/Price")), std::to_string(c.coins));
    }
  }
  // Short by more than 200: the coins button, and the wallet's popup says why nothing happens.
  SetCoins(1000);
  Garage()->UpdateBtns();
  Tap(Gui("BtnsLock/BtnCoins"));
  EXPECT_TRUE(Visible("UI/Popups/UnSuccess"));
  EXPECT_FALSE(Saved("CAR_BOLT").IsUnlocked);
  EXPECT_EQ(Coins(), 1000);
}

TEST_F(GarageTest, TheListIsInShopOrderAndTilesKeepTheirCatalogueIndex) {
  Open();
  auto& cars = GameData::carInfos();
  std::vector<int> shop;
  // Walks the tiles in the order they stand in the grid. Each tile's index points into the
  // catalogue and not to its place in the grid, so a tap still finds the right car after sorting.
  for (Transform* t : drv::Find(Gui("Cars/Grid"))->transform().children()) {
    CarItem* tile = t->gameObject()->GetComponent<CarItem>();
    ASSERT_TRUE(tile);
    EXPECT_EQ(t->gameObject()->name, cars[static_cast<size_t>(tile->index)].prefsName);
    shop.push_back(cars[static_cast<size_t>(tile->index)].shopIndex);
  }
  EXPECT_EQ(shop.size(), cars.size());
  // Equal shop positions would pass as well; only a step backwards fails.
  EXPECT_TRUE(std::is_sorted(shop.begin(), shop.end()));
  EXPECT_EQ(TextOf(Gui("TxtUnlockedCars")), "1/" + std::to_string(cars.size()));
  // The owned starting car is shown and selected; its tile was unlocked while the page was
  // hidden, which is no purchase.
  EXPECT_EQ(Garage()->showedCar, GameConstants::DefaultPlayerCar);
  EXPECT_EQ(Garage()->currentCar, GameConstants::DefaultPlayerCar);
  EXPECT_FALSE(Reported("CarBought", ""));
  // The check mark is one object that is moved under the tile of the selected car.
  EXPECT_EQ(Garage()->carChecked->transform().parent(), Garage()->GetCurrentItem()->transform());
}

TEST_F(GarageTest, AStoredCarOutsideTheCatalogueIsTheDefaultCar) {
  // Covers a negative number, one not far past the end and one far past it. The stored value is
  // judged each time it is read, so no reload is needed.
  for (int stored : {-1, 9, 4000}) {
    Prefs::SetInt(GameConstants::PlayerCarKey, stored);
    EXPECT_EQ(GameData::PlayerCar(), GameConstants::DefaultPlayerCar) << stored;
  }
  // A number inside the catalogue comes back unchanged, which shows that the fallback does not
  // swallow good values.
  Prefs::SetInt(GameConstants::PlayerCarKey, 4);
  EXPECT_EQ(GameData::PlayerCar(), 4);
  // Stored before the page opens, so the opening itself has to cope with a number that has no car.
  Prefs::SetInt(GameConstants::PlayerCarKey, 77);
  Open();
  EXPECT_EQ(Garage()->showedCar, GameConstants::DefaultPlayerCar);
  ASSERT_TRUE(Garage()->GetCurrentCar());
  EXPECT_TRUE(Garage()->GetCurrentCar()->gameObject()->activeInHierarchy());
  EXPECT_EQ(TextOf(Gui("MainName")),
            GameData::carInfos()[GameConstants::DefaultPlayerCar].descriptionName);
}

TEST_F(GarageTest, ALevelLockShowsOnlyTheRequirement) {
  Open();
  const int rook = IndexOf("CAR_ROOK");
  const int need = GameData::carInfos()[static_cast<size_t>(rook)].levelNeed;
  // The test means something only while the player is below the required level, so that is checked
  // before anything else.
  ASSERT_GT(need, GameData::Level());
  // With this many coins, only the level can be what holds the car back.
  SetCoins(100000);
  Tap(Gui("Cars/Grid/CAR_ROOK"));
  EXPECT_TRUE(Visible(Gui("BtnsLock/BtnRequired")));
  EXPECT_EQ(TextOf(Gui("BtnsLock/BtnRequired/Text")),
            std::to_string(need) + " " + Texts::Get("lvl"));
  for (const char* b : {"BtnCoins", "BtnAds", "BtnRate"})
    EXPECT_FALSE(Visible(Gui("BtnsLock/") + b));
  EXPECT_TRUE(Visible(Gui("Cars/Grid/CAR_ROOK/Lock/Level")));
  // Once the player has the level, the next opening offers the price.
  SetLevel(need);
  // The first call renews the locks on the tiles and the second the buttons of the shown car. Both
  // are needed for the two checks that follow.
  Garage()->UpdateLockItems();
  Garage()->UpdateBtns();
  EXPECT_TRUE(Visible(Gui("BtnsLock/BtnCoins")));
  EXPECT_TRUE(Visible(Gui("Cars/Grid/CAR_ROOK/Lock/Coins")));
}

TEST_F(GarageTest, APremiumCarShownSetsTheSessionFlagUntilAnotherIsShown) {
  Open();
  Tap(Gui("Cars/Grid/CAR_NYX"));
  EXPECT_TRUE(Visible(Gui("PremBadge")));
  // The flag follows the car on show and not the selected one: this car is neither owned nor
  // selected, yet the flag is set.
  EXPECT_TRUE(SessionData::Instance()->isPrem);
  EXPECT_TRUE(drv::Find("UI/TopPanel/Coins/Prem")->activeSelf());
  EXPECT_NE(GameData::PlayerCar(), IndexOf("CAR_NYX"));
  Tap(Gui("Cars/Grid/CAR_BOLT"));
  EXPECT_FALSE(Visible(Gui("PremBadge")));
  EXPECT_FALSE(SessionData::Instance()->isPrem);
}

TEST_F(GarageTest, ShowroomCopiesAreMadeOnceAndStandInert) {
  Open();
  const int bolt = IndexOf("CAR_BOLT");
  Tap(Gui("Cars/Grid/CAR_BOLT"));
  // Copies are kept by catalogue index, so the pointer taken here can be compared when the car is
  // shown a second time.
  GameObject* copy = Garage()->carsGarage[static_cast<size_t>(bolt)].get();
  ASSERT_TRUE(copy);
  auto* car = copy->GetComponent<VehicleController>();
  EXPECT_FALSE(car->canControl);
  EXPECT_FALSE(car->engineRunning);
  // Without at least one audio source the loop below would pass without checking anything.
  ASSERT_FALSE(copy->GetComponentsInChildren<AudioSource>(true).empty());
  for (AudioSource* source : copy->GetComponentsInChildren<AudioSource>(true))
    EXPECT_TRUE(source->mute);
  EXPECT_EQ(copy->transform().parent(), CarSpawnRoot::Instance->transform());
  Tap(Gui("Cars/Grid/CAR_SCRAP"));
  EXPECT_FALSE(copy->activeSelf()) << "only the shown car stands in the showroom";
  Tap(Gui("Cars/Grid/CAR_BOLT"));
  // The same pointer means that the hidden copy was switched on again and no second one was made.
  EXPECT_EQ(Garage()->carsGarage[static_cast<size_t>(bolt)].get(), copy);
  EXPECT_TRUE(copy->activeSelf());
  // Leaving the garage shows the selected car again.
  Tap(Gui("BtnBackToMain"));
  // Bolt was looked at but not bought, so going back hides it and returns to the car the player
  // still has selected.
  EXPECT_EQ(Garage()->showedCar, Garage()->currentCar);
  EXPECT_FALSE(copy->activeSelf());
}

TEST_F(GarageTest, AnUnlockWhileShownSelectsAndReportsTheCar) {
  Open();
  Log::SetEnabled(true);  // the session switched the game's log off at its start
  dmtest::LogCapture log;
  // An unknown name is logged and nothing else happens: the player's car stays as it was.
  Garage()->UnlockTheCar("NO_SUCH_CAR");
  EXPECT_TRUE(log.Contains("NO CAR"));
  EXPECT_EQ(GameData::PlayerCar(), GameConstants::DefaultPlayerCar);
  // Unlocking by name asks for no coins. Since the page is open, it counts as a purchase: the car
  // is selected and the event is sent, unlike an unlock made while the page is hidden.
  Garage()->UnlockTheCar("CAR_TARN");
  EXPECT_TRUE(Saved("CAR_TARN").IsUnlocked);
  EXPECT_EQ(GameData::PlayerCar(), IndexOf("CAR_TARN"));
  EXPECT_TRUE(Reported("CarBought", "CAR_TARN"));
  EXPECT_TRUE(Visible(Gui("Cars/Grid/CAR_TARN/Unlocked")));
}

TEST_F(GarageTest, AVideoPaysForACarThePlayerIsALittleShortOf) {
  Open();
  Tap(Gui("Cars/Grid/CAR_BOLT"));
  SetCoins(1400);
  Garage()->UpdateBtns();
  // With this setting at 0 the video ends as not watched, and the tap must change neither the car
  // nor the coins.
  Settings::Set("ads.watched", "0");
  Tap(Gui("BtnsLock/BtnAds"));
  EXPECT_FALSE(Saved("CAR_BOLT").IsUnlocked) << "a video not watched buys nothing";
  EXPECT_EQ(Coins(), 1400);
  Settings::Set("ads.watched", "1");
  Tap(Gui("BtnsLock/BtnAds"));
  EXPECT_TRUE(Saved("CAR_BOLT").IsUnlocked);
  // The car is 100 coins out of reach, so the watched video makes up the difference and the 1400
  // coins the player had are all taken.
  EXPECT_EQ(Coins(), 0);
  EXPECT_EQ(GameData::PlayerCar(), IndexOf("CAR_BOLT"));
}

TEST_F(GarageTest, TheDriveButtonRunsOnlyTheMatchItWasLastBoundTo) {
  Open();
  int first = 0, second = 0;
  // Binding replaces the earlier match and does not add to it. Otherwise one tap would start both,
  // and the first counter would move too.
  Garage()->SendListenerToDriveToGame([&] { ++first; });
  Garage()->SendListenerToDriveToGame([&] { ++second; });
  // The two buttons are switched by hand, so that the one leading to the match is on the page and
  // can take the tap.
  drv::Find(Gui("BtnDriveToSelect"))->SetActive(false);
  drv::Find(Gui("BtnDriveToGame"))->SetActive(true);
  Tap(Gui("BtnDriveToGame"));
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
}

TEST_F(GarageTest, ACarPricedInVideosIsBoughtOneVideoATap) {
  Open();
  const int nyx = IndexOf("CAR_NYX");
  const int videos = GameData::carInfos()[static_cast<size_t>(nyx)].priceAds;
  // The required level comes first, because a car locked by level shows only the requirement and
  // hides the video button.
  SetLevel(GameData::carInfos()[static_cast<size_t>(nyx)].levelNeed);
  Garage()->UpdateLockItems();
  SetCoins(50);
  Tap(Gui("Cars/Grid/CAR_NYX"));
  ASSERT_TRUE(Visible(Gui("BtnsLock/BtnAds")));
  EXPECT_FALSE(Visible(Gui("BtnsLock/BtnCoins")));
  // The x marks a number of videos, where the same label on a car priced in coins shows a sum of
  // coins.
  EXPECT_EQ(TextOf(Gui("BtnsLock/BtnAds/Price")), "x" + std::to_string(videos));
  // One tap plays one video, so it takes as many taps as the price says. The 50 coins are there to
  // show that the wallet is left alone.
  for (int v = 0; v < videos; ++v) Tap(Gui("BtnsLock/BtnAds"));
  EXPECT_TRUE(Saved("CAR_NYX").IsUnlocked);
  EXPECT_EQ(GameData::PlayerCar(), nyx);
  EXPECT_EQ(Coins(), 50) << "a car priced in videos costs no coins";
}

}  // namespace
