// Materials' keywords and typed properties, their copies, and renderers' slots: what a shader
// would read, kept where a test sees it.
#include "platform/render.h"
#include "tests/support/engine_fixture.h"

namespace dmtest {
namespace {

using dm::Color;
using dm::Material;
using dm::MeshRenderer;

// Adds nothing to EngineTest; it gives these tests their own suite name.
class MaterialTest : public EngineTest {};

// AddProperty stands for what the shader declares, while the Set calls only store a value.
// HasProperty answers for the first, the getters for both.
TEST_F(MaterialTest, PropertiesReadBackByNameOrIdAndOnlyTheShadersCountAsHad) {
  auto* m = dm::CreateObject("Glass")->AddComponent<Material>();
  m->AddProperty("_CrackedGlass", 0);
  m->AddProperty("_Tint", Color{0.5f, 0.6f, 0.7f, 1});
  // The number behind a name is left open: it need only stay the same for one name and differ
  // between two.
  int id = Material::PropertyToID("_CrackedGlass");
  EXPECT_EQ(Material::PropertyToID("_CrackedGlass"), id);
  EXPECT_NE(Material::PropertyToID("_Tint"), id);
  EXPECT_EQ(Material::PropertyName(id), "_CrackedGlass");
  EXPECT_TRUE(m->HasProperty(id));
  EXPECT_FALSE(m->HasProperty("_BrokenGlass"));
  // Written by id and read back by name, so both ways have to reach the same stored value.
  m->SetInt(id, 1);
  EXPECT_EQ(m->GetInt("_CrackedGlass"), 1);
  EXPECT_EQ(m->GetColor("_Tint"), Color(0.5f, 0.6f, 0.7f, 1));
  // A property the shader lacks still holds what was set, but the shader does not have it.
  m->SetFloat("_Gloss", 0.25f);
  EXPECT_FLOAT_EQ(m->GetFloat("_Gloss"), 0.25f);
  EXPECT_FALSE(m->HasProperty("_Gloss"));
  // SetInt and SetFloat make two; the two AddProperty calls are not counted. SetTexture comes
  // later, so it plays no part in this number.
  EXPECT_EQ(m->propertyWrites(), 2);
  auto tex = std::make_shared<dm::Texture2D>();
  tex->name = "Skin_2";
  m->SetTexture("_BaseColor", tex);
  EXPECT_EQ(m->GetTexture("_BaseColor"), tex);
  EXPECT_EQ(m->GetTexture("_None"), nullptr);
}

TEST_F(MaterialTest, KeywordsSwitchOnceEach) {
  auto* m = dm::CreateObject("Lamp")->AddComponent<Material>();
  m->EnableKeyword("_HeadLight");
  m->EnableKeyword("_HeadLight");
  EXPECT_TRUE(m->IsKeywordEnabled("_HeadLight"));
  EXPECT_EQ(m->keywords().size(), 1u);
  // One disable undoes both enables: keywords are a set, not a count of requests.
  m->DisableKeyword("_HeadLight");
  EXPECT_FALSE(m->IsKeywordEnabled("_HeadLight"));
}

TEST_F(MaterialTest, ACopyIsIndependentAndLivesOnItsHolder) {
  dm::GameObject* shared = dm::CreateObject("Shared");
  auto* m = shared->AddComponent<Material>();
  m->color = {1, 0, 0, 1};
  m->shader = "Car/Light";
  m->AddProperty("_HeadLightBreak", 0);
  m->EnableKeyword("_HeadLight");
  dm::GameObject* car = dm::CreateObject("Car");
  Material* copy = m->Copy(car);
  EXPECT_EQ(copy->gameObject(), car);
  EXPECT_EQ(copy->shader, "Car/Light");
  EXPECT_EQ(copy->color, m->color);
  EXPECT_TRUE(copy->HasProperty("_HeadLightBreak"));
  EXPECT_TRUE(copy->IsKeywordEnabled("_HeadLight"));
  // The copy took the property over with its value, so only a write on one side can show that the
  // storage is separate. The original still reads the 0 given to AddProperty.
  copy->SetInt("_HeadLightBreak", 1);
  EXPECT_EQ(m->GetInt("_HeadLightBreak"), 0);
  // The copy goes with its holder.
  dm::Ref<Material> ref = copy;
  dm::Destroy(car);
  // The reference is looked at only after a frame has run, so destruction need not take effect
  // inside Destroy.
  Frames(1);
  EXPECT_FALSE(ref);
}

TEST_F(MaterialTest, ARenderersOwnMaterialIsCopiedOnceAndTakesItsSlot) {
  dm::GameObject* holder = dm::CreateObject("Materials");
  auto* body = holder->AddComponent<Material>();
  auto* glass = holder->AddComponent<Material>();
  dm::GameObject* a = dm::CreateObject("DoorA");
  dm::GameObject* b = dm::CreateObject("DoorB");
  auto* ra = a->AddComponent<MeshRenderer>();
  auto* rb = b->AddComponent<MeshRenderer>();
  ra->SetSharedMaterials({body, glass});
  rb->SetSharedMaterials({body, glass});
  EXPECT_EQ(ra->sharedMaterial(1), glass);
  EXPECT_EQ(ra->sharedMaterial(2), nullptr);
  // The first call replaces slot 1 with a copy for this renderer alone; the second call below has
  // to return that same copy. DoorB shares the original and must not notice.
  Material* own = ra->material(1);
  ASSERT_NE(own, nullptr);
  EXPECT_NE(own, glass);
  EXPECT_EQ(ra->material(1), own);
  EXPECT_EQ(ra->sharedMaterial(1), own);
  EXPECT_EQ(rb->sharedMaterial(1), glass);
  // Two writes fit SetSharedMaterials and the one copy put in slot 1. Asking for the material
  // again adds none.
  EXPECT_EQ(ra->materialWrites(), 2);
  // What the renderer draws an object in: its first slot, before any Material above it.
  EXPECT_EQ(Material::Of(a), body);
  // The handle has no renderer or Material of its own, so the answer comes from its parent's first
  // slot.
  dm::GameObject* child = dm::CreateObject("Handle", &a->transform());
  EXPECT_EQ(Material::Of(child), body);
}

}  // namespace
}  // namespace dmtest
