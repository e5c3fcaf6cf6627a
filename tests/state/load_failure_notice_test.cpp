// A stored record that cannot be read is told once the menu stands.
#include "platform/save.h"
#include "state/GameHooks.h"
#include "state/LoadFailureNotice.h"
#include "tests/state/startup_fixture.h"

namespace dmtest {
namespace {

TEST_F(StartupTest, UnreadableRecordIsToldWhenTheMenuStands) {
  dm::Prefs::WriteBlob("SavedValues", "DMS1 this is not a sealed record at all, not even close");
  std::vector<std::string> popups;
  GameHooks::openFailurePopup = [&](const std::string& key) {
    popups.push_back(key);
    return true;
  };
  StartGame();
  Frames(2);
  ASSERT_EQ(engine().ActiveScene(), "Menu");
  EXPECT_EQ(popups, std::vector<std::string>{"save_unreadable"});
  EXPECT_TRUE(engine().FindObjectOfType<LoadFailureNotice>()->told);
  EXPECT_FALSE(GameData::LastKeptAsideKey().empty());
  EXPECT_EQ(GameData::SessionCount(), 1);
  EXPECT_EQ(GameData::Money(), 0);
}

}  // namespace
}  // namespace dmtest
