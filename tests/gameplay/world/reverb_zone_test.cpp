// Reverb zones: a car's engine is heard with the zone's enter preset while it is inside any of
// the zone's volumes, and with the exit preset once it has left them all.
#include "gameplay/world/ReverbTrigger.h"
#include "gameplay/world/ReverbZone.h"
#include "platform/physics.h"
#include "tests/state/state_fixture.h"

namespace dmtest {
namespace {

using dm::AudioReverbPreset;
using dm::Vec3;

class ReverbZoneTest : public StateTest {
 protected:
  // A zone with two overlapping volumes along z: [0, 20] and [10, 30].
  void SetUp() override {
    StateTest::SetUp();
    dm::GameObject* root = dm::CreateObject("Tunnel");
    zone = root->AddComponent<ReverbZone>();
    for (float z : {10.0f, 20.0f}) {
      dm::GameObject* v = dm::CreateObject("Inside", &root->transform());
      v->transform().SetPosition({0, 0, z});
      auto* box = v->AddComponent<dm::BoxCollider>();
      box->SetSize({10, 10, 20});
      box->SetTrigger(true);
      v->AddComponent<ReverbTrigger>();
    }
  }
  // A body with the engine sound, made of two colliders.
  dm::VehicleAudio* Car(const char* name, float x) {
    dm::GameObject* go = dm::CreateObject(name);
    go->transform().SetPosition({x, 0, -20});
    auto* rb = go->AddComponent<dm::Rigidbody>();
    rb->SetUseGravity(false);
    go->AddComponent<dm::BoxCollider>()->SetSize({1, 1, 1});
    dm::GameObject* nose = dm::CreateObject("Nose", &go->transform());
    nose->transform().SetLocalPosition({0, 0, 1.5f});
    nose->AddComponent<dm::BoxCollider>()->SetSize({1, 1, 1});
    return go->AddComponent<dm::VehicleAudio>();
  }
  void MoveTo(dm::VehicleAudio* car, float z) {
    dm::Rigidbody* rb = car->GetComponent<dm::Rigidbody>();
    rb->SetPosition({rb->position().x, 0, z});
    Frames(2);
  }
  ReverbZone* zone = nullptr;
};

TEST_F(ReverbZoneTest, TheZoneKnowsItsVolumesAndEachVolumeItsZone) {
  ASSERT_EQ(zone->colliders.size(), 2u);
  for (auto& t : zone->colliders) EXPECT_EQ(t->zone.get(), zone);
  EXPECT_EQ(zone->reberbPresetOnEnter, AudioReverbPreset::SewerPipe);
  EXPECT_EQ(zone->reberbPresetOnExit, AudioReverbPreset::City);
}

TEST_F(ReverbZoneTest, LeavingOneOfTwoOverlappingVolumesKeepsTheEnterPresetUntilBothAreLeft) {
  dm::VehicleAudio* car = Car("Car", 0);
  dm::VehicleAudio* other = Car("Other", 3);
  Frames(1);
  EXPECT_EQ(car->reverbPreset, AudioReverbPreset::Off);
  struct Step {
    float z;
    AudioReverbPreset preset;
    size_t inFirst, inSecond;
  } steps[] = {
      {5, AudioReverbPreset::SewerPipe, 1, 0},   // in the first volume
      {15, AudioReverbPreset::SewerPipe, 1, 1},  // in both
      {25, AudioReverbPreset::SewerPipe, 0, 1},  // left the first, still in the second
      {40, AudioReverbPreset::City, 0, 0},       // out of both
      {15, AudioReverbPreset::SewerPipe, 1, 1},  // back in both
      {-20, AudioReverbPreset::City, 0, 0},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.z);
    MoveTo(car, s.z);
    EXPECT_EQ(car->reverbPreset, s.preset);
    EXPECT_EQ(zone->colliders[0]->cars.size(), s.inFirst);
    EXPECT_EQ(zone->colliders[1]->cars.size(), s.inSecond);
    // A car that stays outside keeps its own preset.
    EXPECT_EQ(other->reverbPreset, AudioReverbPreset::Off);
  }
}

}  // namespace
}  // namespace dmtest
