// Saving and loading the player record (encode, seal, one SQLite write) against a plain SQLite
// write and read of the same bytes, in the same run and the same kind of database file.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <filesystem>

#include "platform/engine.h"
#include "platform/save.h"
#include "platform/typed_prefs.h"
#include "state/SavedValues.h"

namespace {

SavedValues BigRecord() {
  SavedValues v;
  v.Money = 123456;
  v.TotalMoney = 999999;
  v.TotalExp = 54321;
  v.playerProfile = SavedValues::PlayerProfile("player4242", 3);
  for (int i = 0; i < 9; ++i) {
    SavedValues::CarInfo c("CAR_" + std::to_string(i), i % 2 == 0, 0.3f, 0.25f, 1, 2, i == 6);
    c.EngineSaved = c.BrakeSaved = c.NitroSaved = c.DurabilitySaved = i;
    for (int k = 0; k < 6; ++k) c.SaveRim(k), c.SaveSkin(k);
    v.carInfos.push_back(c);
  }
  for (int mode = 0; mode < 3; ++mode)
    for (int race = 0; race < 10; ++race) {
      auto& r = v.GetRace(mode, 0, race);
      r.time = 60.0f + race;
      r.goal = race;
      r.SaveCoin(20);
      r.SaveTarget(3);
    }
  std::vector<std::string> friends;
  for (int i = 0; i < 30; ++i)
    friends.push_back(std::to_string(1000000 + i) + ",Friend " + std::to_string(i));
  v.FriendList = *dm::TypedPrefs::EncodeStringArray(friends);
  v.SaveAva(5);
  return v;
}

struct Store {
  std::string dir;
  Store() {
    dir = (std::filesystem::temp_directory_path() / ("dentmoor-bench-" + std::to_string(getpid())))
              .string();
    std::filesystem::remove_all(dir);
    dm::Application::Configure(dir, "bench");
    dm::Prefs::Open();
  }
  ~Store() {
    dm::Prefs::Close();
    std::filesystem::remove_all(dir);
  }
};

void BM_SaveRecord(benchmark::State& state) {
  Store store;
  SavedValues v = BigRecord();
  for (auto _ : state) {
    dm::SaveKit::Save("SavedValues", v.Serialize(), true, nullptr);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(v.Serialize().size()));
}

void BM_LoadRecord(benchmark::State& state) {
  Store store;
  SavedValues v = BigRecord();
  dm::SaveKit::Save("SavedValues", v.Serialize(), true, nullptr);
  for (auto _ : state) {
    dm::SaveKit::Load("SavedValues", true,
                      [](std::optional<std::string> b, dm::SaveResult, const std::string&) {
                        auto r = SavedValues::Deserialize(*b, nullptr);
                        benchmark::DoNotOptimize(r);
                      });
  }
}

// The baseline: the same bytes written and read with one plain statement each.
struct PlainDb {
  Store store;
  sqlite3* db = nullptr;
  PlainDb() {
    std::string path = store.dir + "/plain.db";
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db,
                 "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
                 "CREATE TABLE IF NOT EXISTS blobs(key TEXT PRIMARY KEY, data BLOB NOT NULL);",
                 nullptr, nullptr, nullptr);
  }
  ~PlainDb() { sqlite3_close(db); }
};

void BM_PlainSqliteWrite(benchmark::State& state) {
  PlainDb p;
  std::string bytes = BigRecord().Serialize();
  for (auto _ : state) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(p.db,
                       "INSERT INTO blobs(key, data) VALUES('SavedValues', ?1) "
                       "ON CONFLICT(key) DO UPDATE SET data=excluded.data",
                       -1, &st, nullptr);
    sqlite3_bind_blob(st, 1, bytes.data(), static_cast<int>(bytes.size()), SQLITE_STATIC);
    sqlite3_step(st);
    sqlite3_finalize(st);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}

void BM_PlainSqliteRead(benchmark::State& state) {
  PlainDb p;
  std::string bytes = BigRecord().Serialize();
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(p.db, "INSERT INTO blobs(key, data) VALUES('SavedValues', ?1)", -1, &st,
                     nullptr);
  sqlite3_bind_blob(st, 1, bytes.data(), static_cast<int>(bytes.size()), SQLITE_STATIC);
  sqlite3_step(st);
  sqlite3_finalize(st);
  for (auto _ : state) {
    sqlite3_prepare_v2(p.db, "SELECT data FROM blobs WHERE key = 'SavedValues'", -1, &st, nullptr);
    sqlite3_step(st);
    std::string out(static_cast<const char*>(sqlite3_column_blob(st, 0)),
                    static_cast<size_t>(sqlite3_column_bytes(st, 0)));
    benchmark::DoNotOptimize(out);
    sqlite3_finalize(st);
  }
}

}  // namespace

BENCHMARK(BM_PlainSqliteWrite);
BENCHMARK(BM_SaveRecord);
BENCHMARK(BM_PlainSqliteRead);
BENCHMARK(BM_LoadRecord);
BENCHMARK_MAIN();
