// The player record: growth on demand, the migrating copy, and the stored form.
#include "state/GameData.h"
#include "state/SavedValues.h"
#include "tests/state/state_fixture.h"

namespace {

using dmtest::StateTest;

// Exercises the player record at three points: lists that grow when an index is asked for, the
// copy Migrate makes, and the byte form. The plain tests build SavedValues by hand, while the
// StateTest ones also need GameData, whose car catalogue Migrate is measured against. FullRecord
// feeds both form tests, so the round trip and the damaged cases start from the same bytes.
TEST(SavedRecord, FlagListsGrowOnDemandAndNeverClear) {
  SavedValues::SavedRace race;
  EXPECT_FALSE(race.LoadCoin(5));
  // A read grows the list too: asking for index 5 leaves six flags, all false.
  EXPECT_EQ(race.coins, std::vector<bool>(6, false));
  race.SaveCoin(2);
  // Saving the same flag twice must leave it set; a toggle would fail here.
  race.SaveCoin(2);
  EXPECT_TRUE(race.LoadCoin(2));
  EXPECT_EQ(race.coins.size(), 6u);
  race.SaveTarget(0);
  EXPECT_EQ(race.targets, std::vector<bool>{true});
  // A negative index adds nothing and reads as not set.
  EXPECT_FALSE(race.LoadCoin(-1));
  race.SaveCoin(-3);
  EXPECT_EQ(race.coins.size(), 6u);

  SavedValues::CarInfo car("CAR_X", false, 0, 0.25f, 0, 0, false);
  // Called only for its growth: index 3 on an empty list leaves four entries.
  car.GetSkin(3);
  EXPECT_EQ(car.skins.size(), 4u);
  car.SaveRim(1);
  EXPECT_EQ(car.rims, (std::vector<bool>{false, true}));
}

TEST(SavedRecord, GetRaceCreatesEveryEntryOnTheWay) {
  SavedValues v;
  // Indices are mode, stage, race, and each level grows to index + 1: 2, 1, 3 give sizes 3, 2 and
  // 4.
  SavedValues::SavedRace& r = v.GetRace(2, 1, 3);
  EXPECT_FLOAT_EQ(r.time, 9999);
  EXPECT_EQ(r.goal, 0);
  ASSERT_EQ(v.savedModes.size(), 3u);
  ASSERT_EQ(v.savedModes[2].savedStages.size(), 2u);
  EXPECT_EQ(v.savedModes[2].savedStages[1].savedRaces.size(), 4u);
  // Modes passed over on the way are created empty; only the asked path is filled.
  EXPECT_TRUE(v.savedModes[0].savedStages.empty());
  // The reference must reach the stored entry: a copy would leave the second lookup at 9999.
  r.time = 61.5f;
  EXPECT_FLOAT_EQ(v.GetRace(2, 1, 3).time, 61.5f);
  dmtest::LogCapture log;
  // A negative index still returns something writable, but the write lands outside the record and
  // adds no mode.
  v.GetRace(-1, 0, 0).time = 1;
  EXPECT_EQ(v.savedModes.size(), 3u);
}

// Cars are paired by position, not by name: the first three keep their OLD names, yet the total
// equals the catalogue size. The catalogue fills in from index 3 onwards.
TEST_F(StateTest, MigrationAppendsCatalogueCarsAndOwnsTheDefaults) {
  const auto& catalogue = GameData::carInfos();
  ASSERT_GE(catalogue.size(), 5u);
  SavedValues old;
  old.Money = 1234;
  old.TotalMoney = 5000;
  old.TotalExp = 3001;
  old.TotalKills = 7;
  old.playerProfile = SavedValues::PlayerProfile("Ada", 2);
  old.FriendList = "AwY=|1A,Bob";
  for (int i = 0; i < 3; ++i) {
    SavedValues::CarInfo c("OLD" + std::to_string(i), true, 0.5f, 0.9f, 2, 1, true);
    c.EngineSaved = 4;
    old.carInfos.push_back(c);
  }
  old.GetRace(0, 0, 1).time = 88;

  SavedValues v = SavedValues::Migrate(old);
  EXPECT_EQ(v.Money, 1234);
  EXPECT_EQ(v.TotalMoney, 5000);
  EXPECT_EQ(v.TotalExp, 3001);
  EXPECT_EQ(v.TotalKills, 7);
  EXPECT_EQ(v.playerProfile.playerName, "Ada");
  EXPECT_EQ(v.playerProfile.PlayerAva, 2);
  EXPECT_EQ(v.FriendList, "AwY=|1A,Bob");
  EXPECT_FLOAT_EQ(v.GetRace(0, 0, 1).time, 88);
  ASSERT_EQ(v.carInfos.size(), catalogue.size());
  for (int i = 0; i < 3; ++i) {
    auto& c = v.carInfos[i];
    EXPECT_EQ(c.Name, "OLD" + std::to_string(i));
    EXPECT_FLOAT_EQ(c.Suspension, 0.9f);
    EXPECT_EQ(c.EngineSaved, 4);
    EXPECT_EQ(c.RimNum, 2);
    // The old cars never had rim 0 or skin 0 saved, so these flags come from Migrate.
    EXPECT_TRUE(c.LoadRim(0) && c.LoadSkin(0));
  }
  for (size_t i = 3; i < catalogue.size(); ++i) {
    auto& c = v.carInfos[i];
    EXPECT_EQ(c.Name, catalogue[i].prefsName);
    EXPECT_EQ(c.IsUnlocked, catalogue[i].isUnlocked);
    EXPECT_FLOAT_EQ(c.Camber, 0);
    EXPECT_FLOAT_EQ(c.Suspension, 0.25f);
    EXPECT_FALSE(c.IsPremium);
    EXPECT_EQ(c.rims, std::vector<bool>{true});
    EXPECT_EQ(c.skins, std::vector<bool>{true});
  }
  EXPECT_EQ(v.savedAvas, std::vector<bool>{true});
}

TEST_F(StateTest, FirstLaunchRecordHasANameButStoresNothing) {
  SavedValues v = SavedValues::Migrate(SavedValues());
  const std::string& name = v.playerProfile.playerName;
  // Fatal, since the lines below cut the name at 6 and parse the rest: "player" plus four digits
  // makes ten characters.
  ASSERT_EQ(name.size(), 10u);
  EXPECT_EQ(name.substr(0, 6), "player");
  int n = std::stoi(name.substr(6));
  EXPECT_GE(n, 1000);
  EXPECT_LE(n, 9999);
  EXPECT_EQ(v.Money, 0);
  EXPECT_TRUE(v.LoadAva(0));
  EXPECT_EQ(v.carInfos.size(), GameData::carInfos().size());
  // Migrate only returns the new record; storing it is left to the caller.
  EXPECT_FALSE(dm::Prefs::ReadBlob("SavedValues").has_value());
}

// Values sit at the edges: negative money, the largest 32-bit int, a name with more bytes than
// characters, and flag lists with gaps. Each call builds an equal record, so a test may call it
// again instead of keeping one.
SavedValues FullRecord() {
  SavedValues v;
  v.Money = -5;
  v.TotalMoney = 2147483647;
  v.TotalExp = 77;
  v.TotalKills = 3;
  v.playerProfile = SavedValues::PlayerProfile("Фёдор, «A»", 3);
  SavedValues::CarInfo c("CAR_Q", true, 0.3f, 0.7f, 2, 1, true);
  c.EngineSaved = 1, c.DurabilitySaved = 2, c.NitroSaved = 3, c.BrakeSaved = 10;
  c.SaveRim(3);
  c.SaveSkin(0);
  v.carInfos = {c, SavedValues::CarInfo()};
  v.GetRace(2, 0, 1).time = 42.25f;
  v.GetRace(1, 0, 0).SaveCoin(9);
  v.GetRace(1, 0, 0).goal = 1;
  v.GetRace(1, 0, 0).SaveTarget(1);
  v.SaveAva(4);
  v.FriendList = "AwY=|1A,Bob";
  return v;
}

TEST(SavedRecordForm, RoundTripsEveryField) {
  SavedValues v = FullRecord();
  std::string error;
  auto back = SavedValues::Deserialize(v.Serialize(), &error);
  ASSERT_TRUE(back) << error;
  // Equal bytes cover what Serialize writes; the single checks below catch a field that is lost on
  // the way out as well.
  EXPECT_EQ(back->Serialize(), v.Serialize());
  EXPECT_EQ(back->playerProfile.playerName, "Фёдор, «A»");
  EXPECT_EQ(back->carInfos[0].BrakeSaved, 10);
  EXPECT_EQ(back->carInfos[0].rims, (std::vector<bool>{false, false, false, true}));
  EXPECT_FLOAT_EQ(back->GetRace(2, 0, 1).time, 42.25f);
  EXPECT_TRUE(back->GetRace(1, 0, 0).LoadCoin(9));
  EXPECT_TRUE(back->LoadAva(4));
  EXPECT_EQ(back->TotalMoney, 2147483647);
}

TEST(SavedRecordForm, DamagedFormsAreRefusedWithAReason) {
  std::string good = FullRecord().Serialize();
  // Overwrites bytes 4 to 7, lowest byte first, which is where the version sits after the four
  // leading bytes.
  auto withVersion = [&](uint32_t version) {
    std::string s = good;
    for (int k = 0; k < 4; ++k) s[4 + k] = char((version >> (8 * k)) & 0xFF);
    return s;
  };
  std::string hugeCount = good;
  // The car count sits after the header, four ints, the avatar and the name.
  size_t carCount = 8 + 16 + 4 + 4 + FullRecord().playerProfile.playerName.size();
  // With the name's 17 UTF-8 bytes the offset is 49. Four 0xFF bytes make the count far larger
  // than the data left.
  for (int k = 0; k < 4; ++k) hugeCount[carCount + k] = char(0xFF);
  struct Case {
    const char* what;
    std::string bytes;
    const char* reason;
  };
  // Ten bytes keep the 8-byte header whole and stop two bytes into the first int, so that case
  // passes the header check and fails on the read after it.
  const Case cases[] = {
      {"empty", "", "not a player record"},
      {"other data", "hello world, not a record", "not a player record"},
      {"cut short", good.substr(0, good.size() / 2), "past"},
      {"cut in the header", good.substr(0, 10), "ends inside"},
      {"trailing bytes", good + "x", "past its end"},
      {"future version", withVersion(SavedValues::kVersion + 1), "version"},
      {"version 0", withVersion(0), "version"},
      {"count past the data", hugeCount, "runs past"},
  };
  for (auto& c : cases) {
    // Fresh for each case, so an earlier message cannot satisfy a later check.
    std::string error;
    EXPECT_FALSE(SavedValues::Deserialize(c.bytes, &error)) << c.what;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
  }
}

}  // namespace
