// The HUD's marks: each authored indicator template draws an icon over its point under the match
// HUD, waits at the screen's edge with a pointer towards a point out of view, takes the mark's
// colour, hides with the mark and goes with it.
#include <cmath>

#include "content/hud/IndicatorLook.h"
#include "content/hud_content.h"
#include "platform/camera.h"
#include "tests/support/engine_fixture.h"

namespace {

using dm::GameObject;
using dm::Vec2;
using dm::Vec3;

class IndicatorLookTest : public dmtest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    dm::Screen::SetSize(1280, 720);
    RegisterHudContent(engine());
    // The camera at the origin looking along +z, and a match HUD.
    GameObject* cam = dm::CreateObject("Main");
    cam->tag = "MainCamera";
    cam->AddComponent<dm::Camera>()->fieldOfView = 90;
    ui_ = dm::CreateObject("MatchUI");
    root_ = ui_->AddComponent<dm::ui::Root>();
    hud_ = dm::CreateObject("HUD", &ui_->transform());
  }
  // The drawn mark's place in screen pixels.
  Vec2 Drawn(GameObject* mark) const {
    return root_->VirtualToScreen(mark->GetComponent<dm::ui::Sprite>()->center());
  }
  GameObject* ui_ = nullptr;
  GameObject* hud_ = nullptr;
  dm::ui::Root* root_ = nullptr;
};

TEST_F(IndicatorLookTest, EachMarkIsDrawnOverItsPointOrAtTheEdgeTowardsIt) {
  for (const char* path : {"UI/RaceIndicator", "UI/FreemodeIndicator", "UI/DerbyIndicator"}) {
    SCOPED_TRACE(path);
    dm::TemplateRef t = engine().LoadTemplate(path);
    ASSERT_TRUE(t);
    GameObject* point = dm::CreateObject("Point");
    point->transform().SetPosition({2, -3, 10});
    GameObject* go = engine().Instantiate(*t, &point->transform());
    auto* ind = go->GetComponent<dm::ui::Indicator>();
    auto* look = go->GetComponent<IndicatorLook>();
    ASSERT_TRUE(ind && look);
    EXPECT_TRUE(ind->showOnScreen && ind->showOffScreen);
    Frames(1);
    GameObject* mark = look->mark();
    ASSERT_TRUE(mark);
    EXPECT_EQ(mark->transform().parent(), &hud_->transform()) << "hides with the HUD";
    ASSERT_TRUE(mark->activeInHierarchy());
    EXPECT_TRUE(ind->onScreen());
    EXPECT_NEAR(Drawn(mark).x, ind->screenPoint().x, 0.5f);
    EXPECT_NEAR(Drawn(mark).y, ind->screenPoint().y, 0.5f);
    GameObject* pointer = mark->transform().Find("Pointer")->gameObject();
    EXPECT_FALSE(pointer->activeSelf()) << "no pointer while the point is in view";

    // Behind and to the left: at the left edge, the pointer on the icon's left, in the colour.
    point->transform().SetPosition(Vec3{-5, 0, -10} - ind->worldOffset);
    ind->color = dm::Color{0, 1, 0, 1};
    Frames(1);
    EXPECT_FALSE(ind->onScreen());
    EXPECT_NEAR(Drawn(mark).x, ind->edgeMargin, 0.5f);
    EXPECT_NEAR(Drawn(mark).y, 360, 0.5f);
    ASSERT_TRUE(pointer->activeSelf());
    EXPECT_LT(pointer->transform().localPosition().x, 0);
    EXPECT_NEAR(pointer->transform().localPosition().y, 0, 1e-3f);
    EXPECT_EQ(mark->GetComponent<dm::ui::Sprite>()->color, ind->color);
    EXPECT_EQ(pointer->GetComponent<dm::ui::Sprite>()->color, ind->color);

    // Taken away (a wrecked car's mark), it is not drawn; back, it is; gone, so is the drawing.
    go->SetActive(false);
    Frames(1);
    EXPECT_FALSE(mark->activeSelf());
    go->SetActive(true);
    Frames(1);
    EXPECT_TRUE(mark->activeSelf());
    dm::Ref<GameObject> drawn = mark;
    dm::Destroy(point);
    Frames(1);
    EXPECT_FALSE(drawn);
  }
}

TEST_F(IndicatorLookTest, TheDerbyMarkFloatsOverTheCarsRoof) {
  GameObject* car = dm::CreateObject("Car");
  car->transform().SetPosition({0, 0, 20});
  GameObject* go =
      engine().Instantiate(*engine().LoadTemplate("UI/DerbyIndicator"), &car->transform());
  Frames(1);
  auto* ind = go->GetComponent<dm::ui::Indicator>();
  // 3 m up at 20 m with a 90-degree view: 360 + 360 × 3 / 20 pixels.
  EXPECT_NEAR(ind->screenPoint().y, 360 + 360 * 3 / 20.0f, 0.5f);
  // Turned over, it still floats above the car.
  car->transform().SetEulerAngles({0, 0, 180});
  Frames(1);
  EXPECT_NEAR(ind->screenPoint().y, 360 + 360 * 3 / 20.0f, 0.5f);
}

}  // namespace
