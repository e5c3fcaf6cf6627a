// A panel's entrance and exit: its slide eases along the gameplay settings' panel curve, both
// ways, and the curve is the one the content authors.
#include <filesystem>
#include <fstream>

#include "frontend/widgets/TweenOnEnable.h"
#include "tests/frontend/widgets/widgets_screen.h"

using namespace dm;
namespace drv = dm::ui::driver;

namespace {

class TweenOnEnableTest : public dmtest::WidgetsScreen {
 protected:
  TweenOnEnable& panel() { return *drv::Get<TweenOnEnable>("UI/Menu"); }
  ui::TweenPosition& slide() { return *panel().tweenPositions.at(0); }
  float y() { return drv::Find("UI/Menu")->transform().localPosition().y; }

  // Replaces the panel curve in the content's gameplay settings and forgets the loaded ones.
  void AuthorCurve(const nlohmann::json& keys) {
    std::string path = contentDir_ + "/Infos/GameSettings.json";
    nlohmann::json j = nlohmann::json::parse(std::ifstream(path));
    j["animationCurveForTPs"] = keys;
    std::ofstream(path) << j.dump();
    GameData::ResetInstance();
  }
};

TEST_F(TweenOnEnableTest, TheSlideTakesTheAuthoredCurveAndOvershootsBeforeSettling) {
  // The content's curve: (0, 0), (0.7, 1.08), (1, 1).
  EXPECT_EQ(TweenOnEnable::PanelCurve(), ui::Curve({{0.0f, 0.0f}, {0.7f, 1.08f}, {1.0f, 1.0f}}));
  GameObject* menu = drv::Find("UI/Menu");
  menu->SetActive(false);
  menu->SetActive(true);  // the entrance plays again
  EXPECT_EQ(slide().animationCurve, TweenOnEnable::PanelCurve());
  // From -100 to 0 over 0.25 s: 70% of the way along the curve is 8 past the end.
  slide().Sample(0.7f, false);
  EXPECT_NEAR(y(), 8, 1e-3);
  slide().ResetToBeginning();
  float highest = -1000;
  for (int i = 0; i < 20; ++i) {
    Frames(1);
    highest = std::max(highest, y());
  }
  EXPECT_GT(highest, 4) << "the slide overshoots its place";
  EXPECT_NEAR(y(), 0, 1e-3);
}

TEST_F(TweenOnEnableTest, EntranceAndExitFollowTheCurveTheContentGives) {
  AuthorCurve(nlohmann::json::parse(
      R"([{"time": 0, "value": 0}, {"time": 0.5, "value": 0.2}, {"time": 1, "value": 1}])"));
  const ui::Curve want({{0.0f, 0.0f}, {0.5f, 0.2f}, {1.0f, 1.0f}});
  ASSERT_EQ(TweenOnEnable::PanelCurve(), want);
  slide().animationCurve = ui::Curve::Linear();
  panel().PlayReverse();
  EXPECT_EQ(slide().animationCurve, want);
  slide().animationCurve = ui::Curve::Linear();
  panel().PlayForward();
  EXPECT_EQ(slide().animationCurve, want);
  slide().Sample(0.5f, false);
  EXPECT_NEAR(y(), -80, 1e-3);

  // Settings without a curve keep the slide straight.
  AuthorCurve(nlohmann::json::array());
  EXPECT_EQ(TweenOnEnable::PanelCurve(), ui::Curve::Linear());
}

}  // namespace
