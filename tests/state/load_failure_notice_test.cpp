// A stored record that cannot be read is told once the menu stands.
#include "platform/localization.h"
#include "platform/save.h"
#include "platform/ui.h"
#include "state/LoadFailureNotice.h"
#include "tests/state/startup_fixture.h"

namespace dmtest {
namespace {

TEST_F(StartupTest, UnreadableRecordIsToldWhenTheMenuStands) {
  dm::Prefs::WriteBlob("SavedValues", "DMS1 this is not a sealed record at all, not even close");
  StartGame();
  Frames(2);
  ASSERT_EQ(engine().ActiveScene(), "Menu");
  // The menu's failure popup tells it.
  EXPECT_TRUE(dm::ui::driver::Visible("UI/Popups/UnSuccess"));
  EXPECT_EQ(dm::ui::driver::Text("UI/Popups/UnSuccess/Text"), dm::Texts::Get("save_unreadable"));
  EXPECT_TRUE(engine().FindObjectOfType<LoadFailureNotice>()->told);
  EXPECT_FALSE(GameData::LastKeptAsideKey().empty());
  EXPECT_EQ(GameData::SessionCount(), 1);
  EXPECT_EQ(GameData::Money(), 0);
}

}  // namespace
}  // namespace dmtest
