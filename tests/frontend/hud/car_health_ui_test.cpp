// The player car's health and nitro bars with their repair offers.
#include "frontend/hud/CarHealthUI.h"
#include "gameplay/car/CarHealth.h"
#include "gameplay/modes/GameModManager.h"
#include "platform/vehicle.h"
#include "tests/frontend/hud/hud_screen.h"

using namespace dm;

namespace {

class CarHealthUITest : public dmtest::HudScreen {
 protected:
  void SetUp() override {
    HudScreen::SetUp();
    Load();
    gui().StartGame();
  }
  // Names the first active face in the order coins, ads, off, so a second face left on by mistake
  // would go unnoticed. "none" means that all three are hidden.
  static std::string Look(const ButtonRepair& b) {
    if (b.btnCoins->activeSelf()) return "coins";
    if (b.btnAds->activeSelf()) return "ads";
    return b.btnOff->activeSelf() ? "off" : "none";
  }
};

TEST_F(CarHealthUITest, HealthBarWarnsAtAFifthAndOffersRepairBelowNineTenths) {
  // The limits are inclusive: 20 still warns and 20.1 does not, 90 still offers a repair and 91
  // does not. With 100 coins the flat price of 300 is out of reach, which gives the ad offline and
  // nothing online.
  struct Case {
    float hp;
    int coins;
    bool online;
    bool warning;
    std::string look;
  } cases[] = {
      {20, 1000, false, true, "coins"},  {20.1f, 1000, false, false, "coins"},
      {90, 1000, false, false, "coins"}, {91, 1000, false, false, "off"},
      {50, 100, false, false, "ads"},    {50, 100, true, false, "off"},
      {100, 0, false, false, "off"},
  };
  auto& ui = *CarHealthUI::UIManager;
  // The bar the car's health reports to is this one.
  ASSERT_EQ(PlayerHealthBar::Current.get(), &ui);
  for (auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.hp) + (c.online ? " online" : ""));
    // The purse and the mode are set before the health is reported, because that call picks the
    // face of the button.
    CurrencyManager::Instance()->coins = c.coins;
    session().MultiplayerMode = c.online;
    PlayerHealthBar::Current->ShowCarHealth(c.hp, 100);
    EXPECT_NEAR(ui.CarHealthSlider->fillAmount(), c.hp / 100, 1e-6);
    EXPECT_EQ(ui.warningSign->activeSelf(), c.warning);
    EXPECT_EQ(Look(*ui.btnRepair), c.look);
    EXPECT_EQ(Look(*ui.btnRepairShort), c.look);
    EXPECT_EQ(ui.btnRepair->price, 300);  // no car: the flat price
  }
}

// The player's car of catalogue index i, standing still in the air with its stats known.
dm::VehicleController* PlayerCar(int index) {
  dm::TemplateRef t = GameData::LoadCarPrefab(index);
  dm::VehicleController* car =
      dm::VehicleSceneManager::SpawnVehicle(*t, {0, 5, 0}, dm::Quat::Identity(), true, true, true);
  // A kinematic body ignores gravity, so the car does not drop from its height of 5 while frames
  // run.
  car->rigid()->SetKinematic(true);
  return car;
}

TEST_F(CarHealthUITest, TheRepairCostsThreeTenthsOfTheCarsPriceForTheDamageDone) {
  GameData::Load();
  auto& cars = GameData::carInfos();
  int brute = -1;
  // The car is found by its price because the expected repair prices below are worked from 10000.
  // The check after the loop stops the test before -1 could be used as an index.
  for (int i = 0; i < static_cast<int>(cars.size()); ++i)
    if (cars[i].price == 10000) brute = i;
  ASSERT_GE(brute, 0);
  PlayerCar(brute);
  Frames(1);
  // Enough for every price in the table, so the look depends on the health alone.
  CurrencyManager::Instance()->coins = 100000;
  auto& ui = *CarHealthUI::UIManager;
  // A full repair is 10000 * 0.3 = 3000, scaled by the health that is missing: 50 gives 1500, 90
  // gives 300 and 20 gives 2400. At 100 there is nothing to pay for.
  struct Case {
    float hp;
    int price;
    std::string look;
  } cases[] = {{50, 1500, "coins"}, {90, 300, "coins"}, {100, 0, "off"}, {20, 2400, "coins"}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.hp);
    CarHealthUI::UpdateCarHealthUI(c.hp, 100);
    EXPECT_EQ(ui.btnRepair->price, c.price);
    EXPECT_EQ(ui.btnRepair->coinsPrice->text, std::to_string(c.price));
    // The label of the off face carries the price too, even while the coins face is the one
    // showing.
    EXPECT_EQ(ui.btnRepairShort->coinsPriceOff->text, std::to_string(c.price));
    EXPECT_EQ(Look(*ui.btnRepair), c.look);
  }
}

TEST_F(CarHealthUITest, TheRepairButtonRepairsTheCarAndSellsNothingForAWreck) {
  GameData::Load();
  dm::VehicleController* car = PlayerCar(0);
  dm::GameObject* boot = dm::CreateObject("GameModManager");
  // The object is switched off before the component goes on, so the manager does not act as if a
  // match were running. Instance is then set by hand.
  boot->SetActive(false);
  GameModManager::Instance = boot->AddComponent<GameModManager>();
  auto* health = car->gameObject()->AddComponent<CarHealth>();
  Frames(1);
  CurrencyManager::Instance()->coins = 100000;
  // The tank is set by hand so that the later check against NoSFull shows the repair refills the
  // nitro as well.
  car->NoS = 10;
  health->DamageCar(20, nullptr);
  auto& button = *CarHealthUI::UIManager->btnRepair;
  ASSERT_EQ(Look(button), "coins");
  // Copied before the repair, because button is a reference and its price is worked out again once
  // the health is back to full.
  int price = button.price;
  EXPECT_GT(price, 0);
  button.TryRepair();
  EXPECT_FLOAT_EQ(health->CarHp(), health->originalCarHP);
  EXPECT_EQ(CurrencyManager::Instance()->coins, 100000 - price);
  EXPECT_FLOAT_EQ(car->NoS, car->NoSFull);
  EXPECT_EQ(Played("UI_repair"), 1);
  EXPECT_EQ(Look(button), "off") << "the repaired health came back through the bar";

  engine().RunFor(1);
  health->DamageCar(20, nullptr);
  health->WreckCar();
  ASSERT_EQ(Look(button), "coins");
  // The wreck left the button on its coins face, so the refusal has to come from TryRepair itself
  // and not from a hidden button.
  button.TryRepair();
  EXPECT_EQ(CurrencyManager::Instance()->coins, 100000 - price) << "no coins for a wreck";
  EXPECT_TRUE(health->isWrecked);
}

TEST_F(CarHealthUITest, TheNitroBarsFollowTheTankAndTheMobileLayoutPicksTheRepairButton) {
  GameData::Load();
  dm::VehicleController* car = PlayerCar(0);
  Frames(1);
  auto& ui = *CarHealthUI::UIManager;
  ASSERT_TRUE(ui.CarNitroSlider);
  // The bar starts at 5 rather than 0: the fill is (NoS - 5) / (NoSFull - 5), held at 0 below
  // that. Halfway between 5 and full therefore gives 0.5.
  struct Case {
    float nos, fill;
  } cases[] = {{5, 0}, {3, 0}, {car->NoSFull, 1}, {(car->NoSFull + 5) / 2, 0.5f}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.nos);
    car->NoS = c.nos;
    // Nothing tells the bar that the tank changed; it picks up the new value when a frame runs.
    Frames(1);
    EXPECT_NEAR(ui.CarNitroSlider->fillAmount(), c.fill, 1e-4f);
  }

  auto& settings = dm::VehicleSettings::Instance();
  settings.mobileControllerEnabled = true;
  // The rows build on each other and must keep their order. Joystick stands twice with opposite
  // results because it keeps what the row before it chose.
  struct Layout {
    dm::MobileController layout;
    bool longShown, shortShown;
  } layouts[] = {{dm::MobileController::SteeringWheel, false, true},
                 {dm::MobileController::Joystick, false, true},  // says nothing: stays
                 {dm::MobileController::TouchScreen, true, false},
                 {dm::MobileController::Joystick, true, false},
                 {dm::MobileController::Gyro, true, false}};
  for (auto& l : layouts) {
    settings.mobileController = l.layout;
    Frames(1);
    EXPECT_EQ(ui.btnRepair->gameObject()->activeSelf(), l.longShown);
    EXPECT_EQ(ui.btnRepairShort->gameObject()->activeSelf(), l.shortShown);
  }
}

}  // namespace
