// The content the game registers comes from the content root's files: a changed map file or car
// sheet changes the race without a rebuild, and a broken one is told in one line and left out.
#include "content/content.h"

#include <cmath>
#include <regex>

#include "app/options.h"
#include "content/map_builder.h"
#include "tests/content/content_copy.h"
#include "tests/state/state_fixture.h"

using nlohmann::json;

namespace {

// A whole headless race on autopilot, as `dentmoor --headless --mode race --autopilot` runs it,
// on the given content; what it printed.
std::string HeadlessRace(const std::string& contentDir) {
  dmtest::ResetGameState();
  dm::Settings::Clear();
  const std::string data = dmtest::TempDir("data");
  AppOptions opt;
  opt.headless = true;
  opt.dataDir = data;
  opt.contentDir = contentDir;
  opt.session.mode = "race";
  opt.session.autopilot = true;
  testing::internal::CaptureStdout();
  int rc = RunGame(opt);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(rc, 0) << out;
  dmtest::ResetGameState();
  dm::Settings::Clear();
  std::filesystem::remove_all(data);
  return out;
}

std::string FinishLine(const std::string& printed) {
  std::smatch m;
  return std::regex_search(printed, m, std::regex("finish: [^\n]*")) ? m.str() : "";
}

TEST(ContentTest, AChangedCarSheetChangesTheRaceWithoutARebuild) {
  dmtest::ContentCopy content;
  std::string before = FinishLine(HeadlessRace(content.dir()));
  ASSERT_NE(before, "");
  // The autopilot drives the player's first car, Scrap: make it much heavier.
  content.Patch("ReadyCars/Scrap", [](json& j) { j["body"]["mass"] = 2600; });
  std::string heavier = FinishLine(HeadlessRace(content.dir()));
  ASSERT_NE(heavier, "");
  EXPECT_NE(heavier, before);
  // Back to the shipped sheet, back to the shipped race.
  content.Patch("ReadyCars/Scrap", [](json& j) { j["body"]["mass"] = 1350; });
  EXPECT_EQ(FinishLine(HeadlessRace(content.dir())), before);
}

class ContentRegistration : public dmtest::StateTest {
 protected:
  dmtest::ContentCopy content;
};

dm::Vec3 GatePosition(dm::GameObject* settings, int gate) {
  dm::Transform* t = settings->transform().Find("CheckPoints/Gate" + std::to_string(gate));
  return t ? t->position() : dm::Vec3(NAN, NAN, NAN);
}

TEST_F(ContentRegistration, AMovedGateStandsWhereTheMapFileNowSays) {
  dm::Vec3 before;
  {
    dm::BuildBatch batch;
    before = GatePosition(content::BuildMapSettings(content::ReadMapFile("Race_Circuit")), 4);
  }
  // Gate 4 is on the back straight: 30 m further on is 30 m further away.
  content.Patch("Maps/Race_Circuit", [](json& j) {
    j["race"]["gates"][4]["along"] = j["race"]["gates"][4]["along"].get<float>() + 30;
  });
  RegisterContent(engine());
  // The template the race manager instantiates for the circuit's races.
  dm::TemplateRef t = engine().LoadTemplate("MapSettings/Race_Circuit_Night");
  ASSERT_TRUE(t);
  dm::Vec3 now = GatePosition(engine().Instantiate(*t), 4);
  EXPECT_NEAR(dm::Vec3::Distance(before, now), 30, 0.01f);
  EXPECT_NEAR(now.y, before.y, 1e-4f);
}

TEST_F(ContentRegistration, ABrokenMapOrCarIsToldInOneLineAndLeftOutAlone) {
  content.Patch("Maps/Race_Sprint", [](json& j) { j["race"]["gates"][3]["up"] = "high"; });
  content.Patch("ReadyCars/Vexa", [](json& j) { j["suspension"]["spring"] = -1; });
  dmtest::LogCapture log;
  RegisterContent(engine());
  auto linesWith = [&](const std::string& needle) {
    int n = 0;
    for (const std::string& l : log.lines()) n += l.find(needle) != std::string::npos;
    return n;
  };
  EXPECT_EQ(linesWith("'" + content.File("Maps/Race_Sprint") + "', field 'race.gates[3].up'"), 1);
  EXPECT_EQ(linesWith("'" + content.File("ReadyCars/Vexa") + "', field 'suspension.spring'"), 1);
  EXPECT_FALSE(engine().HasScene("Race_Sprint"));
  EXPECT_FALSE(engine().HasTemplate("MapSettings/Race_Sprint"));
  EXPECT_FALSE(engine().HasTemplate("ReadyCars/Vexa"));
  // The catalogues still name them: told as well, once each.
  EXPECT_EQ(linesWith("names scene 'Race_Sprint'"), 1);
  EXPECT_EQ(linesWith("names template 'ReadyCars/Vexa'"), 1);
  // The rest stands.
  EXPECT_TRUE(engine().HasScene("Race_Circuit"));
  EXPECT_TRUE(engine().HasTemplate("MapSettings/Race_Circuit"));
  EXPECT_TRUE(engine().HasTemplate("ReadyCars/Bolt"));
}

}  // namespace
