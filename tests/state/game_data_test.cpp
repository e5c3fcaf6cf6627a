// The data hub: levels, money, friends, user id, record save and load, and the stored settings.
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/calendar.h"
#include "platform/data.h"
#include "platform/network.h"
#include "platform/save.h"
#include "platform/sound.h"
#include "state/CarEntryHolder.h"
#include "state/GameConstants.h"
#include "state/GameData.h"
#include "state/SessionData.h"
#include "tests/state/state_fixture.h"

namespace {

using dmtest::StateTest;

// Checks the data hub from its arithmetic up to its storage: levels and money are computed on the
// live record, friends and settings go through preferences, and the record is sealed, stored and
// loaded again. The load tests share a fixture that breaks the key, the bytes or the database,
// then follow the failure from the log to a popup or to the pending text kept for the menu.
// Resetting the hub before a load is what forces a value to come from storage and not from memory.
TEST_F(StateTest, LevelWalk) {
  struct Case {
    int exp, level;
    float band, inside;
  };
  // Each band is twice the one before, starting at 1000, and its upper end still belongs to it:
  // level 3 ends at 1000 + 2000 + 4000 = 7000, so 7001 opens level 4. For the largest int, 21
  // bands add up to 2097151000, which leaves it in level 22 with a band of 1000 * 2^21 =
  // 2097152000.
  const Case cases[] = {
      {0, 1, 1000, 0},        {1000, 1, 1000, 1000},
      {1001, 2, 2000, 1},     {3000, 2, 2000, 2000},
      {3001, 3, 4000, 1},     {7001, 4, 8000, 1},
      {15000, 4, 8000, 8000}, {2147483647, 22, 2097152000, 0},
  };
  for (auto& c : cases) {
    GameData::SavedValues().TotalExp = c.exp;
    EXPECT_EQ(GameData::Level(), c.level) << c.exp;
    EXPECT_FLOAT_EQ(GameData::ExpForNextLevel(), c.band) << c.exp;
    // The last row's inside value is only a filler, so it is not compared.
    if (c.exp < 100000) {
      EXPECT_FLOAT_EQ(GameData::CurrentLevelExp(), c.inside) << c.exp;
    }
  }
  // The argument counts from zero, so 3 gives 1000 * 2^3 = 8000, the band of level 4. Negative
  // arguments are held at the first band.
  EXPECT_FLOAT_EQ(GameData::ExpNeedForTheLevel(-2), 1000);
  EXPECT_FLOAT_EQ(GameData::ExpNeedForTheLevel(0), 1000);
  EXPECT_FLOAT_EQ(GameData::ExpNeedForTheLevel(1), 2000);
  EXPECT_FLOAT_EQ(GameData::ExpNeedForTheLevel(3), 8000);
}

TEST_F(StateTest, LevelUpIsReportedOnlyWhenTheLevelRises) {
  // 900 is level 1, 1500 crosses into level 2 and 2500 is still inside it, so the three calls make
  // one event.
  GameData::SetTotalExp(900);
  GameData::SetTotalExp(1500);
  GameData::SetTotalExp(2500);
  GameData::SetTotalExp(100);  // a lower total says nothing
  EXPECT_EQ(Events("LevelUp"), std::vector<std::string>{R"({"2":""})"});
  // The amount is 64 bits wide and the sum is held at the int limit instead of wrapping to a
  // negative total.
  GameData::AddExp(int64_t(1) << 40);
  EXPECT_EQ(GameData::TotalExp(), 2147483647) << "experience saturates";
  EXPECT_EQ(Events("LevelUp").back(), R"({"22":""})");
  EXPECT_FALSE(dm::Prefs::ReadBlob("SavedValues")) << "experience alone does not store";
}

TEST_F(StateTest, MoneyRule) {
  // Only a rise adds to the total, and only by its difference: 0 to 100 adds 100, 100 to 50 adds
  // nothing, 50 to 300 adds 250, which makes 350.
  GameData::SetMoney(100);
  EXPECT_EQ(GameData::TotalMoney(), 100);
  GameData::SetMoney(50);
  EXPECT_EQ(GameData::TotalMoney(), 100);
  GameData::SetMoney(300);
  EXPECT_EQ(GameData::TotalMoney(), 350);
  GameData::SetTotalMoney(2147483000);
  GameData::SetMoney(2147483647);
  EXPECT_EQ(GameData::TotalMoney(), 2147483647) << "the total saturates";
  EXPECT_FALSE(dm::Prefs::ReadBlob("SavedValues"));
}

TEST_F(StateTest, FriendListIsStoredEncodedInPreferenceAndRecord) {
  EXPECT_TRUE(GameData::FriendList().empty());
  EXPECT_TRUE(GameData::AddFriend("1A", "Bob"));
  EXPECT_EQ(dm::Prefs::GetString("FriendList"), "AwY=|1A,Bob");
  EXPECT_EQ(GameData::SavedValues().FriendList, "AwY=|1A,Bob");
  EXPECT_TRUE(dm::Prefs::ReadBlob("SavedValues")) << "the record is stored with it";

  EXPECT_TRUE(GameData::AddFriend("1A", "Bob"));  // already there: no change
  EXPECT_EQ(GameData::FriendList(), std::vector<std::string>{"1A,Bob"});
  EXPECT_TRUE(GameData::AddFriend("2B", "Eve, the 2nd"));
  EXPECT_TRUE(GameData::AddFriend("1A", "Robert"));  // rename, no new entry
  EXPECT_EQ(GameData::FriendList(), (std::vector<std::string>{"1A,Robert", "2B,Eve, the 2nd"}));

  // The setter keeps duplicate ids as given. Removal then takes a single entry, the last with that
  // id, so 1A,Z goes and 1A,X stays.
  GameData::SetFriendList({"1A,X", "2B,Y", "1A,Z"});
  EXPECT_TRUE(GameData::RemoveFriend("1A"));
  EXPECT_EQ(GameData::FriendList(), (std::vector<std::string>{"1A,X", "2B,Y"}));
  // Removing an id that is not in the list counts as success, as does adding one already there.
  EXPECT_TRUE(GameData::RemoveFriend("nobody"));

  // The record's copy wins over a preference that went missing.
  dm::Prefs::DeleteKey("FriendList");
  EXPECT_EQ(GameData::FriendList(), (std::vector<std::string>{"1A,X", "2B,Y"}));
}

TEST_F(StateTest, FriendListLimitAndUnstorableNames) {
  std::vector<std::string> full;
  // Leaves exactly one free place, so the next add fills the list and the one after it must be
  // refused.
  for (int i = 0; i < GameConstants::MaxFriends - 1; ++i) full.push_back(std::to_string(i) + ",f");
  GameData::SetFriendList(full);
  EXPECT_TRUE(GameData::AddFriend("X", "thirtieth"));
  EXPECT_FALSE(GameData::AddFriend("Y", "thirty-first"));
  EXPECT_EQ(GameData::FriendList().size(), 30u);

  GameData::SetFriendList({"1A,Bob"});
  dmtest::LogCapture log;
  // The entry is too long to be stored, so the add must report failure and leave both the list and
  // the record's copy as they were.
  EXPECT_FALSE(GameData::AddFriend("2B", std::string(300, 'n'))) << "a failed write is no success";
  EXPECT_EQ(GameData::FriendList(), std::vector<std::string>{"1A,Bob"});
  EXPECT_EQ(GameData::SavedValues().FriendList, "AwY=|1A,Bob");
}

TEST_F(StateTest, UserIdIsMadeOnceFromTheDevice) {
  struct Case {
    const char* device;
    const char* id;
  };
  // The id is the first four bytes of the device id in reverse order, in upper-case hex without
  // leading zeros: a, b, c, d are 61, 62, 63, 64 and give 64636261. Bytes count, not characters,
  // so the é contributes only its first byte, C3. An empty device id gives 0.
  const Case cases[] = {
      {"abcdefgh", "64636261"}, {"abc\xc3\xa9xyz", "C3636261"}, {"\x01", "1"}, {"", "0"}};
  for (auto& c : cases) {
    // The id is kept in preferences, so without this wipe each row would get the first row's id
    // back.
    dm::Prefs::DeleteAll();
    dm::Settings::Set("device.id", c.device);
    EXPECT_EQ(GameData::UserID(), c.id) << c.device;
    EXPECT_EQ(dm::Prefs::GetInt("isUserIDSetted"), 1);
  }
  dm::Settings::Set("device.id", "zzzz");
  EXPECT_EQ(GameData::UserID(), "0") << "made once per install";
}

struct LoadFixture : StateTest {
  void TearDown() override {
    dm::SaveKit::SetStandIn(std::nullopt);
    StateTest::TearDown();
  }
  void StoreRecord(const SavedValues& v) {
    dm::SaveKit::Save("SavedValues", v.Serialize(), true, nullptr);
  }
  // Makes every write to the blobs table fail as a full disk would.
  static void FillTheDisk(bool full) {
    // This is a second connection to the database file, so the test must have called Prefs::Open()
    // first. The trigger is part of the database's schema and keeps refusing inserts on every
    // connection until the call with false drops it.
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(dm::Prefs::DatabasePath().c_str(), &raw), SQLITE_OK);
    const char* sql = full ? "CREATE TRIGGER full BEFORE INSERT ON blobs "
                             "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END;"
                           : "DROP TRIGGER full;";
    ASSERT_EQ(sqlite3_exec(raw, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(raw);
  }
  // The failure popups opened, while a popup hub stands.
  void WatchPopups() {
    GameHooks::openFailurePopup = [this](const std::string& key) {
      // False tells the hub that no popup was opened, as before the menu exists. The failure must
      // then be told in some other way.
      if (!hubStands) return false;
      popups.push_back(key);
      return true;
    };
  }
  // Read at each popup request, so a test can change it after WatchPopups().
  bool hubStands = true;
  std::vector<std::string> popups;
};

TEST_F(LoadFixture, NothingStoredIsAFreshMigratedRecord) {
  GameData::Load();
  auto& v = GameData::SavedValues();
  EXPECT_EQ(v.carInfos.size(), GameData::carInfos().size());
  EXPECT_TRUE(v.LoadAva(0));
  EXPECT_FALSE(GameData::PendingLoadFailure());
  EXPECT_FALSE(dm::Prefs::ReadBlob("SavedValues")) << "the first load stores nothing";
}

TEST_F(LoadFixture, SaveThenLoadKeepsProgressAndMigratesOlderRecords) {
  SavedValues old;
  old.Money = 750;
  old.TotalExp = 1200;
  // An empty name is replaced on load with one beginning with "player".
  old.playerProfile.playerName = "";
  // The record knows only two cars. Loading must add the rest of the catalogue while these keep
  // their values, such as the 0.6 suspension checked below.
  old.carInfos.push_back(SavedValues::CarInfo("CAR_BOLT", true, 0.2f, 0.6f, 1, 2, false));
  old.carInfos.push_back(SavedValues::CarInfo("CAR_ROOK", false, 0, 0.25f, 0, 0, false));
  StoreRecord(old);
  GameData::Load();
  auto& v = GameData::SavedValues();
  EXPECT_EQ(v.Money, 750);
  EXPECT_EQ(GameData::Level(), 2);
  EXPECT_EQ(v.carInfos.size(), GameData::carInfos().size());
  EXPECT_FLOAT_EQ(v.carInfos[0].Suspension, 0.6f);
  std::string name = v.playerProfile.playerName;
  EXPECT_EQ(name.substr(0, 6), "player");
  EXPECT_EQ(v.savedAvas, std::vector<bool>{true});

  // The replaced name reaches storage with the next save.
  GameData::SetMoney(900);
  GameData::Save();
  // Without the reset the checks below could pass on the values still in memory.
  GameData::ResetInstance();
  GameData::Load();
  EXPECT_EQ(GameData::Money(), 900);
  EXPECT_EQ(GameData::PlayerName(), name);
}

TEST_F(LoadFixture, UnreadableRecordIsKeptAsideAndThePlayerIsTold) {
  SavedValues v;
  v.Money = 5000;
  StoreRecord(v);
  std::string stored = *dm::Prefs::ReadBlob("SavedValues");
  std::string tampered = stored;
  // One flipped bit in the middle is enough to make the sealed record unreadable.
  tampered[tampered.size() / 2] ^= 0x10;
  SavedValues future;
  std::string futureBytes = future.Serialize();
  // Byte 4 holds the format version. These bytes are then sealed with the right key, so the record
  // opens and is refused only for its version.
  futureBytes[4] = char(SavedValues::kVersion + 1);
  struct Case {
    const char* what;
    std::function<void()> arrange;
  };
  const Case cases[] = {
      {"tampered ciphertext", [&] { dm::Prefs::WriteBlob("SavedValues", tampered); }},
      {"record of a later version",
       [&] { dm::SaveKit::Save("SavedValues", futureBytes, true, nullptr); }},
      {"another install's key",
       [&] {
         // The good record goes back first, so the wrong key is the only thing that fails in this
         // row.
         dm::Prefs::WriteBlob("SavedValues", stored);
         dm::Settings::Set("save.key", std::string(64, 'f'));
       }},
  };
  for (auto& c : cases) {
    GameData::ResetInstance();
    // Has to come before the row is arranged, because the stored bytes were sealed without this
    // override and the second row seals its own record.
    dm::Settings::Unset("save.key");
    c.arrange();
    std::string before = *dm::Prefs::ReadBlob("SavedValues");
    dmtest::LogCapture log;
    GameData::Load();
    EXPECT_EQ(log.CountAlerts(), 1u) << c.what;
    EXPECT_EQ(GameData::PendingLoadFailure(), "save_unreadable") << c.what;
    EXPECT_EQ(GameData::Money(), 0) << c.what;
    EXPECT_EQ(GameData::SavedValues().carInfos.size(), GameData::carInfos().size()) << c.what;
    // Loading must leave the stored bytes alone even though it now plays a fresh record. The copy
    // under the other key must match them byte for byte.
    EXPECT_EQ(*dm::Prefs::ReadBlob("SavedValues"), before) << c.what << ": load wrote over it";
    ASSERT_FALSE(GameData::LastKeptAsideKey().empty()) << c.what;
    EXPECT_EQ(*dm::Prefs::ReadBlob(GameData::LastKeptAsideKey()), before) << c.what;
  }
}

TEST_F(LoadFixture, UnreadableRecordThatCannotBeKeptAsideIsNeverWrittenOver) {
  ASSERT_TRUE(dm::Prefs::Open());
  dm::Prefs::WriteBlob("SavedValues", "DMS1 not a sealed record at all, but the player's");
  // The store takes the record's own key but refuses any copy beside it.
  sqlite3* raw = nullptr;
  // The trigger lets the record's own key through, so a save would succeed here. The bytes stay
  // unchanged only because the hub itself holds back from writing.
  ASSERT_EQ(sqlite3_open(dm::Prefs::DatabasePath().c_str(), &raw), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(raw,
                         "CREATE TRIGGER no_copies BEFORE INSERT ON blobs WHEN NEW.key <> "
                         "'SavedValues' BEGIN SELECT RAISE(ABORT, 'disk full'); END;",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(raw);
  std::string before = *dm::Prefs::ReadBlob("SavedValues");
  dmtest::LogCapture log;
  GameData::Load();
  EXPECT_EQ(log.CountAlerts(), 1u);
  EXPECT_TRUE(log.Contains(
      "nor copied aside (disk full); this run plays a fresh record and saves nothing"));
  GameData::SetMoney(10);
  GameData::Save();
  // The second save fails silently, which gives two alerts in all: one from the load and one from
  // the first save.
  GameData::Save();
  EXPECT_EQ(*dm::Prefs::ReadBlob("SavedValues"), before);
  EXPECT_EQ(log.CountAlerts(), 2u) << "the first save that cannot be made is told, once";
  EXPECT_TRUE(
      log.Contains("could not be saved: the unreadable stored record could not be kept aside; "
                   "nothing is written over it in this run"));
}

TEST_F(LoadFixture, SaveClearsThePendingSaveOnlyWhenItWentThrough) {
  SessionData* s = SessionData::Instance();
  s->isToSave = true;
  dm::Settings::Set("save.key", "broken");
  dmtest::LogCapture log;
  // The SaveComplete line is ordinary logging and not an alert, so it needs logging switched on.
  dm::Log::SetEnabled(true);
  GameData::Save();
  EXPECT_TRUE(log.Contains("[GameData].SaveComplete(SaveResult.Error)"));
  EXPECT_TRUE(s->isToSave);
  dm::Settings::Unset("save.key");
  GameData::Save();
  EXPECT_FALSE(s->isToSave);
}

TEST_F(LoadFixture, EveryFailedSaveIsToldOnceForEachCause) {
  ASSERT_TRUE(dm::Prefs::Open());
  GameData::Load();
  WatchPopups();
  dmtest::LogCapture log;
  dm::Log::SetEnabled(false);  // as in the game: only alerts reach the player
  dm::Settings::Set("save.key", "broken");
  GameData::Save();
  GameData::Save();
  EXPECT_EQ(log.CountAlerts(), 1u);
  EXPECT_TRUE(log.Contains("could not be saved: setting save.key is not 64 hex digits"));
  EXPECT_EQ(popups, std::vector<std::string>{"save_failed"});

  // Another cause is told once too; without a popup hub by its line only.
  dm::Settings::Unset("save.key");
  FillTheDisk(true);
  hubStands = false;
  GameData::Save();
  GameData::Save();
  EXPECT_EQ(log.CountAlerts(), 2u);
  EXPECT_TRUE(
      log.Contains("could not be saved: the store refused the write: database or disk is full"));
  // The hub refused the second popup, so the list still holds only save_failed from the first
  // cause.
  EXPECT_EQ(popups.size(), 1u);

  // The live record stays, and the next save that can go through stores it.
  FillTheDisk(false);
  GameData::SetMoney(70);
  GameData::Save();
  EXPECT_EQ(log.CountAlerts(), 2u);
  GameData::ResetInstance();
  GameData::Load();
  EXPECT_EQ(GameData::Money(), 70);
  dm::Prefs::Close();
}

TEST_F(LoadFixture, AKeyFileThatIsNotAKeyGivesAFreshCareerThatIsSaved) {
  ASSERT_TRUE(dm::Prefs::Open());
  // The record was sealed with a key this file no longer holds: it was cut short.
  dm::Settings::Set("save.key", std::string(64, 'a'));
  SavedValues v;
  v.Money = 5000;
  StoreRecord(v);
  dm::Settings::Unset("save.key");
  const std::string keyFile = dm::SaveKit::KeyFilePath();
  std::ofstream(keyFile, std::ios::binary) << "short";
  WatchPopups();
  hubStands = false;  // start-up: the menu is not there yet
  dmtest::LogCapture log;
  GameData::Load();
  // One line on the key from the kit, one on the record; the menu tells the record's fate,
  // which says more than the key's.
  EXPECT_EQ(log.CountAlerts(), 2u);
  EXPECT_TRUE(log.Contains(keyFile + ".damaged-"));
  EXPECT_EQ(GameData::PendingLoadFailure(), "save_unreadable");
  EXPECT_EQ(GameData::Money(), 0);
  ASSERT_FALSE(GameData::LastKeptAsideKey().empty());

  // With the hub standing, any further failure would open a popup, so the empty list below shows
  // that the save went through quietly.
  hubStands = true;
  GameData::SetMoney(900);
  GameData::Save();
  EXPECT_EQ(log.CountAlerts(), 2u) << "the fresh career saves without a word";
  EXPECT_TRUE(popups.empty());
  GameData::ResetInstance();
  GameData::Load();
  EXPECT_EQ(GameData::Money(), 900);
  EXPECT_FALSE(GameData::PendingLoadFailure());
  dm::Prefs::Close();
}

TEST_F(LoadFixture, AKeyFileReplacedAtASaveIsToldOnce) {
  for (bool hub : {true, false}) {
    GameData::ResetInstance();
    // A folder of its own each time: a key once read is remembered.
    const std::string dir = dmtest::TempDir("keys");
    dm::Application::Configure(dir, "default");
    dm::Application::EnsureDataFolder();
    // An in-memory store starts empty, so the load finds no record and the first save is the first
    // step that needs the key.
    dm::Prefs::OpenInMemory();
    std::ofstream(dm::SaveKit::KeyFilePath(), std::ios::binary) << "";
    popups.clear();
    WatchPopups();
    hubStands = hub;
    GameData::Load();  // nothing stored: the key is not needed yet
    GameData::Save();
    GameData::Save();
    if (hub) {
      EXPECT_EQ(popups, std::vector<std::string>{"save_key_replaced"});
      EXPECT_FALSE(GameData::PendingLoadFailure());
    } else {
      EXPECT_TRUE(popups.empty());
      // With no hub to open a popup, the text is held as a pending failure for the menu to take.
      EXPECT_EQ(GameData::TakeLoadFailure(), "save_key_replaced") << "told when the menu stands";
    }
    std::filesystem::remove_all(dir);
  }
}

TEST_F(LoadFixture, AnUnreadableRecordIsKeptAsideOnceNotOncePerStart) {
  ASSERT_TRUE(dm::Prefs::Open());
  dm::WallClock::SetFixed(*dm::WallClock::Parse("2026-12-26 10:00:00"));
  const std::string junk = "DMS1 not a record this game can open, but it may be one day";
  auto start = [] {
    GameData::ResetInstance();
    GameData::Load();
    EXPECT_EQ(GameData::PendingLoadFailure(), "save_unreadable");
    // Moves the clock on a minute, so that two starts never share a moment and the list of copies
    // cannot stay the same merely for that reason.
    dm::WallClock::Advance(std::chrono::seconds(60));
    return dm::Prefs::BlobKeys("SavedValues.unreadable-");
  };
  dm::Prefs::WriteBlob("SavedValues", junk);
  auto first = start();
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(start(), first) << "the same bytes again: no second copy";
  EXPECT_EQ(GameData::LastKeptAsideKey(), first[0]);

  // Other bytes are kept beside; then the first bytes again differ from the newest copy.
  dm::Prefs::WriteBlob("SavedValues", junk + " (changed)");
  EXPECT_EQ(start().size(), 2u);
  dm::Prefs::WriteBlob("SavedValues", junk);
  auto all = start();
  // Only the newest copy is compared with the stored bytes. The order junk, changed, junk
  // therefore gives three copies, and one more start on the same junk adds none.
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(dm::Prefs::ReadBlob(GameData::LastKeptAsideKey()), junk);
  EXPECT_EQ(start().size(), 3u);
  // Gives the clock back, since the fixed time would otherwise stay in force for later tests.
  dm::WallClock::Set(nullptr);
  dm::Prefs::Close();
}

TEST_F(LoadFixture, AKitAnsweringEmptyDataStoresTheHeldRecordUnchanged) {
  std::vector<std::string> stored;
  dm::SaveKit::SetStandIn(dm::SaveKit::StandIn{
      [&](const std::string& key, const std::string& bytes, bool encrypt, const auto& done) {
        EXPECT_EQ(key, "SavedValues");
        EXPECT_TRUE(encrypt);
        stored.push_back(bytes);
        if (done) done(dm::SaveResult::Success, "");
      },
      [](const std::string&, bool, const auto& done) {
        done(std::nullopt, dm::SaveResult::EmptyData, "");
      }});
  GameData::SavedValues().Money = 321;  // what the hub holds before the load
  // Taken before the load, so that equal bytes afterwards prove the load changed nothing in the
  // record.
  const std::string held = GameData::SavedValues().Serialize();
  GameData::Load();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0], held);
  EXPECT_EQ(GameData::SavedValues().Serialize(), held) << "kept as it was, not migrated";
  EXPECT_TRUE(GameData::SavedValues().carInfos.empty());
  EXPECT_FALSE(GameData::PendingLoadFailure());
}

TEST_F(StateTest, StartUpRemovesHalfMadeKeyFilesOfRunsThatDied) {
  dm::Application::EnsureDataFolder();
  // The child exits at once and waitpid collects it, so its id no longer names a process. Without
  // the wait it would stay a zombie and still appear to exist. _exit keeps the child from running
  // the test program's own exit handlers.
  pid_t dead = fork();
  if (dead == 0) _exit(0);
  ASSERT_GT(dead, 0);
  waitpid(dead, nullptr, 0);
  const std::string leftover = dm::SaveKit::KeyFilePath() + ".new-" + std::to_string(dead);
  std::ofstream(leftover) << "half";
  GameData::Init();
  EXPECT_FALSE(std::filesystem::exists(leftover));
}

TEST_F(StateTest, EveryTextOfASaveThatFailsIsThereInEveryLanguage) {
  auto doc = dm::Resources::LoadJson("Texts/Localization");
  for (const std::string& key :
       {GameData::kLoadFailureText, GameData::kSaveFailedText, GameData::kKeyReplacedText}) {
    // Stops here when the key is missing, so the loop below never looks up languages in a text
    // that is not there.
    ASSERT_TRUE(doc["texts"].contains(key)) << key;
    for (auto& lang : dm::Localization::Languages())
      EXPECT_TRUE(doc["texts"][key].contains(lang)) << key << " in " << lang;
  }
}

TEST_F(StateTest, InitCountsSessionsAndReportsThem) {
  EXPECT_TRUE(GameData::FirstLaunch());
  GameData::Init();
  EXPECT_EQ(GameData::SessionCount(), 1);
  EXPECT_FALSE(GameData::FirstLaunch());
  // Init counts a session at each call, so a second call in the same process reports 2.
  GameData::Init();
  EXPECT_EQ(Events("SessionsCount"), (std::vector<std::string>{R"({"1":""})", R"({"2":""})"}));
}

TEST_F(StateTest, DailyRewardIsOfferedOncePerRun) {
  struct Case {
    int lastDay;
    bool waiting;
    int shows;
  };
  // After day 3 the reward is offered once, and after day 14 there is nothing to offer, yet both
  // mark the run as done. While the calendar waits for the next day nothing is shown and the mark
  // stays unset, so a later call in the same run can still offer it.
  const Case cases[] = {{3, false, 1}, {14, false, 0}, {3, true, 0}};
  for (auto& c : cases) {
    // The calendar, the preferences and the session mark all outlive a row, so each must be
    // cleared before the next.
    dm::DailyCalendar::Reset();
    dm::Prefs::DeleteAll();
    SessionData::Instance()->DailyRewardWasShown = false;
    GameData::SetDalyRewardDayCollected(c.lastDay);
    if (c.waiting) dm::DailyCalendar::MoveToNextDay();
    GameData::ShowSessionFirstDailyRewardPopup();
    GameData::ShowSessionFirstDailyRewardPopup();
    EXPECT_EQ(dm::DailyCalendar::ShownCount(), c.shows) << c.lastDay;
    EXPECT_EQ(SessionData::Instance()->DailyRewardWasShown, !c.waiting) << c.lastDay;
  }
}

TEST_F(StateTest, CarsAndTemplates) {
  GameData::Load();
  auto& cars = GameData::carInfos();
  auto* saved = GameData::GetCar(cars[0].prefsName);
  ASSERT_NE(saved, nullptr);
  EXPECT_FALSE(GameData::IsCarOpened(cars[0].prefsName));
  GameData::UnlockCar(cars[0].prefsName);
  EXPECT_TRUE(GameData::IsCarOpened(cars[0].prefsName));
  EXPECT_EQ(GameData::GetCar("NO_SUCH_CAR"), nullptr);
  // Unlocking changes only the live record; storing it takes a separate save.
  EXPECT_FALSE(dm::Prefs::ReadBlob("SavedValues"));

  dmtest::LogCapture log;
  // The size is the first index past the end, and it must give null and a log line.
  EXPECT_EQ(GameData::LoadCarPrefab(static_cast<int>(cars.size())), nullptr);
  EXPECT_TRUE(log.Contains("WTF CAR INDEX"));

  // Every car made from the template the catalogue hands out knows its entry.
  struct Stats : CarEntryHolder {
    std::string told;
    void SetCatalogueEntry(const Quorvel::CarInfo& entry) override { told = entry.prefsName; }
  };
  // Only the second catalogue car gets a template. The first stays without one, which the pool
  // check at the end depends on.
  engine().RegisterTemplate("ReadyCars/" + cars[1].prefabName, [] {
    dm::GameObject* go = dm::CreateObject("c");
    go->AddComponent<Stats>();
    return go;
  });
  dm::TemplateRef tpl = GameData::LoadCarPrefab(1);
  ASSERT_NE(tpl, nullptr);
  EXPECT_EQ(tpl->path(), "ReadyCars/" + cars[1].prefabName);
  EXPECT_EQ(GameData::LoadCarPrefab(1), tpl) << "loaded once, kept in the entry";
  // Two instances show that the entry is handed over at each instantiation, not just when the
  // template is loaded.
  for (int i = 0; i < 2; ++i) {
    dm::GameObject* car = engine().Instantiate(*tpl);
    ASSERT_TRUE(car && car->GetComponent<Stats>());
    EXPECT_EQ(car->GetComponent<Stats>()->told, cars[1].prefsName);
  }
  // The networking service's pool gets the car templates that load, under their names.
  GameData::RegisterCarsForOnline();
  EXPECT_TRUE(GameData::onlineCarsRegistered());
  EXPECT_TRUE(dm::Network::HasTemplate(cars[1].prefabName));
  EXPECT_FALSE(dm::Network::HasTemplate(cars[0].prefabName)) << "no template, nothing pooled";
}

TEST_F(StateTest, OlderStoredValues) {
  EXPECT_EQ(GameData::Fuel(), 10);
  GameData::SetFuel(3);
  EXPECT_EQ(dm::Prefs::GetInt("PlayerFuel"), 3);
  EXPECT_EQ(GameData::Fuel(), 10);
  EXPECT_EQ(GameData::TestDriveCar(), "L04");
  GameData::SetTestDriveCar("CAR_NYX");
  EXPECT_EQ(dm::Prefs::GetInt("CAR_NYX_test_drive_was_taken"), 1);
  GameData::UnlockItem("Rim3");
  EXPECT_TRUE(GameData::IsItemUnlocked("Rim3"));
  EXPECT_EQ(GameData::GetTotalCoinsOnMap("NEWFREEMODE"), 275);
  EXPECT_EQ(GameData::GetTotalCoinsOnMap("City"), 72);
  EXPECT_EQ(GameData::GetTotalCoinsOnMap("Elsewhere"), 0);
  EXPECT_TRUE(GameData::AddAvatar(4));
  // Unlike adding a friend, adding an avatar already owned answers false.
  EXPECT_FALSE(GameData::AddAvatar(4));
  EXPECT_EQ(GameData::AvatarList(), std::vector<int>{4});
  // 3001 is the first total of level 3, the level that submitting must remember.
  GameData::SavedValues().TotalExp = 3001;
  GameData::SubmitLevelAchieve();
  EXPECT_EQ(GameData::lastLevel(), 3);
  GameData::ResetAllGameData();
  EXPECT_FALSE(dm::Prefs::HasKey("PlayerFuel"));
}

TEST_F(StateTest, SettingsDefaultsAndStoredValues) {
  EXPECT_FLOAT_EQ(GameData::FPSLimit(), 1.0f);
  EXPECT_EQ(GameData::Units(), 0);
  EXPECT_EQ(GameData::ControlType(), 0);
  EXPECT_FLOAT_EQ(GameData::VolumeFx(), 0.5f);
  EXPECT_FLOAT_EQ(GameData::VolumeMusic(), 0.5f);
  EXPECT_FLOAT_EQ(GameData::Gyro(), 0.5f);
  EXPECT_EQ(GameData::PlayerCar(), 8);
  // No quality is stored yet, so the default follows the device's memory: 4500 MB still gives 0
  // and 6144 MB gives 1. This has to run before SetGraphicQuality below.
  for (auto [memory, quality] : {std::pair{"4096", 0}, {"4500", 0}, {"6144", 1}}) {
    dm::Settings::Set("device.memory_mb", memory);
    EXPECT_EQ(GameData::GraphicQuality(), quality) << memory;
  }
  GameData::SetFPSLimit(0.5f);
  // The limit is a fraction, and 0.5 gives 30 frames a second.
  EXPECT_EQ(engine().targetFrameRate(), 30);
  GameData::SetGraphicQuality(0);
  EXPECT_TRUE(GameData::AppliedVehicleSettings().dontUseSkidmarks);
  EXPECT_TRUE(GameData::AppliedVehicleSettings().dontUseAnyParticleEffects);
  GameData::SetGraphicQuality(2);
  EXPECT_FALSE(GameData::AppliedVehicleSettings().dontUseSkidmarks);
  EXPECT_EQ(GameData::QualityLevel(), 2);
  GameData::SetUnits(1);
  GameData::SetControlType(2);
  EXPECT_EQ(GameData::AppliedVehicleSettings().units, 1);
  EXPECT_EQ(GameData::AppliedVehicleSettings().mobileController, 2);
  // Zero and negative values are stored as 0.0001, because the decibel curve takes a logarithm,
  // which has no value at 0.
  GameData::SetVolumeFx(0);
  EXPECT_FLOAT_EQ(dm::Prefs::GetFloat("VolumeFx"), 0.0001f);
  GameData::SetVolumeFx(-3);
  EXPECT_FLOAT_EQ(GameData::VolumeFx(), 0.0001f);
  GameData::SetVolumeMusic(0.8f);
  EXPECT_FLOAT_EQ(dm::Prefs::GetFloat("VolumeMusic"), 0.8f);
}

TEST(VolumeCurve, DecibelsFromSliderValues) {
  struct Case {
    float v, max, db;
  };
  // The value is held between 0.0001 and 1, then turned into 20 * log10(v), so 0.5 gives -6.0206
  // and 0.0001 gives -80. A higher max stretches the curve while its floor stays at -80: with max
  // 10, 0.1 gives -20 * 90 / 80 + 10 = -12.5.
  const Case cases[] = {{1, 0, 0},         {0.5f, 0, -6.0206f}, {0.1f, 0, -20},
                        {0.0001f, 0, -80}, {0, 0, -80},         {-1, 0, -80},
                        {2, 0, 0},         {1, 10, 10},         {0.1f, 10, -12.5f}};
  for (auto& c : cases) EXPECT_NEAR(GameData::ValueToVolume(c.v, c.max), c.db, 1e-3) << c.v;
}

}  // namespace
