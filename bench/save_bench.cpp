// Saving and loading the player record (encode, seal, one SQLite write; one read, open,
// decode) against a plain SQLite write and read of as many bytes, side by side in one loop and
// the same kind of database file. Read the `ratio` counters.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <string>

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

// What a sealed save stores: a four-byte mark, a fresh 24-byte nonce, the sealed record and its
// 16-byte tag. Every byte differs from one save to the next.
size_t SealedSize(const std::string& plain) {
  return 4 + 24 + plain.size() + 16;
}

// The baseline: as many bytes as the sealed record, written and read with one plain statement
// each, prepared once, in a database file of the same kind next to the game's. The write
// alternates two versions that differ in every byte, as the sealed record's fresh nonce makes
// them: SQLite skips pages whose bytes are unchanged, so writing the same bytes again would
// measure no write at all.
struct PlainDb {
  sqlite3* db = nullptr;
  sqlite3_stmt* write = nullptr;
  sqlite3_stmt* read = nullptr;
  std::array<std::string, 2> versions;
  size_t writes = 0;

  explicit PlainDb(const std::string& dir) {
    std::string path = dir + "/plain.db";
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db,
                 "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
                 "CREATE TABLE IF NOT EXISTS blobs(key TEXT PRIMARY KEY, data BLOB NOT NULL);",
                 nullptr, nullptr, nullptr);
    sqlite3_prepare_v2(db,
                       "INSERT INTO blobs(key, data) VALUES(?1, ?2) "
                       "ON CONFLICT(key) DO UPDATE SET data=excluded.data",
                       -1, &write, nullptr);
    sqlite3_prepare_v2(db, "SELECT data FROM blobs WHERE key = ?1", -1, &read, nullptr);
    std::string plain = BigRecord().Serialize();
    std::string a(SealedSize(plain), '\0');
    for (size_t i = 0; i < a.size(); ++i)
      a[i] = i < plain.size() ? plain[i] : static_cast<char>(i * 7);
    std::string b = a;
    for (char& c : b) c = static_cast<char>(c ^ 0x5a);
    versions = {a, b};
  }
  ~PlainDb() {
    sqlite3_finalize(write);
    sqlite3_finalize(read);
    sqlite3_close(db);
  }
  bool Write() {
    const std::string& bytes = versions[writes++ & 1];
    sqlite3_reset(write);
    sqlite3_bind_text(write, 1, "SavedValues", -1, SQLITE_STATIC);
    sqlite3_bind_blob(write, 2, bytes.data(), static_cast<int>(bytes.size()), SQLITE_STATIC);
    return sqlite3_step(write) == SQLITE_DONE;
  }
  bool Read() {
    sqlite3_reset(read);
    sqlite3_bind_text(read, 1, "SavedValues", -1, SQLITE_STATIC);
    if (sqlite3_step(read) != SQLITE_ROW) return false;
    std::string out(static_cast<const char*>(sqlite3_column_blob(read, 0)),
                    static_cast<size_t>(sqlite3_column_bytes(read, 0)));
    benchmark::DoNotOptimize(out);
    return true;
  }
};

using Clock = std::chrono::steady_clock;

void Report(benchmark::State& state, double kit, double plain) {
  double n = static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
  state.counters["kit_us"] = kit / n * 1e6;
  state.counters["plain_us"] = plain / n * 1e6;
  state.counters["ratio"] = plain > 0 ? kit / plain : 0;
}

// Each iteration saves the record once and writes the plain bytes once, timed apart.
void BM_SaveVersusPlainWrite(benchmark::State& state) {
  Store store;
  PlainDb plain(store.dir);
  SavedValues v = BigRecord();
  double kit = 0, bare = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    dm::SaveKit::Save("SavedValues", v.Serialize(), true, nullptr);
    auto t1 = Clock::now();
    if (!plain.Write()) state.SkipWithError("the plain write failed");
    auto t2 = Clock::now();
    kit += std::chrono::duration<double>(t1 - t0).count();
    bare += std::chrono::duration<double>(t2 - t1).count();
  }
  Report(state, kit, bare);
}

// Each iteration loads and decodes the record once and reads the plain bytes once.
void BM_LoadVersusPlainRead(benchmark::State& state) {
  Store store;
  PlainDb plain(store.dir);
  SavedValues v = BigRecord();
  dm::SaveKit::Save("SavedValues", v.Serialize(), true, nullptr);
  plain.Write();
  double kit = 0, bare = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    dm::SaveKit::Load("SavedValues", true,
                      [](std::optional<std::string> b, dm::SaveResult, const std::string&) {
                        auto r = SavedValues::Deserialize(*b, nullptr);
                        benchmark::DoNotOptimize(r);
                      });
    auto t1 = Clock::now();
    if (!plain.Read()) state.SkipWithError("the plain read found nothing");
    auto t2 = Clock::now();
    kit += std::chrono::duration<double>(t1 - t0).count();
    bare += std::chrono::duration<double>(t2 - t1).count();
  }
  Report(state, kit, bare);
}

}  // namespace

BENCHMARK(BM_SaveVersusPlainWrite);
BENCHMARK(BM_LoadVersusPlainRead);
BENCHMARK_MAIN();
