// The save kit: sealed records, the per-install key, and every answer of a load.
#include "platform/save.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/engine_fixture.h"

namespace {
using SaveKitTest = dmtest::EngineTest;

// Holds what the callback of a load reported. The result starts as EmptyData, which no test here
// expects, so a callback that never ran does not pass for a Success or an Error.
struct Loaded {
  std::optional<std::string> bytes;
  dm::SaveResult result = dm::SaveResult::EmptyData;
  std::string message;
};
// Turns the callback into a return value. This relies on Load calling back before it returns: the
// lambda holds a reference to a local, so a later call would write to a dead object.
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
// Does the same for a save and drops the message; a test that needs the message calls
// SaveKit::Save itself.
dm::SaveResult SaveKey(const std::string& key, const std::string& bytes, bool encrypt = true) {
  dm::SaveResult result = dm::SaveResult::EmptyData;
  dm::SaveKit::Save(key, bytes, encrypt, [&](dm::SaveResult r, const std::string&) { result = r; });
  return result;
}

TEST_F(SaveKitTest, SealedRecordRoundTripsAndHidesItsBytes) {
  std::string record = "Money=1234 secret-ish \x01\x02";
  ASSERT_EQ(SaveKey("SavedValues", record), dm::SaveResult::Success);
  // Reads the blob straight from the store, without opening the seal, to see what really lies
  // there.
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
  // The mask leaves the nine permission bits; 0600 means that the owner may read and write and
  // nobody else may do either.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(std::filesystem::file_size(path), 32u);
  auto before = std::filesystem::last_write_time(path);
  ASSERT_EQ(SaveKey("SavedValues", "b"), dm::SaveResult::Success);
  // An unchanged time after the second save shows that the key file was read or remembered, not
  // written anew. A new key would make earlier records unreadable.
  EXPECT_EQ(std::filesystem::last_write_time(path), before);
  EXPECT_EQ(LoadKey("SavedValues").bytes, "b");
}

TEST_F(SaveKitTest, KeyFileLeftOverFromACrashedMakeDoesNotStopSaving) {
  // A run that died while making its key leaves only its unlinked temporary file behind.
  dm::Application::EnsureDataFolder();
  std::string path = dm::SaveKit::KeyFilePath();
  // The name carries this process's own id, the very name this run will use for its temporary
  // file. That happens for real when the system hands out a dead run's id again, and a make that
  // refuses an existing file would then fail.
  std::ofstream(path + ".new-" + std::to_string(::getpid())) << "half";
  ASSERT_EQ(SaveKey("SavedValues", "a"), dm::SaveResult::Success);
  EXPECT_EQ(std::filesystem::file_size(path), 32u);
  EXPECT_FALSE(std::filesystem::exists(path + ".new-" + std::to_string(::getpid())));
  EXPECT_EQ(LoadKey("SavedValues").bytes, "a");
}

TEST_F(SaveKitTest, DamagedOrForeignRecordsAnswerError) {
  ASSERT_EQ(SaveKey("SavedValues", "the record"), dm::SaveResult::Success);
  // The intact record is kept as bytes, so a case can start from it whatever the case before left
  // in the store.
  std::string sealed = *dm::Prefs::ReadBlob("SavedValues");
  struct Case {
    const char* what;
    std::function<void()> arrange;
  };
  const Case cases[] = {
      {"a flipped ciphertext byte",
       [&] {
         std::string s = sealed;
         // One changed bit is enough: the record has to be refused as a whole, not returned with a
         // wrong byte in it.
         s[s.size() - 3] ^= 0x40;
         dm::Prefs::WriteBlob("SavedValues", s);
       }},
      {"a cut record", [&] { dm::Prefs::WriteBlob("SavedValues", sealed.substr(0, 20)); }},
      {"not a record", [&] { dm::Prefs::WriteBlob("SavedValues", "junk"); }},
      {"copied from another key",
       [&] {
         // Both records have the same content and the same key, so just the name they were saved
         // under differs. The seal is tied to that name, and a record moved to another name does
         // not open.
         SaveKey("Other", "the record");
         dm::Prefs::WriteBlob("SavedValues", *dm::Prefs::ReadBlob("Other"));
       }},
      {"another install's key",
       [&] {
         // The good record is put back first, so the changed key is the one thing wrong. The
         // setting takes precedence over the key file.
         dm::Prefs::WriteBlob("SavedValues", sealed);
         dm::Settings::Set("save.key", std::string(64, 'a'));
       }},
      {"an unsealed record where a sealed one belongs",
       [&] { SaveKey("SavedValues", "plain", /*encrypt=*/false); }},
  };
  for (auto& c : cases) {
    // Removes the key that the "another install's key" case sets; otherwise the case after it
    // would run with that key and not with the install's own.
    dm::Settings::Unset("save.key");
    c.arrange();
    Loaded l = LoadKey("SavedValues");
    EXPECT_EQ(l.result, dm::SaveResult::Error) << c.what;
    // No bytes come with an error, so a caller cannot mistake damaged content for a record.
    EXPECT_FALSE(l.bytes) << c.what;
    EXPECT_FALSE(l.message.empty()) << c.what;
  }
}

TEST_F(SaveKitTest, KeyFromASettingAndCopiesAside) {
  dm::Settings::Set("save.key", std::string(64, '0'));
  ASSERT_EQ(SaveKey("SavedValues", "x"), dm::SaveResult::Success);
  // With the key given by the setting, no key file is made at all.
  EXPECT_FALSE(std::filesystem::exists(dm::SaveKit::KeyFilePath()));
  EXPECT_EQ(LoadKey("SavedValues").bytes, "x");
  ASSERT_TRUE(dm::SaveKit::CopyRaw("SavedValues", "SavedValues.copy"));
  // The copy is the sealed record byte for byte, without opening it, so it also works for a record
  // that cannot be read. Since the seal is tied to the name, the bytes are compared here and the
  // copy is not loaded under its new name.
  EXPECT_EQ(*dm::Prefs::ReadBlob("SavedValues.copy"), *dm::Prefs::ReadBlob("SavedValues"));
  EXPECT_FALSE(dm::SaveKit::CopyRaw("Nothing", "Nothing.copy"));
  dm::Settings::Set("save.key", "short");
  // A setting that is not a key refuses the save; it does not fall back to the key file, which
  // would seal the record with a key other than the one asked for.
  EXPECT_EQ(SaveKey("SavedValues", "y"), dm::SaveResult::Error);
  dm::Settings::Set("save.key", std::string(64, '0'));
  EXPECT_EQ(LoadKey("SavedValues").bytes, "x") << "a refused save leaves the record";
}

// A new engine reads the key file afresh: one that was replaced while the last run held its key
// is the one the next run uses, as a fresh start would.
TEST_F(SaveKitTest, ANewEngineReadsTheKeyFileAgain) {
  ASSERT_EQ(SaveKey("SavedValues", "the record"), dm::SaveResult::Success);
  std::string path = dm::SaveKit::KeyFilePath();
  // Thirty-two bytes are a valid key by length, so the new engine accepts the file and fails
  // later, at opening the record.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << std::string(32, 'k');
  EXPECT_EQ(LoadKey("SavedValues").result, dm::SaveResult::Success) << "this run holds its key";
  engine_.reset();
  engine_ = std::make_unique<dm::Engine>(dm::MakeVirtualClock());
  EXPECT_EQ(LoadKey("SavedValues").result, dm::SaveResult::Error) << "the key of the last run";
}

TEST(SaveKeyText, OnlySixtyFourHexDigitsAreAKey) {
  EXPECT_TRUE(dm::SaveKit::IsKeyText(std::string(64, '0')));
  // Small and capital letters both count as hex digits. Of the refused texts, two are one digit
  // too short or too long; two have the right length of 64 but hold a "g" or a space, which a
  // number parser that skips blanks might let through.
  EXPECT_TRUE(dm::SaveKit::IsKeyText(std::string(32, 'a') + std::string(32, 'F')));
  for (const std::string& bad :
       {std::string(), std::string(63, '0'), std::string(65, '0'), std::string(62, '0') + "0g",
        std::string(62, '0') + " 0", std::string("short")})
    EXPECT_FALSE(dm::SaveKit::IsKeyText(bad)) << "'" << bad << "'";
}

// A data folder of its own for one case (a folder's key is remembered once read), removed with
// the test's own.
class KeyTest : public dmtest::EngineTest {
 protected:
  // The extra folders go before the base class takes its engine down, so this class must keep them
  // in a list and not rely on the base for them.
  void TearDown() override {
    for (auto& d : folders_) std::filesystem::remove_all(d);
    dmtest::EngineTest::TearDown();
  }
  std::string KeyFolder() {
    folders_.push_back(dmtest::TempDir("keys"));
    return folders_.back();
  }

 private:
  std::vector<std::string> folders_;
};

// Reads in binary mode, so the bytes compare exactly. A missing file gives "" just as an empty one
// does.
std::string ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// Files in the data folder whose names start with prefix.
std::vector<std::string> FilesStartingWith(const std::string& prefix) {
  std::vector<std::string> out;
  for (auto& e : std::filesystem::directory_iterator(dm::Application::persistentDataPath()))
    if (e.path().filename().string().rfind(prefix, 0) == 0) out.push_back(e.path().string());
  return out;
}

TEST_F(KeyTest, KeyFileThatIsNotAKeyIsMovedAsideOnceAndANewKeyMade) {
  struct Case {
    const char* what;
    std::function<void(const std::string&)> make;
    std::string kept;  // the bytes the moved-aside file must still hold ("" for a folder)
  };
  const Case cases[] = {
      {"an empty file", [](const std::string& p) { std::ofstream(p, std::ios::binary); }, ""},
      {"a short file", [](const std::string& p) { std::ofstream(p, std::ios::binary) << "short"; },
       "short"},
      {"a key with a newline after it",
       [](const std::string& p) {
         // 33 bytes, the first 32 of which would do as a key: the length has to match exactly, and
         // the newline is not trimmed away.
         std::ofstream(p, std::ios::binary) << std::string(32, 'k') << "\n";
       },
       std::string(32, 'k') + "\n"},
      {"a folder", [](const std::string& p) { std::filesystem::create_directory(p); }, ""},
  };
  // A fixed time makes the name of the moved-aside file predictable, as the time is part of it.
  dm::WallClock::SetFixed(*dm::WallClock::Parse("2026-12-26 10:00:00"));
  for (auto& c : cases) {
    // Each case in a folder of its own, so no key is remembered from the case before.
    dm::Application::Configure(KeyFolder(), "default");
    // Configure points to a new folder; it has to exist before the case plants its broken key file
    // in it.
    dm::Application::EnsureDataFolder();
    const std::string path = dm::SaveKit::KeyFilePath();
    c.make(path);
    dmtest::LogCapture log;
    ASSERT_EQ(SaveKey("SavedValues", "fresh career"), dm::SaveResult::Success) << c.what;
    // Losing a key is reported once. The same count is checked again after a further load and
    // save, which must add no alert.
    EXPECT_EQ(log.CountAlerts(), 1u) << c.what;
    EXPECT_TRUE(log.Contains(path + ".damaged-2026-12-26_10:00:00")) << c.what;
    EXPECT_EQ(std::filesystem::file_size(path), 32u) << c.what;
    const std::string aside = path + ".damaged-2026-12-26_10:00:00";
    // Gives the path of the moved file and forgets it, so a second call has nothing to give.
    EXPECT_EQ(dm::SaveKit::TakeReplacedKeyFile(), aside) << c.what;
    EXPECT_FALSE(dm::SaveKit::TakeReplacedKeyFile()) << c.what << ": handed over once";
    // A folder has no bytes to compare, so it is enough that it is still a folder under its new
    // name.
    if (std::string(c.what) == "a folder")
      EXPECT_TRUE(std::filesystem::is_directory(aside)) << c.what;
    else
      EXPECT_EQ(ReadFile(aside), c.kept) << c.what << ": kept byte for byte";
    // The new key is a key: the fresh career is saved and read from now on, without a word.
    EXPECT_EQ(LoadKey("SavedValues").bytes, "fresh career") << c.what;
    EXPECT_EQ(SaveKey("SavedValues", "second save"), dm::SaveResult::Success) << c.what;
    EXPECT_EQ(log.CountAlerts(), 1u) << c.what;
  }
  // A key damaged again within the same second never takes the place of the first one kept.
  dm::Application::Configure(KeyFolder(), "default");
  dm::Application::EnsureDataFolder();
  const std::string path = dm::SaveKit::KeyFilePath();
  // The name that the move would take at this fixed time is already in use. The older file must
  // keep its content, and the newer one gets "-2" at its end.
  std::ofstream(path + ".damaged-2026-12-26_10:00:00", std::ios::binary) << "first";
  std::ofstream(path, std::ios::binary) << "again";
  dmtest::LogCapture log;
  ASSERT_EQ(SaveKey("SavedValues", "x"), dm::SaveResult::Success);
  EXPECT_EQ(ReadFile(path + ".damaged-2026-12-26_10:00:00"), "first");
  EXPECT_EQ(ReadFile(path + ".damaged-2026-12-26_10:00:00-2"), "again");
  EXPECT_TRUE(dm::SaveKit::TakeReplacedKeyFile());
  // The fixed time is static state, so it is taken away again before other tests run.
  dm::WallClock::Set(nullptr);
}

TEST_F(KeyTest, KeyOfThirtyTwoBytesThatOpensNothingStaysWhereItIs) {
  ASSERT_EQ(SaveKey("SavedValues", "the record"), dm::SaveResult::Success);
  // Another install's key in its place, read as a new run would (a folder of its own).
  std::string record = *dm::Prefs::ReadBlob("SavedValues");
  dm::Application::Configure(KeyFolder(), "default");
  dm::Application::EnsureDataFolder();
  const std::string other = dm::SaveKit::KeyFilePath();
  std::ofstream(other, std::ios::binary) << std::string(32, 'z');
  // The record was read before Configure changed the folder and is stored here under its old name.
  // So the name still fits and the key alone is wrong.
  dm::Prefs::WriteBlob("SavedValues", record);
  dmtest::LogCapture log;
  Loaded l = LoadKey("SavedValues");
  EXPECT_EQ(l.result, dm::SaveResult::Error);
  // Any 32 bytes count as a key, and a failed load cannot tell a wrong key from a damaged record.
  // Moving the file aside would then risk throwing out a good key, so it stays where it is and
  // nothing is reported as replaced.
  EXPECT_EQ(ReadFile(other), std::string(32, 'z'));
  EXPECT_TRUE(FilesStartingWith("save.key.damaged-").empty());
  EXPECT_FALSE(dm::SaveKit::TakeReplacedKeyFile());
  EXPECT_EQ(log.CountAlerts(), 0u);
}

TEST_F(SaveKitTest, HalfMadeKeyFilesOfDeadRunsAreRemovedAndOthersStay) {
  dm::Application::EnsureDataFolder();
  const std::string path = dm::SaveKit::KeyFilePath();
  // A run that is surely gone: a child that has ended and been reaped.
  pid_t dead = fork();
  // _exit leaves the child at once, without exit handlers or destructors, so it cannot clean up or
  // print anything that belongs to the parent's test run.
  if (dead == 0) _exit(0);
  ASSERT_GT(dead, 0);
  // Until it is waited for, an ended child stays in the process table and its id still looks
  // alive.
  waitpid(dead, nullptr, 0);
  const std::string mine = path + ".new-" + std::to_string(::getpid());
  const std::string alive = path + ".new-" + std::to_string(::getppid());
  const std::string gone = path + ".new-" + std::to_string(dead);
  const std::string notOurs = path + ".new-backup";
  // The four files have the same content, so the name alone decides: this process's id, its living
  // parent's, the dead child's, and an ending that is no number.
  for (const std::string* f : {&mine, &alive, &gone, &notOurs}) std::ofstream(*f) << "half";
  EXPECT_EQ(dm::SaveKit::RemoveLeftovers(), 1);
  EXPECT_FALSE(std::filesystem::exists(gone));
  EXPECT_TRUE(std::filesystem::exists(mine));
  EXPECT_TRUE(std::filesystem::exists(alive));
  EXPECT_TRUE(std::filesystem::exists(notOurs));
  // A second call finds nothing more to remove, so the count is of files removed, not of files
  // seen.
  EXPECT_EQ(dm::SaveKit::RemoveLeftovers(), 0);
}

TEST_F(SaveKitTest, ARefusedWriteNamesTheStoresCauseAndSaysNothingItself) {
  // Opening the store first creates the blobs table, which the trigger below needs.
  ASSERT_TRUE(dm::Prefs::Open());
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(dm::Prefs::DatabasePath().c_str(), &raw), SQLITE_OK);
  // A second connection adds a trigger that aborts inserts into blobs with SQLite's text for a
  // full disk. The trigger is stored in the database file, so it also applies to the connection
  // the save kit uses.
  ASSERT_EQ(sqlite3_exec(raw,
                         "CREATE TRIGGER full BEFORE INSERT ON blobs "
                         "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END;",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(raw);
  dmtest::LogCapture log;
  std::string message;
  // Starts as Success, the opposite of what is expected, so a callback that never ran fails the
  // check below.
  dm::SaveResult result = dm::SaveResult::Success;
  dm::SaveKit::Save("SavedValues", "x", true, [&](dm::SaveResult r, const std::string& m) {
    result = r;
    message = m;
  });
  EXPECT_EQ(result, dm::SaveResult::Error);
  // The store's own cause has to reach the caller in the message, because the kit logs no alert
  // and the text would otherwise be lost.
  EXPECT_NE(message.find("database or disk is full"), std::string::npos) << message;
  EXPECT_EQ(log.CountAlerts(), 0u) << "the caller tells it, once";
  dm::Prefs::Close();
}

}  // namespace
