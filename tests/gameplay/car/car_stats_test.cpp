// A car's stats and look: the catalogue entry on every car, the upgrade levels, the bots' tuning
// and the values other players send, which are never trusted as indices.
#include <cmath>
#include <limits>

#include "tests/gameplay/car/damage_fixture.h"

namespace dmtest {
namespace {

using dm::Vec3;

class CarStatsTest : public DamageTest {
 protected:
  // The base SetUp comes first because it sets the content root and registers the content before
  // GameData loads.
  void SetUp() override {
    DamageTest::SetUp();
    GameData::Load();
    // Two rim choices of the kit.
    for (const char* path : {"Rims/A", "Rims/B"})
      engine().RegisterTemplate(path, [path] { return dm::CreateObject(path); });
    // The list order gives the rim indices: 0 is Rims/A and 1 is Rims/B, so 2 is the first index
    // out of range.
    dm::VehicleSettings::Instance().wheels = {"Rims/A", "Rims/B"};
  }
  static const Quorvel::CarInfo& Entry(int index) { return GameData::carInfos()[index]; }
  // An empty string means the front left wheel carries no rim model, which is how a test sees that
  // no rim was put on.
  static std::string RimOf(dm::VehicleController* car) {
    dm::GameObject* m = car->FrontLeftWheelCollider->wheelModel.get();
    return m ? m->name : "";
  }
};

TEST_F(CarStatsTest, EveryCarTheCatalogueHandsOutKnowsItsEntry) {
  auto& cars = GameData::carInfos();
  ASSERT_EQ(cars.size(), 9u);
  for (int i = 0; i < static_cast<int>(cars.size()); ++i) {
    SCOPED_TRACE(cars[i].prefabName);
    dm::TemplateRef t = GameData::LoadCarPrefab(i);
    ASSERT_TRUE(t);
    // Two copies are made from the same template, so the entry has to reach every instance and not
    // just the first.
    for (int copy = 0; copy < 2; ++copy) {
      dm::GameObject* car = engine().Instantiate(*t);
      CarStats* stats = car->GetComponent<CarStats>();
      ASSERT_TRUE(stats);
      EXPECT_EQ(stats->myInfo.prefsName, cars[i].prefsName);
      EXPECT_EQ(stats->myInfo.price, cars[i].price);
      EXPECT_EQ(stats->myInfo.skins, cars[i].skins);
      dm::Destroy(car);
    }
  }
  // Loaded by its path alone, a template knows no entry and keeps its sheet's numbers.
  dm::VehicleController* plain =
      dm::VehicleSceneManager::SpawnVehicle(*engine().LoadTemplate("ReadyCars/Bolt"), {0, 0.2f, 0},
                                            dm::Quat::Identity(), false, true, true);
  Frames(1);
  EXPECT_FALSE(plain->GetComponent<CarStats>()->HasEntry());
  EXPECT_FLOAT_EQ(plain->maxEngineTorque, 420);
  EXPECT_FLOAT_EQ(plain->brakeTorque, 4500);
  EXPECT_FLOAT_EQ(plain->maxspeed, 230);
}

TEST_F(CarStatsTest, ThePlayersCarDrivesOnItsBaseStatsTimesThreeHundredthsALevel) {
  struct Case {
    int engine, nitro, brake, durability;
  };
  // The last case gives the stats different levels, so a level applied to the wrong stat shows up.
  // Level 3 makes the engine factor 1.09, level 5 the brake factor 1.15, level 1 the durability
  // factor 1.03, and level 0 leaves nitro at its base.
  const Case cases[] = {{0, 0, 0, 0}, {10, 10, 10, 10}, {3, 0, 5, 1}};
  const Quorvel::Stats& base = Entry(kScrap).stats;
  int i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(i);
    // The levels must be in the saved record before the car is spawned below, as nothing hands
    // them to the car afterwards.
    SavedValues::CarInfo* saved = GameData::GetCar(Entry(kScrap).prefsName);
    ASSERT_TRUE(saved);
    saved->EngineSaved = c.engine;
    saved->NitroSaved = c.nitro;
    saved->BrakeSaved = c.brake;
    saved->DurabilitySaved = c.durability;
    // Earlier cars are not destroyed here, so each pass spawns 20 units further along x to keep
    // them from touching.
    dm::VehicleController* car = Player(kScrap, {20.0f * i++, 0.2f, 0});
    Frames(1);
    auto level = [](int l) { return 1 + 0.03f * static_cast<float>(l); };
    EXPECT_NEAR(car->maxEngineTorque, base.OriginalEngineValue * level(c.engine), 1e-2f);
    EXPECT_NEAR(car->brakeTorque, base.OriginalBrakeValue * level(c.brake), 1e-2f);
    EXPECT_NEAR(car->NoSFull, base.OriginalNitroValue * level(c.nitro), 1e-3f);
    EXPECT_FLOAT_EQ(car->NoS, car->NoSFull) << "the tank starts full";
    EXPECT_FLOAT_EQ(car->maxspeed, 500);
    CarHealth* h = Health(car);
    EXPECT_NEAR(h->originalCarHP, base.OriginalDurabilityValue * level(c.durability), 1e-3f);
    EXPECT_FLOAT_EQ(h->CarHp(), h->originalCarHP);
    // The spy bar's maximum starts at -1, so equality also proves that the health was reported to
    // it by the end of the first frame.
    EXPECT_FLOAT_EQ(bar->max, h->originalCarHP) << "the HUD's bar knows the maximum";
    // Deregistering ends this pass's player before the next pass spawns its own.
    dm::VehicleSceneManager::Get().DeRegisterPlayer();
  }
}

TEST_F(CarStatsTest, ABotBoostsItsTemplatesTorqueAndBrakesAndHasANinthLessHealth) {
  // The same model is spawned as a bot and as a player, so the health difference can only come
  // from who drives it: a base of 100 would give the bot 90 and the player 100.
  dm::VehicleController* bot = Bot(kBolt, {0, 0.2f, 20});
  dm::VehicleController* player = Player(kBolt, {10, 0.2f, 0});
  Frames(1);
  const Quorvel::Stats& base = Entry(kBolt).stats;
  // 420 becomes 546 and, on the next line, 4500 becomes 5850. The factor applies to the sheet's
  // numbers, while nitro and health start from the catalogue's base stats.
  EXPECT_FLOAT_EQ(bot->maxEngineTorque, 420 * 1.3f) << "the sheet's torque, boosted";
  EXPECT_FLOAT_EQ(bot->brakeTorque, 4500 * 1.3f);
  EXPECT_FLOAT_EQ(bot->maxspeed, 500);
  EXPECT_FLOAT_EQ(bot->NoSFull, base.OriginalNitroValue);
  EXPECT_FLOAT_EQ(bot->NoS, base.OriginalNitroValue);
  EXPECT_NEAR(Health(bot)->originalCarHP, base.OriginalDurabilityValue * 0.9f, 1e-4f);
  EXPECT_NEAR(Health(bot)->CarHp(), base.OriginalDurabilityValue * 0.9f, 1e-4f);
  EXPECT_FLOAT_EQ(Health(player)->originalCarHP, base.OriginalDurabilityValue);
  // A random look: one of the kit's rims, a suspension of 0.16 to 0.24, one of the skins.
  std::string rim = RimOf(bot);
  EXPECT_TRUE(rim == "Rims/A" || rim == "Rims/B") << rim;
  float d = bot->FrontLeftWheelCollider->suspensionDistance;
  EXPECT_GE(d, 0.16f - 1e-5f);
  EXPECT_LE(d, 0.24f + 1e-5f);
  // The distance is random, but exact equality with the opposite corner shows that both wheels got
  // the same draw.
  EXPECT_EQ(bot->RearRightWheelCollider->suspensionDistance, d);
  int skin = bot->GetComponent<CarStats>()->appliedSkin();
  // An applied skin of -1 stands for none, so this also checks that the bot was given one.
  EXPECT_GE(skin, 0);
  EXPECT_LT(skin, static_cast<int>(Entry(kBolt).skins.size()));
}

TEST_F(CarStatsTest, TheSavedLookIsAppliedAndIndicesOrNumbersOutOfRangeChangeNothing) {
  SavedValues::CarInfo* saved = GameData::GetCar(Entry(kScrap).prefsName);
  // Saved values are settings, not wheel units: 0.5 is expected as a distance of 0.2, midway
  // between 0.16 and 0.24, and a camber of 0.2 as 3 on the wheel.
  saved->Suspension = 0.5f;
  saved->Camber = 0.2f;
  saved->RimNum = 1;
  saved->SkinNum = 1;
  dm::VehicleController* car = Player(kScrap, {0, 0.2f, 0});
  Frames(1);
  CarStats* stats = car->GetComponent<CarStats>();
  EXPECT_NEAR(car->FrontLeftWheelCollider->suspensionDistance, 0.2f, 1e-6f);
  EXPECT_NEAR(car->RearLeftWheelCollider->suspensionDistance, 0.2f, 1e-6f);
  EXPECT_NEAR(car->FrontRightWheelCollider->camber, 3, 1e-5f);
  EXPECT_EQ(RimOf(car), "Rims/B");
  EXPECT_EQ(stats->appliedSkin(), 1);

  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const int skins = static_cast<int>(Entry(kScrap).skins.size());
  // Each set of bad indices holds one below zero, the first past the end and a very large one.
  // They come after valid values, so a rejected call must leave Rims/B and skin 1 in place.
  for (int bad : {-1, 2, 1 << 30}) stats->SetRims(bad);
  for (int bad : {-1, skins, 1 << 30}) stats->SetSkin(bad);
  // NaN compares false with everything, so a check for too small or too large would let it
  // through; it needs testing apart from the infinities.
  for (float bad : {nan, inf, -inf}) {
    stats->SetSuspension(bad);
    stats->SetCamber(bad);
  }
  Frames(1);
  EXPECT_EQ(RimOf(car), "Rims/B");
  EXPECT_EQ(stats->appliedSkin(), 1);
  EXPECT_NEAR(car->FrontLeftWheelCollider->suspensionDistance, 0.2f, 1e-6f);
  EXPECT_NEAR(car->FrontRightWheelCollider->camber, 3, 1e-5f);
  EXPECT_TRUE(std::isfinite(car->FrontLeftWheelCollider->camber));
}

TEST_F(CarStatsTest, AnotherPlayersCarShowsItsOwnersLookAndIgnoresWhatCannotBeUsed) {
  SessionData::Instance()->MultiplayerMode = true;
  struct Case {
    std::map<std::string, float> props;
    float suspension, camber;
    std::string rim;
    int skin;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Suspension is 0.2 in each row because a setting of 0.5 gives the same distance as the sheet.
  // Camber, rim and skin are what tell a used row from an ignored one.
  const Case cases[] = {
      {{{"Suspension", 0.5f}, {"Camber", 0.2f}, {"CarWheels", 1}, {"SkinID", 2}},
       0.2f,
       3,
       "Rims/B",
       2},
      // Out of range and not numbers: the sheet's suspension and no rim or skin change.
      {{{"Suspension", nan}, {"Camber", nan}, {"CarWheels", 7}, {"SkinID", -3}}, 0.2f, 0, "", -1},
      {{{"Suspension", 1e9f}, {"Camber", 9}, {"CarWheels", -1}, {"SkinID", 99}}, 0.2f, 0, "", -1},
  };
  int i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(i);
    dm::TemplateRef t = GameData::LoadCarPrefab(kBolt);
    dm::VehicleController* car = dm::VehicleSceneManager::SpawnVehicle(
        *t, {20.0f * i++, 0.2f, 30}, dm::Quat::Identity(), false, false, true);
    // The AI controller alone would mark a bot. FakeNetwork leaves IsMine false, so the car has to
    // count as another player's, and its torque stays at 420 instead of the bot's 546. Both
    // components and the properties must be in place before the first frame.
    car->gameObject()->AddComponent<dm::VehicleAiController>();
    auto* net = car->gameObject()->AddComponent<FakeNetwork>();
    net->props = c.props;
    Frames(1);
    EXPECT_NEAR(car->FrontLeftWheelCollider->suspensionDistance, c.suspension, 1e-5f);
    EXPECT_NEAR(car->RearLeftWheelCollider->camber, c.camber, 1e-5f);
    EXPECT_EQ(RimOf(car), c.rim);
    EXPECT_EQ(car->GetComponent<CarStats>()->appliedSkin(), c.skin);
    EXPECT_FLOAT_EQ(car->maxEngineTorque, 420) << "its stats come with the network";
  }
  // The flag sits in the shared session object, so it goes back to the value SetUp gave it.
  SessionData::Instance()->MultiplayerMode = false;
}

TEST_F(CarStatsTest, TheSkinGoesIntoTheCarsOwnCopyOfTheBodyMaterial) {
  SavedValues::CarInfo* saved = GameData::GetCar(Entry(kScrap).prefsName);
  saved->SkinNum = 2;
  dm::VehicleController* mine = Player(kScrap, {0, 0.2f, 0});
  // A bot of the same model starts from the same template material, which makes it the car that
  // would show a skin leaking out of the player's copy.
  dm::VehicleController* other = Bot(kScrap, {10, 0.2f, 30});
  Frames(1);
  CarStats* a = mine->GetComponent<CarStats>();
  CarStats* b = other->GetComponent<CarStats>();
  ASSERT_TRUE(a->bodyMaterial && a->skinnableMaterial && b->skinnableMaterial);
  EXPECT_EQ(a->bodyMaterial.get(), mine->GetComponent<dm::Material>()) << "the template's own";
  EXPECT_NE(a->skinnableMaterial.get(), b->skinnableMaterial.get()) << "one copy per car";
  EXPECT_NE(a->skinnableMaterial.get(), a->bodyMaterial.get());
  // Every renderer of the car that showed the shared body material shows the car's copy.
  int bodySlots = 0;
  for (auto* r : mine->gameObject()->GetComponentsInChildren<dm::MeshRenderer>(true))
    for (auto& slot : r->sharedMaterials()) {
      EXPECT_NE(slot.get(), a->bodyMaterial.get());
      bodySlots += slot.get() == a->skinnableMaterial.get();
    }
  // Without this count the loop would also pass for a car that shows the body material nowhere.
  EXPECT_GT(bodySlots, 0);
  auto skinOf = [](CarStats* s) {
    dm::TextureRef t = s->skinnableMaterial->GetTexture("_BaseColor");
    return t ? t->name : std::string();
  };
  EXPECT_EQ(skinOf(a), Entry(kScrap).skins[2]);
  // The bot's skin is random, so the expected name is looked up from the index it reports.
  EXPECT_EQ(skinOf(b), Entry(kScrap).skins[static_cast<size_t>(b->appliedSkin())]);
  EXPECT_FALSE(a->bodyMaterial->GetTexture("_BaseColor")) << "the shared material is untouched";
  // Both indices lie just outside the list and must leave skin 2 on; the valid 0 afterwards shows
  // that the copy can still be changed.
  a->SetSkin(static_cast<int>(Entry(kScrap).skins.size()));
  a->SetSkin(-1);
  EXPECT_EQ(skinOf(a), Entry(kScrap).skins[2]);
  a->SetSkin(0);
  EXPECT_EQ(skinOf(a), Entry(kScrap).skins[0]);
}

}  // namespace
}  // namespace dmtest
