#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <sqlite3.h>

#include "platform/engine.h"
#include "tests/support/engine_fixture.h"

using namespace dm;
namespace fs = std::filesystem;

namespace {
class Services : public dmtest::EngineTest {
 protected:
  void TearDown() override {
    Resources::SetContentRoot(DENTMOOR_CONTENT_DIR);
    dmtest::EngineTest::TearDown();
  }
  void Write(const std::string& rel, const std::string& text) {
    fs::path p = fs::path(contentDir) / rel;
    fs::create_directories(p.parent_path());
    std::ofstream(p) << text;
  }
  std::string contentDir = dmtest::TempDir("content");
};
}  // namespace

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

  Application::Configure(dataDir_, "bob");
  ASSERT_TRUE(Prefs::Open());
  EXPECT_FALSE(Prefs::HasKey("Units"));  // another profile, another file
  Prefs::Close();

  Application::Configure(dataDir_, "alice");
  ASSERT_TRUE(Prefs::Open());
  EXPECT_TRUE(fs::exists(Prefs::DatabasePath()));
  EXPECT_EQ(Prefs::GetInt("Units", 0), 1);
  EXPECT_FLOAT_EQ(Prefs::GetFloat("VolumeFx", 0.5f), 0.25f);
  EXPECT_EQ(Prefs::GetString("UserID"), "64636261");
  EXPECT_FALSE(Prefs::HasKey("Gone"));
  // A key read as another type gives the default.
  EXPECT_EQ(Prefs::GetInt("VolumeFx", 7), 7);
  EXPECT_EQ(Prefs::GetString("Units", "d"), "d");
  Prefs::DeleteAll();
  EXPECT_FALSE(Prefs::HasKey("Units"));
  Prefs::Close();
  ASSERT_TRUE(Prefs::Open());
  EXPECT_FALSE(Prefs::HasKey("UserID"));
}

TEST_F(Services, KeysAndValuesAreDataNotSql) {
  ASSERT_TRUE(Prefs::Open());
  const std::string evil = "x'); DROP TABLE prefs; --";
  Prefs::SetString(evil, evil);
  Prefs::Close();
  ASSERT_TRUE(Prefs::Open());
  EXPECT_EQ(Prefs::GetString(evil), evil);
}

TEST_F(Services, UnwritableDataFolderFallsBackToMemoryWithOneLine) {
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
  EXPECT_EQ(fs::path(Application::persistentDataPath()).filename(), "default");
  EXPECT_EQ(log.CountAlerts(), 1u);
}

TEST_F(Services, BlobsReplaceAtomically) {
  ASSERT_TRUE(Prefs::Open());
  EXPECT_FALSE(Prefs::ReadBlob("SavedValues"));
  std::string bin("a\0b", 3);
  ASSERT_TRUE(Prefs::WriteBlob("SavedValues", bin));
  ASSERT_TRUE(Prefs::WriteBlob("SavedValues", bin + "c"));
  EXPECT_EQ(*Prefs::ReadBlob("SavedValues"), bin + "c");
  EXPECT_TRUE(Prefs::DeleteBlob("SavedValues"));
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
  ASSERT_EQ(sqlite3_exec(raw,
                         "DROP TABLE blobs; CREATE VIEW blobs AS SELECT "
                         "abs(-9223372036854775807 - 1) AS key, 'x' AS data;",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(raw);
  Prefs::Open();
  dmtest::LogCapture log;
  bool failed = false;
  EXPECT_FALSE(Prefs::ReadBlob("SavedValues", &failed));
  EXPECT_TRUE(failed);
  EXPECT_EQ(log.CountAlerts(), 1u);
}

TEST_F(Services, ContentErrorsNameTheFileAndTheField) {
  Resources::SetContentRoot(contentDir);
  Write("Infos/ModesData.json", R"({"stages": [{"name": "s1", "laps": "three"}]})");
  Write("Infos/Broken.json", R"({"stages": [)");
  struct Case {
    std::string path;
    std::function<void(DataReader&)> read;
    std::string mustSay;
  } cases[] = {
      {"Infos/ModesData",
       [](DataReader& r) { r.Each("stages", [](DataReader& s) { s.Int("laps"); }); },
       "stages[0].laps"},
      {"Infos/ModesData",
       [](DataReader& r) { r.Each("stages", [](DataReader& s) { s.Float("time"); }); },
       "stages[0].time' : is missing"},
      {"Infos/Broken", [](DataReader&) {}, "not valid JSON"},
      {"Infos/Missing", [](DataReader&) {}, "Infos/Missing"},
      {"../escape", [](DataReader&) {}, "../escape"},
  };
  for (auto& c : cases) {
    try {
      DataReader r = DataReader::FromResource(c.path);
      c.read(r);
      ADD_FAILURE() << c.path << " should have failed";
    } catch (const ContentError& e) {
      std::string msg = e.what();
      std::string want = c.mustSay;
      // Tolerate the spacing of the table above.
      if (auto p = want.find("' : "); p != std::string::npos) want.replace(p, 4, "': ");
      EXPECT_NE(msg.find(want), std::string::npos) << msg;
      if (c.path == "Infos/ModesData") {
        EXPECT_NE(msg.find("ModesData.json"), std::string::npos) << msg;
      }
    }
  }
}

TEST_F(Services, ReaderDefaultsAndFolderListing) {
  Resources::SetContentRoot(contentDir);
  Write("Infos/Cars/b_car.json", R"({"name": "B", "speed": 1.5, "pos": [1, 2, 3]})");
  Write("Infos/Cars/a_car.json", R"({"name": "A"})");
  Write("Infos/Cars/sub/c_car.json", R"({"name": "C"})");
  EXPECT_EQ(Resources::ListFolder("Infos/Cars"),
            (std::vector<std::string>{"Infos/Cars/a_car", "Infos/Cars/b_car"}));
  EXPECT_EQ(Resources::ListFolder("Infos/Cars", true).size(), 3u);
  DataReader r = DataReader::FromResource("Infos/Cars/b_car");
  EXPECT_FLOAT_EQ(r.Float("speed"), 1.5f);
  EXPECT_EQ(r.Int("level", 4), 4);
  EXPECT_EQ(r.Vector("pos"), (Vec3{1, 2, 3}));
  EXPECT_EQ(r.String("name"), "B");
}

TEST_F(Services, DeviceFactsAreRealUnlessASettingSaysOtherwise) {
  EXPECT_FALSE(Device::uniqueIdentifier().empty());
  EXPECT_GT(Device::systemMemorySize(), 0);
  Settings::Set("device.id", "abcd");
  Settings::Set("device.language", "ru_RU.UTF-8");
  Settings::Set("device.memory_mb", "4096");
  Settings::Set("device.internet", "none");
  EXPECT_EQ(Device::uniqueIdentifier(), "abcd");
  EXPECT_EQ(Device::systemLanguage(), SystemLanguage::Russian);
  EXPECT_EQ(Device::systemMemorySize(), 4096);
  EXPECT_EQ(Device::internetReachability(), NetworkReachability::NotReachable);
  for (auto [text, lang] :
       {std::pair{"uk_UA", SystemLanguage::Ukrainian}, std::pair{"be", SystemLanguage::Belarusian},
        std::pair{"English", SystemLanguage::English}, std::pair{"xx", SystemLanguage::Unknown}})
    EXPECT_EQ(Device::ParseLanguage(text), lang) << text;
}

TEST_F(Services, MalformedSettingFallsBackWithALine) {
  dmtest::LogCapture log;
  Settings::Set("device.memory_mb", "lots");
  EXPECT_EQ(Settings::GetInt("device.memory_mb", 12), 12);
  EXPECT_TRUE(log.Contains("device.memory_mb"));
  EXPECT_FALSE(Settings::ParseAssignment("novalue"));
  EXPECT_TRUE(Settings::ParseAssignment("a=b=c"));
  EXPECT_EQ(Settings::GetString("a", ""), "b=c");
}

TEST_F(Services, LinksAreRecordedAndOnlyWebLinksOpen) {
  EXPECT_TRUE(Application::OpenURL("https://example.org/privacy"));
  dmtest::LogCapture log;
  EXPECT_FALSE(Application::OpenURL("file:///etc/passwd"));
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
  WallClock::Set(nullptr);
}

TEST(LogSwitch, OffSilencesTheGameLogButNotAlerts) {
  std::vector<std::string> lines;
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
