// Car lights: the glow records, the car's own copy of the car-light material, lights breaking and
// coming back, and what each light type shows broken.
#include "gameplay/car/CarLightEmission.h"
#include "gameplay/car/FixCarLightsMaterial.h"
#include "platform/render.h"
#include "platform/vehicle.h"
#include "tests/support/engine_fixture.h"

namespace dmtest {
namespace {

using dm::Color;
using dm::Material;
using LightType = dm::VehicleLight::LightType;

// The templates' car-light material: the shader's four glow colours and two broken switches.
Material* CarLightShared() {
  auto* m = dm::CreateObject("CarLightShared")->AddComponent<Material>();
  m->shader = "Car/Light";
  for (const char* c : {"_HeadEmissionColor", "_BrakeEmissionColor", "_ReverseEmissionColor",
                        "_IndicatorEmissionColor"})
    m->AddProperty(c, Color{0, 0, 0, 0});
  m->AddProperty("_HeadLightBreak", 0);
  m->AddProperty("_BackLightBreak", 0);
  return m;
}

class CarLightsTest : public EngineTest {
 protected:
  // A car of lamps, each drawn with the shared material and driven by one record.
  dm::GameObject* Car(const std::string& name, std::vector<LightType> types) {
    dm::BuildBatch batch;
    dm::GameObject* car = dm::CreateObject(name);
    for (size_t i = 0; i < types.size(); ++i) {
      dm::GameObject* go = dm::CreateObject("Light" + std::to_string(i), &car->transform());
      auto* light = go->AddComponent<dm::VehicleLight>();
      light->lightType = types[i];
      light->breakPoint = 35;
      light->useEmissionTexture = true;
      auto* lamp = go->AddComponent<dm::MeshRenderer>();
      lamp->SetSharedMaterials({shared_});
      auto rec = std::make_shared<CarLightEmission>();
      rec->lightRenderer = lamp;
      rec->customCarLightShader = true;
      light->emission.push_back(rec);
    }
    car->AddComponent<FixCarLightsMaterial>()->CarLightMaterial = shared_;
    return car;
  }
  static CarLightEmission* Record(dm::VehicleLight* l) {
    return static_cast<CarLightEmission*>(l->emission.front().get());
  }
  std::vector<dm::VehicleLight*> Lights(dm::GameObject* car) {
    return car->GetComponentsInChildren<dm::VehicleLight>();
  }
  void SetUp() override {
    EngineTest::SetUp();
    shared_ = CarLightShared();
  }
  Material* shared_ = nullptr;
};

TEST_F(CarLightsTest, EveryLampOfACarDrivesTheCarsOneCopyAndNoOtherCars) {
  dm::GameObject* a = Car("A", {LightType::HeadLight, LightType::HeadLight, LightType::BrakeLight});
  dm::GameObject* b = Car("B", {LightType::HeadLight, LightType::BrakeLight});
  Material* copyA = a->GetComponent<FixCarLightsMaterial>()->carCopy.get();
  Material* copyB = b->GetComponent<FixCarLightsMaterial>()->carCopy.get();
  ASSERT_TRUE(copyA && copyB);
  EXPECT_NE(copyA, copyB);
  EXPECT_NE(copyA, shared_);
  for (dm::VehicleLight* l : Lights(a)) {
    EXPECT_EQ(Record(l)->_material.get(), copyA);
    EXPECT_EQ(Record(l)->lightRenderer->sharedMaterial(0), copyA);
  }
  Frames(2);
  EXPECT_TRUE(copyA->IsKeywordEnabled("_HeadLight"));
  EXPECT_TRUE(copyA->IsKeywordEnabled("_BrakeLight"));
  EXPECT_FALSE(shared_->IsKeywordEnabled("_HeadLight"));

  // Breaking one headlight of A shows every headlight of A broken, and nothing of B.
  dm::VehicleLight* head = Lights(a)[0];
  head->OnCollision(7);  // 100 - 70 = 30, at or below the break point
  EXPECT_TRUE(head->broken);
  EXPECT_FLOAT_EQ(head->strength, 30);
  EXPECT_EQ(copyA->GetInt("_HeadLightBreak"), 1);
  EXPECT_EQ(copyA->GetInt("_BackLightBreak"), 0);  // brake lights are their own
  EXPECT_EQ(copyB->GetInt("_HeadLightBreak"), 0);
  EXPECT_EQ(shared_->GetInt("_HeadLightBreak"), 0);
  // A broken light takes no more hits; strength never goes below 0.
  head->OnCollision(50);
  EXPECT_FLOAT_EQ(head->strength, 30);
  dm::VehicleLight* brake = Lights(a)[2];
  brake->OnCollision(50);
  EXPECT_FLOAT_EQ(brake->strength, 0);
  EXPECT_EQ(copyA->GetInt("_BackLightBreak"), 1);

  head->OnRepair();
  brake->OnRepair();
  EXPECT_FALSE(head->broken);
  EXPECT_FLOAT_EQ(head->strength, 100);
  EXPECT_EQ(copyA->GetInt("_HeadLightBreak"), 0);
  EXPECT_EQ(copyA->GetInt("_BackLightBreak"), 0);
}

TEST_F(CarLightsTest, EachLightTypeHasItsKeywordGlowAndBrokenSwitch) {
  struct Case {
    LightType type;
    const char* keyword;
    const char* colour;
    const char* broken;
  };
  const Case cases[] = {
      {LightType::HeadLight, "_HeadLight", "_HeadEmissionColor", "_HeadLightBreak"},
      {LightType::BrakeLight, "_BrakeLight", "_BrakeEmissionColor", "_BackLightBreak"},
      {LightType::ReverseLight, "_Reverse", "_ReverseEmissionColor", ""},
      {LightType::IndicatorLeft, "_Indicator", "_IndicatorEmissionColor", ""},
      {LightType::IndicatorRight, "_Indicator", "_IndicatorEmissionColor", ""},
      {LightType::TailLight, "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keyword);
    dm::GameObject* car = Car("Car", {c.type});
    Frames(1);
    CarLightEmission* rec = Record(Lights(car)[0]);
    Material* m = rec->_material.get();
    ASSERT_TRUE(rec->initialized);
    EXPECT_EQ(rec->brakeKeyword, c.broken);
    if (*c.keyword) {
      EXPECT_TRUE(m->IsKeywordEnabled(c.keyword));
    }
    if (*c.colour) {
      EXPECT_EQ(rec->emissionColorID, Material::PropertyToID(c.colour));
    }
    // A reverse light or an indicator never shows broken.
    Lights(car)[0]->OnCollision(10);
    EXPECT_TRUE(Lights(car)[0]->broken);
    EXPECT_EQ(m->GetInt("_HeadLightBreak") + m->GetInt("_BackLightBreak"), *c.broken ? 1 : 0);
  }
}

TEST_F(CarLightsTest, TheGlowFollowsTheLightAndIsWrittenOnlyWhenItChanges) {
  dm::GameObject* car = Car("Car", {LightType::HeadLight});
  auto* light = Lights(car)[0];
  CarLightEmission* rec = Record(light);
  rec->multiplier = 2;
  Frames(1);  // the first frame initialises the record and does nothing more
  Material* m = rec->_material.get();
  int id = Material::PropertyToID("_HeadEmissionColor");
  EXPECT_EQ(m->GetColor(id), Color(0, 0, 0, 0));
  // Without a car the light is off; the glow stays black and is never written again.
  int writes = rec->colourWrites();
  Frames(5);
  EXPECT_EQ(rec->colourWrites(), writes);
  // Lit at intensity 1: every channel at intensity × multiplier.
  light->intensity = 1;
  rec->Emission(*light);
  EXPECT_EQ(m->GetColor(id), Color(2, 2, 2, 2));
  rec->Emission(*light);
  EXPECT_EQ(rec->colourWrites(), writes + 1);
  // Following the light's colour, alpha set from the intensity.
  rec->noTexture = true;
  rec->applyAlpha = true;
  light->color = {1, 0.5f, 0, 0.2f};
  rec->Emission(*light);
  EXPECT_EQ(m->GetColor(id), Color(2, 1, 0, 2));
}

TEST_F(CarLightsTest, WithoutARendererTheRecordSaysSoAndTriesAgain) {
  dmtest::LogCapture log;
  dm::Log::SetEnabled(true);
  CarLightEmission rec;
  dm::VehicleLight* light = dm::CreateObject("L")->AddComponent<dm::VehicleLight>();
  rec.Emission(*light, 0);
  EXPECT_FALSE(rec.initialized);
  EXPECT_TRUE(log.Contains("No renderer selected for emission!"));
  rec.ReplaceMaterial(shared_);
  EXPECT_EQ(rec._material.get(), nullptr);
}

TEST_F(CarLightsTest, ALampWithoutTheCarsCopyDrivesTheMaterialItsSlotShows) {
  // No FixCarLightsMaterial on this car: the record falls back to its slot instead of failing.
  dm::GameObject* go = dm::CreateObject("Lamp");
  auto* lamp = go->AddComponent<dm::MeshRenderer>();
  lamp->SetSharedMaterials({shared_});
  CarLightEmission rec;
  rec.lightRenderer = lamp;
  rec.customCarLightShader = true;
  rec.Init(static_cast<int>(CarLightType::BrakeLight));
  EXPECT_TRUE(rec.initialized);
  EXPECT_EQ(rec._material.get(), shared_);
  rec.BrakeLights();
  EXPECT_EQ(shared_->GetInt("_BackLightBreak"), 1);
}

TEST_F(CarLightsTest, WithoutTheCustomShaderTheLampsOwnMaterialGlows) {
  dm::GameObject* go = dm::CreateObject("Lamp");
  auto* lamp = go->AddComponent<dm::MeshRenderer>();
  auto* standard = dm::CreateObject("Standard")->AddComponent<Material>();
  standard->AddProperty("_EmissionColor", Color{0, 0, 0, 1});
  lamp->SetSharedMaterials({standard});
  CarLightEmission rec;
  rec.lightRenderer = lamp;
  rec.Init(0);
  Material* own = rec._material.get();
  ASSERT_TRUE(own);
  EXPECT_NE(own, standard);
  EXPECT_TRUE(own->IsKeywordEnabled("_EMISSION"));
  EXPECT_EQ(rec.emissionColorID, Material::PropertyToID("_EmissionColor"));
  rec.BrakeLights();  // no broken look without the car-light shader
  EXPECT_FALSE(own->HasProperty("_HeadLightBreak"));
}

}  // namespace
}  // namespace dmtest
