// The service kits with input they did not make themselves.
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/analytics.h"
#include "tests/support/engine_fixture.h"

namespace {

struct KitsReviewTest : dmtest::EngineTest {
  void SetUp() override {
    EngineTest::SetUp();
    dm::Analytics::Reset();
  }
  void TearDown() override {
    dm::Analytics::Reset();
    EngineTest::TearDown();
  }
  std::vector<nlohmann::json> EventLines() {
    std::vector<nlohmann::json> out;
    std::ifstream in(dm::Analytics::EventsFilePath());
    for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
    return out;
  }
};

// A player's name off the network or a clipped text may carry bytes that are not UTF-8; the
// events file still gets every event, and the ones after it too.
TEST_F(KitsReviewTest, AnalyticsWritesEventsWhoseTextsAreNotUtf8) {
  dm::Analytics::ReportEvent("Name\xff", "");
  dm::Analytics::ReportEvent("Nick", "caf\xc3");  // not JSON: kept as a text
  dm::Analytics::ReportEvent("After", "{\"3\": \"\"}");
  ASSERT_NO_THROW(dm::Analytics::Flush());
  auto lines = EventLines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0]["event"].get<std::string>().rfind("Name", 0), 0u);
  EXPECT_TRUE(lines[1]["payload"].is_string());
  EXPECT_EQ(lines[2]["event"], "After");
  EXPECT_EQ(lines[2]["payload"], nlohmann::json({{"3", ""}}));
  EXPECT_EQ(lines[2]["n"], 3);
}

// A full disk loses no event: the flush says so and keeps them for the next one.
TEST_F(KitsReviewTest, AnalyticsEventsThatCouldNotBeWrittenStayForTheNextFlush) {
  dm::Analytics::ReportEvent("LevelUp", "{\"3\": \"\"}");
  dm::Settings::Set("analytics.file", "/dev/full");
  {
    dmtest::LogCapture log;
    dm::Analytics::Flush();
    EXPECT_EQ(log.lines().size(), 1u);
  }
  dm::Settings::Set("analytics.file", dataDir_ + "/events.jsonl");
  dm::Analytics::Flush();
  auto lines = EventLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["event"], "LevelUp");
  EXPECT_EQ(lines[0]["n"], 1);
}

}  // namespace
