// The program's run: a headless start that never reaches the menu ends with a failure status.
#include <filesystem>

#include "app/options.h"
#include "tests/state/state_fixture.h"

namespace {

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
  std::filesystem::remove(broken + "/Infos/ScenesData.json");

  EXPECT_EQ(RunHeadless(content, dmtest::TempDir("data")), 0);
  EXPECT_NE(RunHeadless(broken, dmtest::TempDir("data")), 0);

  dm::Resources::SetContentRoot(content);
  dmtest::ResetGameState();
  dm::Settings::Clear();
}

}  // namespace
