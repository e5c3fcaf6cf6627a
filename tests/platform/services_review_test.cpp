// Content readers and the preference store with input at the edges of what they can hold.
#include <sqlite3.h>

#include <nlohmann/json.hpp>

#include "tests/support/engine_fixture.h"

using namespace dm;

namespace {

// A number the game's types can't hold is an error naming the field, never a different number.
TEST(DataReaderReviewTest, NumbersOutsideTheGamesTypesAreErrorsNamingTheField) {
  struct Case {
    const char* json;
    std::function<void(const DataReader&)> read;
    const char* field;
  };
  const Case cases[] = {
      {R"({"laps": 18446744073709551615})", [](const DataReader& r) { r.Int("laps"); }, "laps"},
      {R"({"laps": 4294967297})", [](const DataReader& r) { r.Int("laps"); }, "laps"},
      {R"({"prices": [1, 4294967297]})", [](const DataReader& r) { r.IntArray("prices"); },
       "prices[1]"},
      {R"({"prices": [18446744073709551615]})", [](const DataReader& r) { r.IntArray("prices"); },
       "prices[0]"},
      {R"({"open": 4294967297})", [](const DataReader& r) { r.Bool("open"); }, "open"},
      {R"({"time": 1e39})", [](const DataReader& r) { r.Float("time"); }, "time"},
      {R"({"times": [1, 1e39]})", [](const DataReader& r) { r.FloatArray("times"); }, "times[1]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    nlohmann::json j = nlohmann::json::parse(c.json);
    DataReader r(j, "Infos/Edge");
    try {
      c.read(r);
      ADD_FAILURE() << "no error";
    } catch (const ContentError& e) {
      std::string what = e.what();
      EXPECT_NE(what.find("Infos/Edge"), std::string::npos) << what;
      EXPECT_NE(what.find(std::string("'") + c.field + "'"), std::string::npos) << what;
    }
  }
  // What fits still reads.
  nlohmann::json ok = nlohmann::json::parse(
      R"({"laps": 2147483647, "low": -2147483648, "prices": [0, -5, 2147483647],
          "time": 3.4e38, "times": [0.5, -3.4e38]})");
  DataReader r(ok, "Infos/Edge");
  EXPECT_EQ(r.Int("laps"), 2147483647);
  EXPECT_EQ(r.Int("low"), -2147483647 - 1);
  EXPECT_EQ(r.IntArray("prices"), (std::vector<int>{0, -5, 2147483647}));
  EXPECT_FLOAT_EQ(r.Float("time"), 3.4e38f);
  EXPECT_EQ(r.FloatArray("times").size(), 2u);
}

// A date that does not exist is malformed text, not the day it would roll over to.
TEST(WallClockReviewTest, ADateThatDoesNotExistDoesNotParse) {
  for (const char* text : {"2026-02-29 10:00:00", "2026-02-31 10:00:00", "2026-04-31 00:00:00",
                           "2026-06-31 23:59:59"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(WallClock::Parse(text));
  }
  for (const char* text : {"2028-02-29 10:00:00", "2026-12-31 23:59:59", "1970-01-01 00:00:00"}) {
    SCOPED_TRACE(text);
    auto t = WallClock::Parse(text);
    ASSERT_TRUE(t);
    EXPECT_EQ(WallClock::Format(*t), text);
  }
}

using PrefsReviewTest = dmtest::EngineTest;

// The preference file is the player's: a row another tool left without a key must not stop the
// game from starting, and every other preference still reads.
TEST_F(PrefsReviewTest, ARowWithoutAKeyIsSkippedWhenTheStoreOpens) {
  ASSERT_TRUE(Prefs::Open());
  Prefs::SetInt("Units", 1);
  Prefs::SetString("UserID", "64636261");
  std::string db = Prefs::DatabasePath();
  Prefs::Close();
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(db.c_str(), &raw), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(raw, "INSERT INTO prefs(key, type, ival) VALUES(NULL, 0, 7);", nullptr,
                         nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(raw);
  ASSERT_TRUE(Prefs::Open());
  EXPECT_EQ(Prefs::GetInt("Units"), 1);
  EXPECT_EQ(Prefs::GetString("UserID"), "64636261");
}

// Another tool broke the preference table: every change that doesn't reach the file says so.
TEST_F(PrefsReviewTest, AChangeTheFileRefusedIsAnAlert) {
  ASSERT_TRUE(Prefs::Open());
  Prefs::SetInt("Units", 1);
  std::string db = Prefs::DatabasePath();
  Prefs::Close();
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(db.c_str(), &raw), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(raw,
                         "CREATE TABLE old AS SELECT * FROM prefs; DROP TABLE prefs; "
                         "CREATE VIEW prefs AS SELECT * FROM old;",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(raw);
  ASSERT_TRUE(Prefs::Open());
  EXPECT_EQ(Prefs::GetInt("Units"), 1);
  struct Case {
    const char* what;
    std::function<void()> change;
  };
  const Case cases[] = {
      {"set", [] { Prefs::SetInt("Units", 2); }},
      {"delete", [] { Prefs::DeleteKey("Units"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dmtest::LogCapture log;
    c.change();
    EXPECT_EQ(log.CountAlerts(), 1u);
  }
}

}  // namespace
