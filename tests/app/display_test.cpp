// The program's picture options and an offscreen run that writes a shot of the race.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/options.h"
#include "platform/render.h"
#include "tests/state/state_fixture.h"

namespace {

// The program name goes in first because argv[0] is not an option, and before the pointers are
// taken, since a later insertion could move the strings. args is this call's own copy, so the
// characters stay put until the parser returns.
bool Parse(std::vector<std::string> args, AppOptions& opt, std::string& error) {
  args.insert(args.begin(), "dentmoor");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  return ParseAppOptions(static_cast<int>(argv.size()), argv.data(), opt, error);
}

TEST(DisplayOptions, TakeGoodValuesAndExplainBadOnes) {
  AppOptions ok;
  std::string error;
  ASSERT_TRUE(
      Parse({"--offscreen", "--shot", "a.png", "--shot-at", "2.5", "--size", "640x360"}, ok, error))
      << error;
  EXPECT_TRUE(ok.display.offscreen);
  EXPECT_EQ(ok.display.shot, "a.png");
  EXPECT_DOUBLE_EQ(ok.display.shotAt, 2.5);
  EXPECT_EQ(ok.display.width, 640);
  EXPECT_EQ(ok.display.height, 360);

  // Each case pairs a command line with a piece its error must contain. Form alone is not enough:
  // 8x8 is written like a size and 1e8 is a number, yet both are refused. Later cases include
  // options that clash with each other or lack a partner.
  struct Case {
    std::vector<std::string> args;
    std::string says;
  } bad[] = {
      {{"--size", "640"}, "--size needs WIDTHxHEIGHT"},
      {{"--size", "8x8"}, "--size needs WIDTHxHEIGHT"},
      {{"--size", "640x360x2"}, "--size needs WIDTHxHEIGHT"},
      {{"--shot-at", "-1", "--shot", "a.png"}, "--shot-at needs a number"},
      {{"--shot-at", "0x10", "--shot", "a.png"}, "--shot-at needs a number"},
      {{"--shot-at", "1e8", "--shot", "a.png"}, "--shot-at needs a number"},
      {{"--shot-at", "3"}, "give --shot"},
      {{"--headless", "--offscreen"}, "give one of them"},
      {{"--headless", "--shot", "a.png"}, "takes no --shot"},
      {{"--shot"}, "--shot needs a value"},
  };
  for (const Case& c : bad) {
    AppOptions opt;
    std::string why;
    EXPECT_FALSE(Parse(c.args, opt, why)) << c.args[0];
    EXPECT_NE(why.find(c.says), std::string::npos) << why;
  }
}

TEST(OffscreenRun, WritesTheRaceWithItsTrackCarsAndHud) {
  std::string probe;
  dm::RenderOptions ro;
  if (!dm::RenderServer::Create(ro, &probe)) GTEST_SKIP() << "no offscreen OpenGL here: " << probe;
  // The run below asks for 480x270, so a shot of that size shows that --size replaced the size set
  // here.
  dm::Screen::SetSize(1280, 720);
  const std::string dir = dmtest::TempDir("shot");
  dmtest::ResetGameState();
  dm::Settings::Clear();
  AppOptions opt;
  std::string error;
  ASSERT_TRUE(Parse({"--offscreen", "--mode", "race", "--autopilot", "--shot", dir + "/race.png",
                     "--shot-at", "6", "--size", "480x270", "--data-dir", dir + "/data",
                     "--content-dir", DENTMOOR_CONTENT_DIR},
                    opt, error))
      << error;
  int status = RunGame(opt);
  EXPECT_EQ(status, 0) << "the race ran on to its results after the shot";
  auto img = dm::Png::Read(dir + "/race.png");
  ASSERT_TRUE(img);
  ASSERT_EQ(img->width, 480);
  ASSERT_EQ(img->height, 270);
  // Sky above, asphalt below, the kerbs' red, the health bar's green at the bottom.
  int sky = 0, asphalt = 0, kerb = 0, health = 0, paint = 0;
  // Row 0 is the bottom of the picture, so sky is sought in rows 201 to 269 and the health bar in
  // rows 0 to 29.
  for (int y = 0; y < 270; ++y)
    for (int x = 0; x < 480; ++x) {
      dm::Color c = img->GetPixel(x, y);
      if (y > 200 && c.b > 0.7f && c.b > c.r + 0.15f) ++sky;
      // A dark grey with its channels close together: (0.25, 0.26, 0.28) counts, with gaps of 0.01
      // and 0.02 and red between 0.2 and 0.35.
      if (y < 130 && std::fabs(c.r - c.g) < 0.03f && std::fabs(c.g - c.b) < 0.05f && c.r > 0.2f &&
          c.r < 0.35f)
        ++asphalt;
      if (c.r > 0.5f && c.g < 0.2f && c.b < 0.2f) ++kerb;
      if (y < 30 && c.g > 0.9f && c.r < 0.2f && c.b < 0.2f) ++health;
      // The player's brown car in the middle, the bots' paint around it.
      if (y > 40 && y < 200 && c.r > c.g + 0.08f && c.g > c.b + 0.05f && c.g > 0.25f) ++paint;
    }
  // The floors leave room for changes in the view: sky needs more than 2000 of the 69 x 480 =
  // 33120 pixels searched, about 6%.
  EXPECT_GT(sky, 2000);
  EXPECT_GT(asphalt, 2000);
  EXPECT_GT(kerb, 200);
  EXPECT_GT(health, 100);
  EXPECT_GT(paint, 1000);
  // Game state, settings and screen size outlive the test within the process, so they are put back
  // for the tests after it.
  dmtest::ResetGameState();
  dm::Settings::Clear();
  dm::Screen::SetSize(1280, 720);
  std::filesystem::remove_all(dir);
}

}  // namespace
