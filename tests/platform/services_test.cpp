// The engine's services beside the frame loop: preferences, settings, device facts, the
// application's folder and links, the wall clock, the log, and what a new engine keeps of them.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>

#include "platform/engine.h"
#include "tests/support/engine_fixture.h"

using namespace dm;
namespace fs = std::filesystem;

namespace {
using Services = dmtest::EngineTest;
}  // namespace

// Alice's store is closed and reopened around bob's turn, so what is read back for alice came
// through her file and not from values left in memory.
TEST_F(Services, PreferencesPersistPerProfileAndKeepTheirTypes) {
  Application::Configure(dataDir_, "alice");
  ASSERT_TRUE(Prefs::Open());
  Prefs::SetInt("Units", 1);
  Prefs::SetFloat("VolumeFx", 0.25f);
  Prefs::SetString("UserID", "64636261");
  Prefs::SetString("Gone", "x");
  Prefs::DeleteKey("Gone");
  Prefs::Save();
  Prefs::Close();

  // The store is closed before the profile changes and opened after it, because Open is what turns
  // the configured folder and profile into a file.
  Application::Configure(dataDir_, "bob");
  ASSERT_TRUE(Prefs::Open());
  EXPECT_FALSE(Prefs::HasKey("Units"));  // another profile, another file
  Prefs::Close();

  Application::Configure(dataDir_, "alice");
  ASSERT_TRUE(Prefs::Open());
  EXPECT_TRUE(fs::exists(Prefs::DatabasePath()));
  // The fallbacks passed here (0 and 0.5) differ from the stored 1 and 0.25, so a lost value can't
  // pass as a stored one.
  EXPECT_EQ(Prefs::GetInt("Units", 0), 1);
  EXPECT_FLOAT_EQ(Prefs::GetFloat("VolumeFx", 0.5f), 0.25f);
  EXPECT_EQ(Prefs::GetString("UserID"), "64636261");
  EXPECT_FALSE(Prefs::HasKey("Gone"));
  // A key read as another type gives the default.
  EXPECT_EQ(Prefs::GetInt("VolumeFx", 7), 7);
  EXPECT_EQ(Prefs::GetString("Units", "d"), "d");
  // Checked twice: Units is gone at once from the open store, and UserID is still gone after a
  // reopen, so the rows left the file too.
  Prefs::DeleteAll();
  EXPECT_FALSE(Prefs::HasKey("Units"));
  Prefs::Close();
  ASSERT_TRUE(Prefs::Open());
  EXPECT_FALSE(Prefs::HasKey("UserID"));
}

TEST_F(Services, KeysAndValuesAreDataNotSql) {
  ASSERT_TRUE(Prefs::Open());
  // If this text were pasted into a statement, its quote would end the literal and the rest would
  // run as SQL. It serves as both key and value, and the reopen proves that both reached the file
  // unchanged.
  const std::string evil = "x'); DROP TABLE prefs; --";
  Prefs::SetString(evil, evil);
  Prefs::Close();
  ASSERT_TRUE(Prefs::Open());
  EXPECT_EQ(Prefs::GetString(evil), evil);
}

TEST_F(Services, UnwritableDataFolderFallsBackToMemoryWithOneLine) {
  // A regular file stands where the data folder should be, so no profile folder can be made under
  // it, whatever rights the test runs with.
  fs::path blocker = fs::path(dataDir_) / "file";
  std::ofstream(blocker) << "not a folder";
  Application::Configure(blocker.string(), "default");
  dmtest::LogCapture log;
  EXPECT_FALSE(Prefs::Open());
  EXPECT_FALSE(Prefs::IsPersistent());
  EXPECT_TRUE(log.Contains(blocker.string()));
  Prefs::SetInt("k", 3);  // still works for this run
  EXPECT_EQ(Prefs::GetInt("k"), 3);
  EXPECT_TRUE(Prefs::WriteBlob("b", "bytes"));
  EXPECT_EQ(Prefs::ReadBlob("b").value_or(""), "bytes");
}

TEST_F(Services, BadProfileNamesCannotLeaveTheDataFolder) {
  dmtest::LogCapture log;
  Application::Configure(dataDir_, "../../etc");
  // Had the name been joined to the path as given, the last part would be "etc". The refused name
  // is replaced by the default profile, with one alert.
  EXPECT_EQ(fs::path(Application::persistentDataPath()).filename(), "default");
  EXPECT_EQ(log.CountAlerts(), 1u);
}

TEST_F(Services, BlobsReplaceAtomically) {
  ASSERT_TRUE(Prefs::Open());
  EXPECT_FALSE(Prefs::ReadBlob("SavedValues"));
  // The explicit length keeps the zero byte in the middle; without it the string would stop after
  // "a". Blobs must therefore be stored by length, not as C strings.
  std::string bin("a\0b", 3);
  ASSERT_TRUE(Prefs::WriteBlob("SavedValues", bin));
  // A second write under the same key replaces the first instead of failing or appending: 3 bytes,
  // then 4, and the read gives exactly the 4.
  ASSERT_TRUE(Prefs::WriteBlob("SavedValues", bin + "c"));
  EXPECT_EQ(*Prefs::ReadBlob("SavedValues"), bin + "c");
  EXPECT_TRUE(Prefs::DeleteBlob("SavedValues"));
  // Starts as true so that the check below proves ReadBlob clears the flag itself when the key is
  // merely absent.
  bool failed = true;
  EXPECT_FALSE(Prefs::ReadBlob("SavedValues", &failed));
  EXPECT_FALSE(failed);  // nothing stored is not a failure
  Prefs::WriteBlob("SavedValues", bin);
  Prefs::SetInt("Units", 1);
  Prefs::DeleteAll();  // the record is a preference too
  EXPECT_FALSE(Prefs::ReadBlob("SavedValues"));
}

TEST_F(Services, AnUnreadableStoreIsAFailureNotAnEmptyKey) {
  ASSERT_TRUE(Prefs::Open());
  ASSERT_TRUE(Prefs::WriteBlob("SavedValues", "sealed"));
  std::string db = Prefs::DatabasePath();
  Prefs::Close();
  // Something else broke the table the record lives in: reading it now fails.
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(db.c_str(), &raw), SQLITE_OK);
  // SQLite evaluates a view only when it is queried, so creating this one succeeds. Reading its
  // key asks for abs of the smallest 64-bit integer, which has no positive counterpart, and SQLite
  // reports an integer overflow error.
  ASSERT_EQ(sqlite3_exec(raw,
                         "DROP TABLE blobs; CREATE VIEW blobs AS SELECT "
                         "abs(-9223372036854775807 - 1) AS key, 'x' AS data;",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(raw);
  Prefs::Open();
  // Capturing starts after Open, so the single alert counted below comes from the failed read
  // alone.
  dmtest::LogCapture log;
  bool failed = false;
  EXPECT_FALSE(Prefs::ReadBlob("SavedValues", &failed));
  EXPECT_TRUE(failed);
  EXPECT_EQ(log.CountAlerts(), 1u);
}

// The preference file is the player's: a row another tool left without a key must not stop the
// game from starting, and every other preference still reads.
TEST_F(Services, ARowWithoutAKeyIsSkippedWhenTheStoreOpens) {
  ASSERT_TRUE(Prefs::Open());
  Prefs::SetInt("Units", 1);
  Prefs::SetString("UserID", "64636261");
  std::string db = Prefs::DatabasePath();
  Prefs::Close();
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(db.c_str(), &raw), SQLITE_OK);
  // SQLite accepts NULL even in a primary key column, unless it is an INTEGER PRIMARY KEY or
  // declared NOT NULL, so a file can really hold such a row.
  ASSERT_EQ(sqlite3_exec(raw, "INSERT INTO prefs(key, type, ival) VALUES(NULL, 0, 7);", nullptr,
                         nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(raw);
  ASSERT_TRUE(Prefs::Open());
  EXPECT_EQ(Prefs::GetInt("Units"), 1);
  EXPECT_EQ(Prefs::GetString("UserID"), "64636261");
}

// Another tool broke the preference table: every change that doesn't reach the file says so.
TEST_F(Services, AChangeTheFileRefusedIsAnAlert) {
  ASSERT_TRUE(Prefs::Open());
  Prefs::SetInt("Units", 1);
  std::string db = Prefs::DatabasePath();
  Prefs::Close();
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(db.c_str(), &raw), SQLITE_OK);
  // A view with no triggers can be read but not written in SQLite. Opening the store still loads
  // Units = 1, while each later insert or delete on prefs is an error.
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
    // Made anew on each pass, so the delete is counted from zero and can't borrow the alert raised
    // by the set.
    dmtest::LogCapture log;
    c.change();
    EXPECT_EQ(log.CountAlerts(), 1u);
  }
}

TEST_F(Services, DeviceFactsAreRealUnlessASettingSaysOtherwise) {
  EXPECT_FALSE(Device::uniqueIdentifier().empty());
  EXPECT_GT(Device::systemMemorySize(), 0);
  // The identifier and memory size were already asked for above, so these overrides also show that
  // an earlier answer isn't kept in place of a later setting.
  Settings::Set("device.id", "abcd");
  Settings::Set("device.language", "ru_RU.UTF-8");
  Settings::Set("device.memory_mb", "4096");
  Settings::Set("device.internet", "none");
  EXPECT_EQ(Device::uniqueIdentifier(), "abcd");
  EXPECT_EQ(Device::systemLanguage(), SystemLanguage::Russian);
  EXPECT_EQ(Device::systemMemorySize(), 4096);
  EXPECT_EQ(Device::internetReachability(), NetworkReachability::NotReachable);
  // A language may come as a code with a region, a bare code or an English name; a code that isn't
  // known gives Unknown, not a default language.
  for (auto [text, lang] :
       {std::pair{"uk_UA", SystemLanguage::Ukrainian}, std::pair{"be", SystemLanguage::Belarusian},
        std::pair{"English", SystemLanguage::English}, std::pair{"xx", SystemLanguage::Unknown}})
    EXPECT_EQ(Device::ParseLanguage(text), lang) << text;
}

TEST_F(Services, MalformedSettingFallsBackWithALine) {
  dmtest::LogCapture log;
  // Set takes any text; the value is only judged when it is read as a number, which is where the
  // default 12 and the log line come from.
  Settings::Set("device.memory_mb", "lots");
  EXPECT_EQ(Settings::GetInt("device.memory_mb", 12), 12);
  EXPECT_TRUE(log.Contains("device.memory_mb"));
  EXPECT_FALSE(Settings::ParseAssignment("novalue"));
  // Only the first equals sign separates key from value, so "a=b=c" stores "b=c" under "a".
  EXPECT_TRUE(Settings::ParseAssignment("a=b=c"));
  EXPECT_EQ(Settings::GetString("a", ""), "b=c");
}

TEST_F(Services, LinksAreRecordedAndOnlyWebLinksOpen) {
  EXPECT_TRUE(Application::OpenURL("https://example.org/privacy"));
  dmtest::LogCapture log;
  EXPECT_FALSE(Application::OpenURL("file:///etc/passwd"));
  // This text contains a web address but doesn't begin with one, so the scheme has to be matched
  // at the start. Neither refused link may appear in the recorded list.
  EXPECT_FALSE(Application::OpenURL("-x https://a"));
  EXPECT_EQ(Application::openedUrls(), (std::vector<std::string>{"https://example.org/privacy"}));
  EXPECT_EQ(log.CountAlerts(), 2u);
  Clipboard::Set("Room42");
  EXPECT_EQ(Clipboard::Get(), "Room42");
}

TEST(WallClockText, FormatsAndParsesUtc) {
  auto t = WallClock::Parse("2026-12-26 07:30:00");
  ASSERT_TRUE(t);
  EXPECT_EQ(WallClock::Format(*t), "2026-12-26 07:30:00");
  EXPECT_FALSE(WallClock::Parse("yesterday"));
  EXPECT_FALSE(WallClock::Parse("2026-12-26 07:30:00 junk"));
  WallClock::SetFixed(*t);
  WallClock::Advance(std::chrono::hours(24));
  EXPECT_EQ(WallClock::Format(WallClock::UtcNow()), "2026-12-27 07:30:00");
  // The replaced clock is shared by the whole process and this test has no fixture, so it is
  // removed here before later tests read the time.
  WallClock::Set(nullptr);
}

// A date that does not exist is malformed text, not the day it would roll over to.
TEST(WallClockText, ADateThatDoesNotExistDoesNotParse) {
  // 2026 is not a leap year. Rolled over, these dates would become 1 March, 3 March, 1 May and 1
  // July.
  for (const char* text : {"2026-02-29 10:00:00", "2026-02-31 10:00:00", "2026-04-31 00:00:00",
                           "2026-06-31 23:59:59"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(WallClock::Parse(text));
  }
  // The valid edges: 29 February in a leap year, the last second of a year, and the epoch, whose
  // time value of zero must not be taken for a failed parse.
  for (const char* text : {"2028-02-29 10:00:00", "2026-12-31 23:59:59", "1970-01-01 00:00:00"}) {
    SCOPED_TRACE(text);
    auto t = WallClock::Parse(text);
    ASSERT_TRUE(t);
    EXPECT_EQ(WallClock::Format(*t), text);
  }
}

TEST(LogSwitch, OffSilencesTheGameLogButNotAlerts) {
  std::vector<std::string> lines;
  // The sink copies each message, since a string_view may not outlive the call. It holds a
  // reference to the local vector, so it must be taken out before the test returns.
  Log::SetSink([&](Log::Level, std::string_view m) { lines.emplace_back(m); });
  Log::SetEnabled(false);
  Log::Error("WTF mode");
  Log::Info("hello");
  Log::Alert("unknown scene 'X'");
  Log::SetEnabled(true);
  Log::Info("back");
  Log::SetSink(nullptr);
  EXPECT_EQ(lines, (std::vector<std::string>{"unknown scene 'X'", "back"}));
}

// A new engine in the same process starts like a fresh start: what the last run drew, held,
// opened, copied or put in place of the clock is gone; what its caller configured before making
// an engine (settings, the data folder, the content root, the seed, the open preference store)
// stays.
TEST_F(Services, ANewEngineKeepsTheConfigurationAndDropsTheLastRun) {
  const std::string contentRoot = Resources::ContentRoot();
  Settings::Set("device.id", "abcd");
  Random::InitState(7);
  std::vector<int> draws;
  for (int i = 0; i < 5; ++i) draws.push_back(Random::Range(0, 1000));
  Prefs::SetInt("Units", 1);
  // A date decades in the past, so the one-hour tolerance used later can tell a leftover fixed
  // clock from the system's.
  WallClock::SetFixed(WallClock::Parse("2001-01-01 00:00:00").value());
  Application::OpenURL("https://example.org/privacy");
  Clipboard::Set("Room42");
  Input::SetKey("w", true);
  Input::SetAcceleration({1, 0, 0});
  Screen::SetSize(640, 480);

  // The old engine is destroyed before the new one is built. Assigning alone would construct the
  // new engine first, and the old one's destructor would then run after it, over the state they
  // share.
  engine_.reset();
  engine_ = std::make_unique<Engine>(MakeVirtualClock());
  std::vector<int> again;
  // A generator that merely carried on would give draws six to ten here; equal lists mean it was
  // set back to seed 7.
  for (int i = 0; i < 5; ++i) again.push_back(Random::Range(0, 1000));
  EXPECT_EQ(again, draws) << "the sequence starts over from the seed";
  auto sinceNow = WallClock::UtcNow() - std::chrono::system_clock::now();
  EXPECT_LT(std::chrono::abs(sinceNow), std::chrono::hours(1)) << "the system's clock again";
  EXPECT_TRUE(Application::openedUrls().empty());
  EXPECT_EQ(Clipboard::Get(), "");
  EXPECT_FALSE(Input::GetKey("w"));
  EXPECT_EQ(Input::acceleration(), (Vec3{0, -1, 0}));
  EXPECT_EQ(Screen::width(), 1280);
  EXPECT_EQ(Screen::height(), 720);

  EXPECT_EQ(Settings::GetString("device.id", ""), "abcd");
  EXPECT_EQ(Resources::ContentRoot(), contentRoot);
  EXPECT_EQ(Application::persistentDataPath(), dataDir_ + "/default");
  EXPECT_TRUE(Application::isHeadless());
  EXPECT_EQ(Prefs::GetInt("Units"), 1);
}
