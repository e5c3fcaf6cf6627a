// The program's run: a headless start that never reaches the menu ends with a failure status.
#include <filesystem>

#include "app/options.h"
#include "tests/state/state_fixture.h"

namespace {

// Starts from cleared game state and settings, so the second run cannot succeed on what the first
// one left behind.
int RunHeadless(const std::string& contentDir, const std::string& dataDir) {
  dmtest::ResetGameState();
  dm::Settings::Clear();
  AppOptions opt;
  opt.headless = true;
  opt.dataDir = dataDir;
  opt.contentDir = contentDir;
  opt.settings = {"app.headless_seconds=30"};
  return RunGame(opt);
}

TEST(RunTest, AHeadlessStartEndsWellOnlyWhenTheMenuCameUp) {
  const std::string content = dm::Resources::ContentRoot();
  const std::string broken = dmtest::TempDir("content");
  std::filesystem::copy(content, broken, std::filesystem::copy_options::recursive);
  // The file is removed from a copy, so the real content stays whole and this file is the only
  // difference between the two runs.
  std::filesystem::remove(broken + "/Infos/ScenesData.json");

  const std::string data = dmtest::TempDir("data");
  EXPECT_EQ(RunHeadless(content, data + "/good"), 0);
  EXPECT_NE(RunHeadless(broken, data + "/broken"), 0);

  // Later tests need the real content, so the root is set back before the broken copy is deleted.
  dm::Resources::SetContentRoot(content);
  dmtest::ResetGameState();
  dm::Settings::Clear();
  std::filesystem::remove_all(data);
  std::filesystem::remove_all(broken);
}

}  // namespace
