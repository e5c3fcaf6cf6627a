// Windows: their own glass, cracked and broken through the glass switches, whole again on repair,
// and worn by the hits of the part they are tied to.
#include "gameplay/car/DamagableWindow.h"
#include "gameplay/car/DetachablePart.h"
#include "platform/render.h"
#include "tests/support/engine_fixture.h"

namespace dmtest {
namespace {

using dm::Material;

class WindowTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    glass_ = dm::CreateObject("Glass")->AddComponent<Material>();
    glass_->AddProperty("_CrackedGlass", 0);
    glass_->AddProperty("_BrokenGlass", 0);
    body_ = dm::CreateObject("Body")->AddComponent<Material>();
  }
  // A window whose renderer shows the body in slot 0 and the glass in slots 1 and 2.
  DamagableWindow* Window(dm::Transform* parent = nullptr) {
    dm::BuildBatch batch;
    dm::GameObject* go = dm::CreateObject("Window", parent);
    go->AddComponent<dm::MeshRenderer>()->SetSharedMaterials({body_, glass_, glass_});
    auto* w = go->AddComponent<DamagableWindow>();
    w->materialIndex = 1;
    return w;
  }
  Material* glass_ = nullptr;
  Material* body_ = nullptr;
};

TEST_F(WindowTest, EachWindowHasItsOwnGlassInEverySlotThatHeldTheShared) {
  DamagableWindow* a = Window();
  DamagableWindow* b = Window();
  ASSERT_TRUE(a->current);
  EXPECT_EQ(a->original.get(), glass_);
  EXPECT_NE(a->current.get(), b->current.get());
  auto* r = a->GetComponent<dm::MeshRenderer>();
  EXPECT_EQ(r->sharedMaterial(0), body_);
  EXPECT_EQ(r->sharedMaterial(1), a->current.get());
  EXPECT_EQ(r->sharedMaterial(2), a->current.get());
  EXPECT_EQ(r->materialWrites(), 2);  // the template's slots, then the one write-back
  a->OnCollision(6);
  EXPECT_TRUE(a->IsCracked());
  EXPECT_FALSE(b->IsCracked());
  EXPECT_EQ(glass_->GetInt("_CrackedGlass"), 0);
}

TEST_F(WindowTest, WholeCrackedBrokenAndWholeAgain) {
  DamagableWindow* w = Window();
  Material* g = w->current.get();
  struct Step {
    float hit;
    float strength;
    int cracked, brokenGlass;
    bool broken;
  };
  const Step steps[] = {
      {4, 30, 0, 0, false},   // 50 - 20
      {1, 25, 1, 0, false},   // at the break point it cracks
      {3, 10, 1, 0, false},
      {5, 0, 1, 1, true},     // never below 0, and broken at 0
      {5, 0, 1, 1, true},     // a broken window takes no more
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.strength);
    w->OnCollision(s.hit);
    EXPECT_FLOAT_EQ(w->strength, s.strength);
    EXPECT_EQ(g->GetInt("_CrackedGlass"), s.cracked);
    EXPECT_EQ(g->GetInt("_BrokenGlass"), s.brokenGlass);
    EXPECT_EQ(w->broken, s.broken);
  }
  w->Repair();
  EXPECT_FLOAT_EQ(w->strength, 50);
  EXPECT_EQ(g->GetInt("_CrackedGlass"), 0);
  EXPECT_EQ(g->GetInt("_BrokenGlass"), 0);
  EXPECT_FALSE(w->broken);
  // A repaired window cracks and breaks again.
  w->OnCollision(10);
  EXPECT_TRUE(w->broken);
  EXPECT_EQ(g->GetInt("_BrokenGlass"), 1);
}

TEST_F(WindowTest, AWindowWithoutGlassOfItsOwnStillWearsAndRepairs) {
  dm::GameObject* go = dm::CreateObject("Bare");
  auto* w = go->AddComponent<DamagableWindow>();
  EXPECT_FALSE(w->current);
  w->OnCollision(10);
  EXPECT_TRUE(w->broken);
  w->Repair();
  EXPECT_FALSE(w->broken);
  EXPECT_FLOAT_EQ(w->strength, 50);
}

TEST_F(WindowTest, ADoorsWindowCracksFromTheDoorsHitsBeforeTheDoorGivesWay) {
  dm::GameObject* car = dm::CreateObject("Car");
  car->AddComponent<dm::Rigidbody>()->SetUseGravity(false);
  dm::GameObject* doorGo = dm::CreateObject("Door", &car->transform());
  doorGo->AddComponent<dm::BoxCollider>();
  auto* door = doorGo->AddComponent<DetachablePart>();
  DamagableWindow* w = Window(&doorGo->transform());
  door->ConnectedDamagables = {w};
  Frames(1);
  door->OnCollision(5);  // the door at 75, the window at 25: cracked
  EXPECT_FLOAT_EQ(door->strength, 75);
  EXPECT_TRUE(w->IsCracked());
  EXPECT_FALSE(door->IsLoose());
  door->OnCollision(5);
  EXPECT_TRUE(w->broken);
  EXPECT_TRUE(door->IsLoose());
  door->OnRepair();
  EXPECT_FALSE(w->broken);
  EXPECT_FALSE(w->IsCracked());
}

}  // namespace
}  // namespace dmtest
