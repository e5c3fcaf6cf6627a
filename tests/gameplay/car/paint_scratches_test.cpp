// The paint layer: prepared once with the body meshes that carry the body material, a scratch
// stamped where a hard contact meets the body, nothing for a contact away from it, all gone with
// the repair.
#include "gameplay/car/PaintScratches.h"
#include "platform/paint.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/vehicle.h"
#include "tests/support/engine_fixture.h"

namespace dmtest {
namespace {

using dm::GameObject;
using dm::Vec3;

// A 2 × 1 × 4 box standing on its base: its corners and the middles of its sides.
std::shared_ptr<dm::Mesh> BoxMesh() {
  // Fourteen vertices in all, eight corners and six side middles. The tests measure contact
  // distances against these positions, so moving one changes which contacts leave a scratch.
  auto m = std::make_shared<dm::Mesh>();
  // Each bit of i picks one coordinate: i = 5 sets bits 0 and 2, which gives the corner (1, 0, 2).
  for (int i = 0; i < 8; ++i)
    m->vertices.push_back({i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : 0.0f, i & 4 ? 2.0f : -2.0f});
  for (Vec3 v : {Vec3{1, 0.5f, 0}, {-1, 0.5f, 0}, {0, 1, 0}, {0, 0, 0}, {0, 0.5f, 2}, {0, 0.5f, -2}})
    m->vertices.push_back(v);
  return m;
}

// A car at the origin with four meshes and a paint layer, all sharing one box mesh. Init is left
// to the tests, so each decides what the first scan sees.
class PaintScratchesTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ASSERT_TRUE(dm::LayerMask::SetLayerName(14, "PaintCollision"));
    dm::BuildBatch batch;
    car_ = dm::CreateObject("Car");
    // Without gravity the car stays at the origin, so world contact points can be read as box
    // coordinates.
    car_->AddComponent<dm::Rigidbody>()->SetUseGravity(false);
    dm::CreateObject("W", &car_->transform())->AddComponent<dm::WheelCollider>()->canPower = true;
    car_->AddComponent<dm::VehicleController>()->externalController = true;
    GameObject* mats = dm::CreateObject("Materials", &car_->transform());
    body_ = mats->AddComponent<dm::Material>();
    auto* glass = mats->AddComponent<dm::Material>();
    auto mesh = BoxMesh();
    auto drawn = [&](const char* name, std::vector<dm::Ref<dm::Material>> slots) {
      GameObject* go = dm::CreateObject(name, &car_->transform());
      go->AddComponent<dm::MeshFilter>()->sharedMesh = mesh;
      go->AddComponent<dm::MeshRenderer>()->SetSharedMaterials(std::move(slots));
      return go;
    };
    bodyMesh_ = drawn("BodyMesh", {body_});
    // The body material fills two of three slots, so this mesh must be listed twice.
    drawn("Bumper", {body_, glass, body_});
    drawn("Glass", {glass});
    // Carries the body material but is inactive, so the scan must pass it over.
    GameObject* hidden = drawn("Spoiler", {body_});
    hidden->SetActive(false);

    // The layer's own material is the one Init looks for on the other meshes; the layer itself is
    // not listed among them.
    layer_ = drawn("PaintLayer", {body_});
    auto* box = layer_->AddComponent<dm::BoxCollider>();
    // Each face lies 0.02 inside the mesh: the right one is at x = 0.98, so a contact at x = 1
    // starts just outside it.
    box->SetSize({1.96f, 0.96f, 3.96f});
    box->SetCenter({0, 0.5f, 0});
    paint_ = layer_->AddComponent<PaintScratches>();
    dm::PaintDecal** decals[] = {&albedoDecal_, &normalDecal_, &smoothDecal_};
    dm::Ref<dm::PaintDecal>* decalSlots[] = {&paint_->_paintDecalAlbedo,
                                             &paint_->_paintDecalNormalMap,
                                             &paint_->_paintDecalSmoothness};
    dm::Ref<dm::PaintableTexture>* textureSlots[] = {
        &paint_->_paintableAlbedo, &paint_->_paintableNormal, &paint_->_paintableSmoothness};
    // Decal and texture of one kind share a group number: 0 albedo, 1 normal, 2 smoothness.
    for (int g = 0; g < 3; ++g) {
      auto* d = layer_->AddComponent<dm::PaintDecal>();
      d->group = g;
      *decals[g] = d;
      *decalSlots[g] = d;
      auto* t = layer_->AddComponent<dm::PaintableTexture>();
      t->group = g;
      t->width = 48;
      t->height = 32;
      *textureSlots[g] = t;
    }
    // Left inactive so that the tests can see Init switch it on.
    layer_->SetActive(false);
  }
  // Every point gets the direction -x, which leads into the box from its right side, so points
  // belong near x = 1.
  dm::Collision Contact(std::vector<Vec3> points, Vec3 impulse = {0, 0, 40000}) {
    dm::Collision c;
    for (Vec3 p : points) c.contacts.push_back({p, {-1, 0, 0}});
    c.impulse = impulse;
    return c;
  }
  GameObject* car_ = nullptr;
  GameObject* bodyMesh_ = nullptr;
  GameObject* layer_ = nullptr;
  dm::Material* body_ = nullptr;
  PaintScratches* paint_ = nullptr;
  dm::PaintDecal *albedoDecal_ = nullptr, *normalDecal_ = nullptr, *smoothDecal_ = nullptr;
};

TEST_F(PaintScratchesTest, InitFindsEveryActiveBodyMeshOncePerBodySlot) {
  paint_->Init();
  EXPECT_TRUE(paint_->_initialized);
  EXPECT_TRUE(layer_->activeSelf());
  EXPECT_EQ(layer_->layer, 14);
  EXPECT_EQ(paint_->_mainMaterial.get(), body_);
  std::vector<std::string> names;
  for (auto& mf : paint_->_meshFilters) names.push_back(mf->name());
  EXPECT_EQ(names, (std::vector<std::string>{"BodyMesh", "Bumper", "Bumper"}));
  ASSERT_EQ(paint_->listofvertices.size(), 3u);
  EXPECT_EQ(paint_->listofvertices[0].size(), 14u);
  // Once only.
  bodyMesh_->SetActive(false);
  paint_->Init();
  // A second scan would find only the two Bumper entries, as BodyMesh is now inactive.
  EXPECT_EQ(paint_->_meshFilters.size(), 3u);
}

TEST_F(PaintScratchesTest, AHardContactAtTheBodyStampsTheThreeDecalsWhereTheRayMeetsTheLayer) {
  // The first stamp prepares the layer itself.
  paint_->ScratchCollisionDetect(Contact({{1.0f, 0.4f, 0.1f}, {1.0f, 0.6f, 0.1f}}), 0.5f);
  EXPECT_TRUE(paint_->_initialized);
  // Two points make one scratch: their mean (1, 0.5, 0.1) is 0.1 from the side's middle vertex,
  // within the 0.5 radius.
  EXPECT_EQ(paint_->scratches(), 1);
  EXPECT_EQ(albedoDecal_->hits(), 1);
  EXPECT_EQ(normalDecal_->hits(), 1);
  EXPECT_EQ(smoothDecal_->hits(), 1);
  auto* albedo = paint_->_paintableAlbedo.get();
  ASSERT_EQ(albedo->stamps().size(), 1u);
  EXPECT_EQ(albedo->stamps()[0].side, 0);  // the right side, facing +x
  EXPECT_EQ(paint_->_paintableNormal->stamps().size(), 1u);
  // The impulse decides nothing about the stamp.
  paint_->ScratchCollisionDetect(Contact({{1.0f, 0.5f, 0.1f}}, {0, 0, 1e7f}), 0.5f);
  EXPECT_FLOAT_EQ(albedo->stamps()[1].amount, albedo->stamps()[0].amount);
  // A repair clears every texture.
  paint_->RepairScratches();
  for (auto* t : {albedo, paint_->_paintableNormal.get(), paint_->_paintableSmoothness.get()}) {
    EXPECT_TRUE(t->stamps().empty());
    EXPECT_EQ(t->clears(), 1);
  }
}

TEST_F(PaintScratchesTest, AContactFartherThanTheRadiusFromEveryVertexLeavesNoScratch) {
  // The nearest corners are 0.5 away in height and 0.8 in length, so about 0.94; the side's middle
  // is 1.2 away.
  paint_->ScratchCollisionDetect(Contact({{1.0f, 0.5f, 1.2f}}), 0.5f);
  EXPECT_EQ(paint_->scratches(), 0);
  // A wider radius reaches the corner 0.94 m away.
  paint_->ScratchCollisionDetect(Contact({{1.0f, 0.5f, 1.2f}}), 1.0f);
  EXPECT_EQ(paint_->scratches(), 1);
}

TEST_F(PaintScratchesTest, WithoutBodyMeshesNothingIsStamped) {
  // Works because Init has not run yet: the first contact triggers it, and with no material on the
  // layer even BodyMesh is not matched.
  layer_->GetComponent<dm::MeshRenderer>()->SetSharedMaterials({});
  paint_->ScratchCollisionDetect(Contact({{1.0f, 0.5f, 0.1f}}), 0.5f);
  EXPECT_TRUE(paint_->_meshFilters.empty());
  EXPECT_EQ(paint_->scratches(), 0);
}

TEST(PaintScratchesMath, MeanOfPointsAndNearestVertexFirstOfEquals) {
  std::vector<dm::ContactPoint> pts = {{{0, 0, 0}}, {{2, 0, 0}}, {{1, 3, 0}}};
  // The sum (3, 3, 0) over three points; the empty list below gives zero instead of dividing by
  // its count.
  EXPECT_EQ(PaintScratches::ContactPointsMagnitude(pts), Vec3(1, 1, 0));
  EXPECT_EQ(PaintScratches::ContactPointsMagnitude({}), Vec3(0, 0, 0));
}

TEST_F(PaintScratchesTest, NearestVertexIsFoundInTheMeshsOwnSpace) {
  // Moves BodyMesh along as a child, so its own space and the world differ by 10 in x. Points go
  // in and come out in world space.
  car_->transform().SetPosition({10, 0, 0});
  dm::Transform& t = bodyMesh_->transform();
  std::vector<Vec3> verts = {{1, 0, 0}, {-1, 0, 0}, {0, 0, 5}};
  // (0, 0, 0) is as near to the first two: the first wins.
  EXPECT_EQ(PaintScratches::NearestVertex(t, verts, {10, 0, 0}), Vec3(11, 0, 0));
  // In mesh space the point is (0, 0, 4): 1 from the third vertex, about 4.1 from the others.
  EXPECT_EQ(PaintScratches::NearestVertex(t, verts, {10, 0, 4}), Vec3(10, 0, 5));
}

}  // namespace
}  // namespace dmtest
