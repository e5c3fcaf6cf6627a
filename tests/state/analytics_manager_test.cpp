// Analytics: the payload rule, the events file, text that is not UTF-8 and the key kept out of
// every file and log.
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/analytics.h"
#include "state/AnalyticsManager.h"
#include "tests/state/state_fixture.h"

namespace {

// Checks what analytics calls leave behind, both in the in-memory list of reported events and in
// the events file, where each line is one JSON object. The fixture loads the game data before each
// test, after the base setup.
struct AnalyticsManagerTest : dmtest::StateTest {
  void SetUp() override {
    StateTest::SetUp();
    GameData::Load();
  }
};

TEST_F(AnalyticsManagerTest, PayloadsAndTheEventsFile) {
  AnalyticsManager::LevelUp(3);
  AnalyticsManager::GameModeFinished("Single_Race", "win");
  AnalyticsManager::ButtonClick("Garage", 42);
  AnalyticsManager::SendEvent("Bare");
  AnalyticsManager::SendEvent("Quote", "say \"hi\"");
  auto& all = dm::Analytics::ReportedEvents();
  ASSERT_EQ(all.size(), 5u);
  // A lone parameter becomes a key with an empty value, while two parameters become key and value.
  // With none, the payload is an empty string and not "{}".
  EXPECT_EQ(all[0].json, R"({"3":""})");
  EXPECT_EQ(all[1].json, R"({"Single_Race":"win"})");
  EXPECT_EQ(all[2].json, R"({"Garage":"42"})");
  EXPECT_EQ(all[3].json, "");
  EXPECT_EQ(all[4].json, R"({"say \"hi\"":""})");
  // Nothing is closed or shut down first, so lines still held in a buffer would be missing here.
  std::ifstream in(dm::Analytics::EventsFilePath());
  std::string line;
  std::vector<nlohmann::json> lines;
  while (std::getline(in, line)) lines.push_back(nlohmann::json::parse(line));
  ASSERT_EQ(lines.size(), 5u) << "each event is flushed at once";
  EXPECT_EQ(lines[0]["event"], "LevelUp");
  EXPECT_EQ(lines[0]["payload"], nlohmann::json({{"3", ""}}));
}

TEST_F(AnalyticsManagerTest, APayloadThatIsNotUtf8IsSentWithAReplacementCharacter) {
  // A player's name or a room name from outside may carry any bytes.
  AnalyticsManager::SendEvent("ButtonClick", std::string("Room\xff"), "1");
  auto& all = dm::Analytics::ReportedEvents();
  ASSERT_EQ(all.size(), 1u);
  // The byte ff can never occur in UTF-8. It is replaced by ef bf bd, the encoding of U+FFFD, and
  // the text before it is kept.
  EXPECT_EQ(all[0].json, "{\"Room\xef\xbf\xbd\":\"1\"}");
}

TEST_F(AnalyticsManagerTest, AnalyticsKeyIsConfiguredButNeverWritten) {
  dm::Settings::Set("analytics.key", "k3y-do-not-leak");
  // Capture and logging are on before activation, so anything logged while the key is handled is
  // seen.
  dmtest::LogCapture log;
  dm::Log::SetEnabled(true);
  AnalyticsActivator::Activate();
  EXPECT_TRUE(dm::Analytics::IsActivated());
  EXPECT_FALSE(dm::Analytics::FirstActivationCountsAsUpdate()) << "first launch is an install";
  AnalyticsManager::SessionsCount(1);
  std::ifstream in(dm::Analytics::EventsFilePath());
  std::string all((std::istreambuf_iterator<char>(in)), {});
  // Searching for the first three characters also catches a shortened key.
  EXPECT_EQ(all.find("k3y"), std::string::npos);
  EXPECT_FALSE(log.Contains("k3y"));
  // After this call the same activation counts as an update, where the first one counted as an
  // install.
  GameData::Init();
  AnalyticsActivator::Activate();
  EXPECT_TRUE(dm::Analytics::FirstActivationCountsAsUpdate());
}

}  // namespace
