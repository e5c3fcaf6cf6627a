// The speed readout in the kit's unit.
#include "frontend/hud/Speedometer.h"

#include "platform/vehicle.h"
#include "tests/frontend/hud/hud_screen.h"

namespace {

using SpeedometerTest = dmtest::HudScreen;

TEST_F(SpeedometerTest, ReadsThePlayersSpeedInKilometresOrMilesAnHour) {
  Load();
  gui().StartGame();
  auto* readout = engine().FindObjectOfType<Speedometer>(true);
  ASSERT_TRUE(readout) << "the match HUD has one";
  Frames(1);
  // The readout must get through a frame with no car to follow.
  EXPECT_FALSE(readout->controllerV3) << "no car yet: nothing to read";
  dm::TemplateRef t = GameData::LoadCarPrefab(0);
  dm::VehicleController* car =
      dm::VehicleSceneManager::SpawnVehicle(*t, {0, 5, 0}, dm::Quat::Identity(), true, true, true);
  // The controller stands still, so the speed is what the test says.
  car->SetEnabled(false);
  // Speeds are given in km/h whatever the display unit: 100 km/h is about 62.1 mph, shown as 62,
  // and 0.4 shows as a whole 0.
  struct Case {
    dm::SpeedUnit unit;
    float speed;
    std::string text, type;
  } cases[] = {{dm::SpeedUnit::KMH, 100, "100", dm::Texts::Get("kmh")},
               {dm::SpeedUnit::MPH, 100, "62", dm::Texts::Get("mh")},
               {dm::SpeedUnit::KMH, 0.4f, "0", dm::Texts::Get("kmh")}};
  for (auto& c : cases) {
    // The unit changes while the same readout stays alive, so it has to be picked up again by the
    // next frame and not kept from the start.
    dm::VehicleSettings::Instance().units = c.unit;
    car->speed = c.speed;
    Frames(1);
    EXPECT_EQ(readout->controllerV3.get(), car);
    EXPECT_EQ(readout->speedText->text, c.text);
    EXPECT_EQ(readout->speedType->text, c.type);
  }
  // If both labels had the same text, the label checks above could not tell the units apart.
  EXPECT_NE(dm::Texts::Get("kmh"), dm::Texts::Get("mh"));
}

}  // namespace
