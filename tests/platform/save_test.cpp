// The save kit: sealed records, the per-install key, and every answer of a load.
#include "platform/save.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "tests/support/engine_fixture.h"

namespace {
using SaveKitTest = dmtest::EngineTest;

struct Loaded {
  std::optional<std::string> bytes;
  dm::SaveResult result = dm::SaveResult::EmptyData;
  std::string message;
};
Loaded LoadKey(const std::string& key, bool encrypt = true) {
  Loaded out;
  dm::SaveKit::Load(key, encrypt,
                    [&](std::optional<std::string> b, dm::SaveResult r, const std::string& m) {
                      out.bytes = std::move(b);
                      out.result = r;
                      out.message = m;
                    });
  return out;
}
dm::SaveResult SaveKey(const std::string& key, const std::string& bytes, bool encrypt = true) {
  dm::SaveResult result = dm::SaveResult::EmptyData;
  dm::SaveKit::Save(key, bytes, encrypt, [&](dm::SaveResult r, const std::string&) { result = r; });
  return result;
}

TEST_F(SaveKitTest, SealedRecordRoundTripsAndHidesItsBytes) {
  std::string record = "Money=1234 secret-ish \x01\x02";
  ASSERT_EQ(SaveKey("SavedValues", record), dm::SaveResult::Success);
  auto stored = dm::Prefs::ReadBlob("SavedValues");
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->find("Money=1234"), std::string::npos);
  Loaded l = LoadKey("SavedValues");
  EXPECT_EQ(l.result, dm::SaveResult::Success);
  EXPECT_EQ(l.bytes, record);
  // Nothing stored is a success with no bytes (a fresh record), not an error.
  Loaded none = LoadKey("Nothing");
  EXPECT_EQ(none.result, dm::SaveResult::Success);
  EXPECT_FALSE(none.bytes);
}

TEST_F(SaveKitTest, KeyFileIsMadeOnceWithOwnerOnlyRights) {
  ASSERT_EQ(SaveKey("SavedValues", "a"), dm::SaveResult::Success);
  std::string path = dm::SaveKit::KeyFilePath();
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(std::filesystem::file_size(path), 32u);
  auto before = std::filesystem::last_write_time(path);
  ASSERT_EQ(SaveKey("SavedValues", "b"), dm::SaveResult::Success);
  EXPECT_EQ(std::filesystem::last_write_time(path), before);
  EXPECT_EQ(LoadKey("SavedValues").bytes, "b");
}

TEST_F(SaveKitTest, KeyFileLeftOverFromACrashedMakeDoesNotStopSaving) {
  // A run that died while making its key leaves only its unlinked temporary file behind.
  dm::Application::EnsureDataFolder();
  std::string path = dm::SaveKit::KeyFilePath();
  std::ofstream(path + ".new-" + std::to_string(::getpid())) << "half";
  ASSERT_EQ(SaveKey("SavedValues", "a"), dm::SaveResult::Success);
  EXPECT_EQ(std::filesystem::file_size(path), 32u);
  EXPECT_FALSE(std::filesystem::exists(path + ".new-" + std::to_string(::getpid())));
  EXPECT_EQ(LoadKey("SavedValues").bytes, "a");
}

TEST_F(SaveKitTest, DamagedOrForeignRecordsAnswerError) {
  ASSERT_EQ(SaveKey("SavedValues", "the record"), dm::SaveResult::Success);
  std::string sealed = *dm::Prefs::ReadBlob("SavedValues");
  struct Case {
    const char* what;
    std::function<void()> arrange;
  };
  const Case cases[] = {
      {"a flipped ciphertext byte",
       [&] {
         std::string s = sealed;
         s[s.size() - 3] ^= 0x40;
         dm::Prefs::WriteBlob("SavedValues", s);
       }},
      {"a cut record", [&] { dm::Prefs::WriteBlob("SavedValues", sealed.substr(0, 20)); }},
      {"not a record", [&] { dm::Prefs::WriteBlob("SavedValues", "junk"); }},
      {"copied from another key",
       [&] {
         SaveKey("Other", "the record");
         dm::Prefs::WriteBlob("SavedValues", *dm::Prefs::ReadBlob("Other"));
       }},
      {"another install's key",
       [&] {
         dm::Prefs::WriteBlob("SavedValues", sealed);
         dm::Settings::Set("save.key", std::string(64, 'a'));
       }},
      {"an unsealed record where a sealed one belongs",
       [&] { SaveKey("SavedValues", "plain", /*encrypt=*/false); }},
  };
  for (auto& c : cases) {
    dm::Settings::Unset("save.key");
    c.arrange();
    Loaded l = LoadKey("SavedValues");
    EXPECT_EQ(l.result, dm::SaveResult::Error) << c.what;
    EXPECT_FALSE(l.bytes) << c.what;
    EXPECT_FALSE(l.message.empty()) << c.what;
  }
}

TEST_F(SaveKitTest, KeyFromASettingAndCopiesAside) {
  dm::Settings::Set("save.key", std::string(64, '0'));
  ASSERT_EQ(SaveKey("SavedValues", "x"), dm::SaveResult::Success);
  EXPECT_FALSE(std::filesystem::exists(dm::SaveKit::KeyFilePath()));
  EXPECT_EQ(LoadKey("SavedValues").bytes, "x");
  ASSERT_TRUE(dm::SaveKit::CopyRaw("SavedValues", "SavedValues.copy"));
  EXPECT_EQ(*dm::Prefs::ReadBlob("SavedValues.copy"), *dm::Prefs::ReadBlob("SavedValues"));
  EXPECT_FALSE(dm::SaveKit::CopyRaw("Nothing", "Nothing.copy"));
  dm::Settings::Set("save.key", "short");
  EXPECT_EQ(SaveKey("SavedValues", "y"), dm::SaveResult::Error);
  dm::Settings::Set("save.key", std::string(64, '0'));
  EXPECT_EQ(LoadKey("SavedValues").bytes, "x") << "a refused save leaves the record";
}

// A new engine reads the key file afresh: one that was replaced while the last run held its key
// is the one the next run uses, as a fresh start would.
TEST_F(SaveKitTest, ANewEngineReadsTheKeyFileAgain) {
  ASSERT_EQ(SaveKey("SavedValues", "the record"), dm::SaveResult::Success);
  std::string path = dm::SaveKit::KeyFilePath();
  std::ofstream(path, std::ios::binary | std::ios::trunc) << std::string(32, 'k');
  EXPECT_EQ(LoadKey("SavedValues").result, dm::SaveResult::Success) << "this run holds its key";
  engine_.reset();
  engine_ = std::make_unique<dm::Engine>(dm::MakeVirtualClock());
  EXPECT_EQ(LoadKey("SavedValues").result, dm::SaveResult::Error) << "the key of the last run";
}

}  // namespace
