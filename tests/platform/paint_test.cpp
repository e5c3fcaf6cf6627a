// Mesh painting: where a stamp lands on the box-side atlas, how hard it paints, who it paints,
// and the clear.
#include "platform/paint.h"
#include "platform/render.h"
#include "tests/support/engine_fixture.h"

namespace dmtest {
namespace {

using dm::Color;
using dm::Vec2;
using dm::Vec3;

class PaintTest : public EngineTest {
 protected:
  // A 2 × 1 × 4 box's mesh (its eight corners) with a renderer and a paintable texture.
  dm::PaintableTexture* Paintable(const std::string& name, int group = 0) {
    dm::GameObject* go = dm::CreateObject(name);
    auto mesh = std::make_shared<dm::Mesh>();
    for (int i = 0; i < 8; ++i)
      mesh->vertices.push_back({i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : 0.0f, i & 4 ? 2.0f : -2.0f});
    go->AddComponent<dm::MeshFilter>()->sharedMesh = mesh;
    if (!material_) material_ = dm::CreateObject("Body")->AddComponent<dm::Material>();
    go->AddComponent<dm::MeshRenderer>()->SetSharedMaterials({material_});
    auto* t = go->AddComponent<dm::PaintableTexture>();
    t->width = 96;
    t->height = 64;
    t->group = group;
    return t;
  }
  dm::PaintDecal* Decal(int group = 0, Color c = {1, 0, 0, 1}) {
    auto* d = dm::CreateObject("Decal")->AddComponent<dm::PaintDecal>();
    d->group = group;
    d->color = c;
    d->radius = 0.2f;
    return d;
  }
  dm::Material* material_ = nullptr;
};

TEST_F(PaintTest, AStampLandsInTheCellOfTheSideItFaces) {
  dm::PaintableTexture* t = Paintable("Car");
  struct Case {
    Vec3 point, forward;
    int side;
    Vec2 pixel;
  };
  // Cells are 32 × 32: +x, -x, +y on the bottom row, -y, +z, -z above. Each side's first axis
  // after its own (y for x, z for y, x for z) runs across, the next one up.
  const Case cases[] = {
      {{1, 0.5f, 0}, {-1, 0, 0}, 0, {16, 16}},           // the right side's middle
      {{-1, 0.5f, 2}, {1, 0, 0}, 1, {32 + 16, 32}},      // the left side at the front edge
      {{0, 1, 0}, {0, -1, 0}, 2, {64 + 16, 16}},         // the roof's middle
      {{0, 0.5f, 2}, {0, 0, -1}, 4, {32 + 16, 32 + 16}},  // the front's middle
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.side);
    Vec2 pixel, perMetre;
    int side = -1;
    ASSERT_TRUE(t->PixelOf(c.point, c.forward, &pixel, &side, &perMetre));
    EXPECT_EQ(side, c.side);
    EXPECT_NEAR(pixel.x, c.pixel.x, 1e-3f);
    EXPECT_NEAR(pixel.y, c.pixel.y, 1e-3f);
  }
}

TEST_F(PaintTest, DecalsPaintTheirGroupWhereTheyHitWithTheirPressure) {
  dm::PaintableTexture* albedo = Paintable("Car", 0);
  dm::PaintableTexture* normal = Paintable("CarNormal", 1);
  dm::PaintableTexture* far = Paintable("Other", 0);
  far->transform()->SetPosition({50, 0, 0});
  dm::PaintDecal* red = Decal(0);
  Frames(1);
  dm::Quat look = dm::Quat::LookRotation({-1, 0, 0});
  red->HandleHitPoint(true, 0, 1, 0, {1, 0.5f, 0}, look);  // a preview paints nothing
  EXPECT_EQ(albedo->stamps().size(), 0u);
  red->HandleHitPoint(false, 0, 1, 0, {1, 0.5f, 0}, look);
  ASSERT_EQ(albedo->stamps().size(), 1u);
  EXPECT_TRUE(normal->stamps().empty());
  EXPECT_TRUE(far->stamps().empty());
  // The texture went into the renderer's own copy of its material.
  dm::Material* own = albedo->GetComponent<dm::MeshRenderer>()->sharedMaterial(0);
  EXPECT_NE(own, material_);
  EXPECT_EQ(own->GetTexture("_MainTex").get(), albedo->texture());
  EXPECT_EQ(material_->GetTexture("_MainTex"), nullptr);
  Color centre = albedo->texture()->image.GetPixel(16, 16);
  EXPECT_GT(centre.r, 0.9f);
  EXPECT_GT(centre.a, 0.9f);
  EXPECT_EQ(albedo->texture()->image.GetPixel(80, 48), Color::Clear());
  // Half the pressure paints half as strongly.
  dm::PaintDecal* soft = Decal(1, {0.5f, 0.5f, 1, 1});
  soft->HandleHitPoint(false, 0, 0.5f, 0, {1, 0.5f, 0}, look);
  EXPECT_NEAR(normal->texture()->image.GetPixel(16, 16).a, 0.5f, 0.01f);
  // Pressure 10 is full strength, never more.
  soft->HandleHitPoint(false, 0, 10, 0, {1, 0.5f, 0}, look);
  EXPECT_NEAR(normal->texture()->image.GetPixel(16, 16).a, 1, 0.01f);
  // A point beyond the box and the decal's reach paints nothing.
  red->HandleHitPoint(false, 0, 1, 0, {1.5f, 0.5f, 0}, look);
  EXPECT_EQ(albedo->stamps().size(), 1u);
}

TEST_F(PaintTest, ClearTakesEveryStampAway) {
  dm::PaintableTexture* t = Paintable("Car");
  dm::PaintDecal* red = Decal();
  Frames(1);
  red->HandleHitPoint(false, 0, 1, 0, {0, 1, 0}, dm::Quat::LookRotation({0, -1, 0}));
  ASSERT_EQ(t->stamps().size(), 1u);
  t->Clear();
  EXPECT_TRUE(t->stamps().empty());
  EXPECT_EQ(t->clears(), 1);
  for (int y = 0; y < 64; y += 7)
    for (int x = 0; x < 96; x += 5) EXPECT_EQ(t->texture()->image.GetPixel(x, y), Color::Clear());
}

TEST_F(PaintTest, AnInactivePaintableTakesNoStamp) {
  dm::PaintableTexture* t = Paintable("Car");
  t->gameObject()->SetActive(false);
  Decal()->HandleHitPoint(false, 0, 1, 0, {0, 1, 0}, dm::Quat::LookRotation({0, -1, 0}));
  EXPECT_TRUE(t->stamps().empty());
  EXPECT_EQ(t->texture(), nullptr);
}

}  // namespace
}  // namespace dmtest
