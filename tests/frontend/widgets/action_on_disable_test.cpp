// A panel's action when it goes, and the close at a tween's end.
#include "frontend/widgets/ActionOnDisable.h"
#include "tests/frontend/widgets/widgets_screen.h"

using namespace dm;

namespace {

using ActionOnDisableTest = dmtest::WidgetsScreen;

TEST_F(ActionOnDisableTest, TheActionRunsWhenTheObjectGoesAndATweensEndClosesIt) {
  GameObject* go = CreateObject("Helper");
  auto* a = go->AddComponent<ActionOnDisable>();
  go->SetActive(false);  // no action yet: nothing to run
  int ran = 0;
  go->SetActive(true);
  a->Action().Add([&] { ++ran; });
  go->SetActive(false);
  EXPECT_EQ(ran, 1);

  go->SetActive(true);
  go->AddComponent<OnFinishTween>()->Close();
  EXPECT_FALSE(go->activeSelf());
}

}  // namespace
