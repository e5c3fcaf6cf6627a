// The tab switcher: one page and its highlight at a time.
#include "frontend/widgets/TabSwitcher.h"
#include "tests/frontend/widgets/widgets_screen.h"

using namespace dm;
namespace drv = dm::ui::driver;

namespace {

using TabSwitcherTest = dmtest::WidgetsScreen;

// Page 0 is open before any tap, so the test sees both the page and its highlight change in each
// direction: the old pair goes off and the new pair comes on.
TEST_F(TabSwitcherTest, TabsShowOnePageAndItsHighlight) {
  EXPECT_TRUE(drv::Visible("UI/Menu/Tabs/Page0"));
  EXPECT_TRUE(drv::Visible("UI/Menu/Tabs/TabOn0"));
  ASSERT_TRUE(drv::Tap("UI/Menu/Tabs/Tab1"));
  EXPECT_FALSE(drv::Visible("UI/Menu/Tabs/Page0"));
  EXPECT_FALSE(drv::Visible("UI/Menu/Tabs/TabOn0"));
  EXPECT_TRUE(drv::Visible("UI/Menu/Tabs/Page1"));
  EXPECT_TRUE(drv::Visible("UI/Menu/Tabs/TabOn1"));
  dmtest::LogCapture log;
  // An index of 5 changes nothing: page 1 stays shown and currentTab stays 1, so the index has to
  // be judged before the old page is hidden.
  drv::Get<TabSwitcher>("UI/Menu/Tabs")->SelectTab(5);
  EXPECT_TRUE(drv::Visible("UI/Menu/Tabs/Page1"));
  EXPECT_EQ(drv::Get<TabSwitcher>("UI/Menu/Tabs")->currentTab, 1);
}

}  // namespace
