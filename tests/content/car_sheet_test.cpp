// Car sheets: what a sheet says is what the car template builds, and a bad value is told in one
// line naming the file and the field.
#include "content/car_sheet.h"

#include "content/car_builder.h"

#include <set>

#include "content/physics_content.h"
#include "gameplay/car/CarManeken.h"
#include "gameplay/car/DamagableWindow.h"
#include "gameplay/car/DetachablePart.h"
#include "gameplay/car/DriverCharacter.h"
#include "gameplay/car/SteeringWheel.h"
#include "platform/audio.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/vehicle.h"
#include "tests/content/content_copy.h"
#include "tests/support/engine_fixture.h"

using nlohmann::json;

namespace {

class CarSheetTest : public dmtest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The vehicle settings are static, so they are reset to keep one test's changes out of the
    // next.
    dm::VehicleSettings::Reset();
  }
  // As a member this is built before SetUp runs and destroyed after TearDown, so the content root
  // points at the copy for the whole test. Each test gets a fresh copy and may spoil its files
  // freely.
  dmtest::ContentCopy content;
  // Gives the message of the ContentError, or an empty string when the sheet reads without one. An
  // empty result makes the callers' searches fail, so a bad value that is accepted shows up as a
  // failed case. Other exception types pass through and fail the test.
  std::string ErrorOf(const std::string& name) {
    try {
      content::ReadCarSheet(name);
    } catch (const dm::ContentError& e) {
      return e.what();
    }
    return "";
  }
};

// The sheet is patched before the templates are registered, so the changed values are on disk
// whenever the sheet is read.
TEST_F(CarSheetTest, TheTemplateIsBuiltFromTheSheet) {
  // A six-wheeled truck with its own gearbox and a reversing light: nothing about the car's
  // shape is fixed in code.
  content.Patch("ReadyCars/Brute", [](json& j) {
    j["body"]["mass"] = 3200;
    j["gears"]["ratios"] = {3.5, 2.2, 1.4, 1.0};
    // This is a copy of the third wheel, so renaming and moving it leaves the original alone.
    // Fields that are not touched, such as power, carry over, and the canPower check below relies
    // on that.
    json middle = j["wheels"][2];
    middle["name"] = "ML";
    middle["position"][2] = 0;
    j["wheels"].push_back(middle);
    middle["name"] = "MR";
    // push_back stored its own copy of ML, so the same object can be turned into MR. Only the sign
    // of x changes: a wheel at x = -1 gets its partner at x = 1, both at z = 0.
    middle["position"][0] = -middle["position"][0].get<float>();
    j["wheels"].push_back(middle);
    j["lights"].push_back(
        {{"name", "Reverse"}, {"type", "ReverseLight"}, {"position", {0, 0.8, -2.4}}});
    j["paint"] = {0.1, 0.2, 0.3};
  });
  content::RegisterCarTemplates(engine());
  dm::TemplateRef t = engine().LoadTemplate("ReadyCars/Brute");
  ASSERT_TRUE(t);
  dm::GameObject* car = engine().Instantiate(*t);
  EXPECT_EQ(car->GetComponent<dm::Rigidbody>()->mass(), 3200);
  auto* vc = car->GetComponent<dm::VehicleController>();
  ASSERT_TRUE(vc);
  // The comparison is exact, so the ratios must reach the controller as plain conversions to
  // float, in the sheet's order and with nothing added for reverse or neutral.
  EXPECT_EQ(vc->gearRatios, (std::vector<float>{3.5f, 2.2f, 1.4f, 1.0f}));
  // The sheet's four wheels and the two added above.
  EXPECT_EQ(vc->allWheelColliders.size(), 6u);
  dm::Transform* ml = car->transform().Find("ML");
  ASSERT_TRUE(ml);
  EXPECT_EQ(ml->localPosition().z, 0);
  EXPECT_TRUE(ml->gameObject()->GetComponent<dm::WheelCollider>()->canPower);
  std::vector<dm::VehicleLight*> lights = car->GetComponentsInChildren<dm::VehicleLight>();
  // Four lights from the sheet and the added one. Checking back() also requires the lights to be
  // found in the order the sheet lists them.
  ASSERT_EQ(lights.size(), 5u);
  EXPECT_EQ(lights.back()->lightType, dm::VehicleLight::LightType::ReverseLight);
  // Its paint, drawn between physics steps, with its engine's sound.
  auto* paint = car->GetComponent<dm::Material>();
  ASSERT_TRUE(paint);
  // The sheet gives three numbers, and the fourth, alpha, has to come out as 1.
  EXPECT_EQ(paint->color, (dm::Color{0.1f, 0.2f, 0.3f, 1}));
  EXPECT_EQ(car->GetComponent<dm::Rigidbody>()->interpolation(),
            dm::RigidbodyInterpolation::Interpolate);
  EXPECT_TRUE(car->GetComponent<dm::VehicleAudio>());
  // The other cars keep their own sheets.
  dm::GameObject* bolt = engine().Instantiate(*engine().LoadTemplate("ReadyCars/Bolt"));
  EXPECT_EQ(bolt->GetComponent<dm::Rigidbody>()->mass(), 1250);
  EXPECT_EQ(bolt->GetComponent<dm::VehicleController>()->allWheelColliders.size(), 4u);
}

TEST_F(CarSheetTest, ABadValueNamesTheFileAndTheField) {
  // Each case makes one change to a good sheet. field is the path exactly as the message must
  // print it, with list indexes from 0, and says is a fragment of the reason. The lambdas capture
  // nothing, which lets them convert to plain function pointers.
  struct Case {
    void (*spoil)(json&);
    const char* field;
    const char* says;
  } cases[] = {
      {[](json& j) { j["body"]["mass"] = 0; }, "body.mass", "must be more than 0"},
      {[](json& j) { j["body"]["mass"] = "heavy"; }, "body.mass", "must be a number"},
      {[](json& j) {
         j["body"]["centerOfMass"] = {0, 1};
       },
       "body.centerOfMass", "[x, y, z]"},
      {[](json& j) { j["wheels"] = json::array(); }, "wheels", "at least one wheel"},
      {[](json& j) { j["wheels"][1]["name"] = "FL"; }, "wheels[1].name", "used twice"},
      {[](json& j) {
         // No single wheel is at fault when none has power, so the error names the whole list and
         // not an index.
         for (auto& w : j["wheels"]) w["power"] = false;
       },
       "wheels", "with power"},
      {[](json& j) { j["gears"]["ratios"][2] = -1; }, "gears.ratios[2]", "more than 0"},
      {[](json& j) { j["gears"]["shiftUpRPM"] = 2000; }, "gears.shiftUpRPM",
       "above gears.shiftDownRPM"},
      {[](json& j) { j["engine"]["maxRPM"] = 500; }, "engine.maxRPM", "above engine.minRPM"},
      {[](json& j) { j["lights"][0]["type"] = "Laser"; }, "lights[0].type", "not a light type"},
      {[](json& j) { j["tyres"]["sidewaysFriction"]["stiffness"] = 0; },
       "tyres.sidewaysFriction.stiffness", "more than 0"},
      {[](json& j) { j.erase("suspension"); }, "suspension", "is missing"},
      {[](json& j) { j["turbo"] = true; }, "turbo", "is not a field here"},
      {[](json& j) { j["nitro"]["tank"] = -5; }, "nitro.tank", "0 or more"},
      {[](json& j) { j["parts"][0]["type"] = "Roof"; }, "parts[0].type", "not a part type"},
      {[](json& j) { j["parts"][1]["name"] = "Hood"; }, "parts[1].name", "used twice"},
      {[](json& j) { j["parts"][2]["size"] = {0.06, 0, 1}; }, "parts[2].size", "more than 0"},
      {[](json& j) { j["parts"][0]["detachPoint"] = 60; }, "parts[0].detachPoint",
       "not be above loosePoint"},
      {[](json& j) { j["parts"][0]["joint"]["angularMotion"][1] = "wobbly"; },
       "parts[0].joint.angularMotion", "not a motion"},
      {[](json& j) { j["parts"][0]["joint"]["angularXLimits"] = {10, -10}; },
       "parts[0].joint.angularXLimits", "low angle"},
      {[](json& j) { j["parts"][2]["pieces"][0]["strength"] = 0; },
       "parts[2].pieces[0].strength", "more than 0"},
      {[](json& j) { j["parts"][2]["pieces"][0]["glass"] = true; }, "parts[2].pieces[0].glass",
       "is not a field here"},
      {[](json& j) { j["driver"]["seat"] = {0, "low", 0}; }, "driver.seat", "[x, y, z]"},
      {[](json& j) {
         // Only the green value is out of range, yet the field named is paint as a whole, without
         // an index.
         j["paint"] = {0.5, 1.2, 0.5};
       },
       "paint", "each from 0 to 1"},
      {[](json& j) {
         // Both numbers are in range, so this must fail on the count and show the expected shape,
         // unlike the case above.
         j["paint"] = {0.5, 0.5};
       },
       "paint", "[red, green, blue]"},
      {[](json& j) { j["paint"] = "red"; }, "paint", "[red, green, blue]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    json good = content.Read("ReadyCars/Nyx");
    // A deep copy, so good stays unspoilt and can be written back afterwards.
    json bad = good;
    c.spoil(bad);
    content.Write("ReadyCars/Nyx", bad);
    std::string error = ErrorOf("Nyx");
    // Restored at once, because the next case reads its good sheet from this same file. Without it
    // the faults would pile up and a later case could report an earlier one's field.
    content.Write("ReadyCars/Nyx", good);
    EXPECT_NE(error.find(content.File("ReadyCars/Nyx")), std::string::npos) << error;
    // The closing quote is part of the search, so a message about 'wheels[1].name' does not pass
    // for the case that expects 'wheels'.
    EXPECT_NE(error.find("field '" + std::string(c.field) + "'"), std::string::npos) << error;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << "one line: " << error;
  }
}

TEST_F(CarSheetTest, EveryCarCarriesItsBodyPartsWindowsAndDriver) {
  content::RegisterCarTemplates(engine());
  // Runs over whatever sheets the content holds, so a newly added car is held to the same rules
  // without a change here.
  for (const content::CarSheet& sheet : content::LoadCarSheets()) {
    SCOPED_TRACE(sheet.name);
    dm::GameObject* car = engine().Instantiate(*engine().LoadTemplate("ReadyCars/" + sheet.name));
    std::vector<DetachablePart*> parts = car->GetComponentsInChildren<DetachablePart>();
    ASSERT_EQ(parts.size(), sheet.parts.size());
    std::set<DetachablePartType> types;
    // A set counts each type once, so a car may have several doors. Hood, trunk, two doors and two
    // bumpers are six parts but five types. The comparison fails for a missing type as well as for
    // an extra one.
    for (DetachablePart* p : parts) types.insert(p->partType);
    EXPECT_EQ(types, (std::set<DetachablePartType>{
                         DetachablePartType::Hood, DetachablePartType::Trunk,
                         DetachablePartType::Door, DetachablePartType::Bumper_F,
                         DetachablePartType::Bumper_R}));
    EXPECT_EQ(car->GetComponentsInChildren<DamagableWindow>().size(), 4u);
    // The damage component must know as many parts as the car carries, since the hit on the hood
    // below goes through it and not through the part.
    EXPECT_EQ(car->GetComponent<dm::VehicleDamage>()->parts.size(), parts.size());
    auto* holder = car->GetComponent<CarManeken>();
    // These are assertions that stop the test, because the lines after them follow the pointers.
    ASSERT_TRUE(holder);
    ASSERT_TRUE(holder->DriverManeken);
    auto* driver = holder->DriverManeken->GetComponent<DriverCharacter>();
    ASSERT_TRUE(driver);
    EXPECT_TRUE(driver->handLeftSteer && driver->handRightShift && driver->animator);
    // The seated figure's bodies ride along and its colliders wait for the ejection.
    for (dm::Rigidbody* rb : holder->DriverManeken->GetComponentsInChildren<dm::Rigidbody>(true))
      EXPECT_TRUE(rb->isKinematic());
    for (dm::Collider* c : holder->DriverManeken->GetComponentsInChildren<dm::Collider>(true))
      EXPECT_FALSE(c->enabled());
    EXPECT_TRUE(car->GetComponentInChildren<SteeringWheel>());
  }
  // The parts work on a built car: a hood hit hard enough hangs loose on its joint, and comes
  // off with the detonation's blow.
  dm::GameObject* car = engine().Instantiate(*engine().LoadTemplate("ReadyCars/Bolt"));
  Frames(2);
  DetachablePart* hood = car->transform().Find("Hood")->gameObject()->GetComponent<DetachablePart>();
  // The damage is applied at the hood's own COM position, so it lands on the hood wherever the car
  // stands.
  car->GetComponent<dm::VehicleDamage>()->ApplyDamage(hood->COM->transform().position(), 10);
  EXPECT_TRUE(hood->IsLoose());
  // The joint is checked only after the hood is loose, and a null one stops the test before its
  // limits are read.
  ASSERT_TRUE(hood->Joint());
  EXPECT_EQ(hood->Joint()->angularXMotion, dm::JointMotion::Limited);
  EXPECT_FLOAT_EQ(hood->Joint()->lowAngularXLimit, -60);
  // The second blow goes straight to the part. It must turn loose into broken and move the hood to
  // the layer for detached parts, which is looked up by name so that the test does not depend on
  // its number.
  hood->OnCollision(30);
  EXPECT_TRUE(hood->broken);
  EXPECT_EQ(hood->gameObject()->layer, dm::LayerMask::NameToLayer("DetachablePart"));
}

}  // namespace
