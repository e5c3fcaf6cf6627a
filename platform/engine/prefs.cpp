// The preference store: a cache in memory, written through to SQLite at every change.
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <variant>

#include "platform/engine.h"

namespace dm {

// Declared ahead because EnsureOpen needs it, while its definition calls Prefs::Close further
// down.
void OpenInMemoryImpl();

namespace {

using Value = std::variant<int, float, std::string>;

struct Store {
  // Null means that the store lives in memory only. It can be open and usable all the same, so
  // code tests this before any SQL.
  sqlite3* db = nullptr;
  std::string path;
  // Every preference read is answered from here; the table is read only by LoadAll, when the store
  // opens.
  std::map<std::string, Value> values;
  std::map<std::string, std::string> blobs;  // used only while in memory
  bool open = false;
  // The connection's statements, prepared at first use and kept until it closes: preparing
  // costs about as much as a small write.
  struct Prepared {
    sqlite3_stmt* st = nullptr;
    // True while a Stmt is using the statement, so a nested use of the same SQL doesn't reset it
    // midway.
    bool busy = false;
  };
  // A Stmt keeps a pointer to its entry, which a std::map leaves in place when others are added.
  // The transparent comparison allows lookup by string_view.
  std::map<std::string, Prepared, std::less<>> statements;
};

Store& S() {
  static Store s;
  return s;
}

// Opens the store on first use when nobody opened it: a game that forgot to is still safe.
void EnsureOpen() {
  if (!S().open) OpenInMemoryImpl();
}

// Runs one or more statements that return nothing of interest. A failure is raised as an alert,
// and SQLite's message must be released with sqlite3_free.
bool Exec(sqlite3* db, const char* sql) {
  char* err = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
    Log::Alert(std::string("preference store: ") + (err ? err : "error"));
    sqlite3_free(err);
    return false;
  }
  return true;
}

// One use of a statement on the store's connection: the kept one when it is free, else one of
// its own. Leaving resets it (which also ends the read a SELECT holds open) and drops its
// bindings.
class Stmt {
 public:
  // Ends in one of three states: borrowing a kept statement, owning a private one, or empty after
  // a failed prepare. Callers must test the object before they bind or step.
  Stmt(sqlite3* db, const char* sql) {
    auto& cache = S().statements;
    auto it = db == S().db ? cache.find(std::string_view(sql)) : cache.end();
    if (it != cache.end() && !it->second.busy) {
      kept_ = &it->second;
    } else {
      if (sqlite3_prepare_v2(db, sql, -1, &st_, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st_);
        st_ = nullptr;
        return;
      }
      // Only the first statement for this SQL is kept. If an entry exists but is busy, the new one
      // stays private and the destructor finalizes it.
      if (db == S().db && it == cache.end())
        kept_ = &cache.emplace(sql, Store::Prepared{st_}).first->second;
    }
    if (kept_) {
      kept_->busy = true;
      st_ = kept_->st;
    }
  }
  // A kept statement must outlive this object, so it is reset and handed back. Close finalizes it
  // later.
  ~Stmt() {
    if (!kept_) {
      sqlite3_finalize(st_);
      return;
    }
    sqlite3_reset(st_);
    sqlite3_clear_bindings(st_);
    kept_->busy = false;
  }
  // A copy would release the same statement twice.
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;
  sqlite3_stmt* get() { return st_; }
  explicit operator bool() const { return st_ != nullptr; }

 private:
  sqlite3_stmt* st_ = nullptr;
  Store::Prepared* kept_ = nullptr;
};

// Inserts the row or replaces it whole. Without a database there is nothing to do, since the
// callers have already updated the cache.
void WriteValue(const std::string& key, const Value& v) {
  auto& s = S();
  if (!s.db) return;
  Stmt st(s.db,
          "INSERT INTO prefs(key, type, ival, fval, sval) VALUES(?1, ?2, ?3, ?4, ?5) "
          "ON CONFLICT(key) DO UPDATE SET type=excluded.type, ival=excluded.ival, "
          "fval=excluded.fval, sval=excluded.sval");
  if (!st) {
    Log::Alert("preference store: can't write '" + key + "': " + sqlite3_errmsg(s.db));
    return;
  }
  sqlite3_bind_text(st.get(), 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  // The position in Value is what the file stores: 0 for int, 1 for float, 2 for string. LoadAll
  // relies on the same numbers, so reordering the variant would misread existing files.
  sqlite3_bind_int(st.get(), 2, static_cast<int>(v.index()));
  // Only the column for the held type is bound; the others stay NULL. When a key changes from an
  // int to a string, the update therefore clears its old ival.
  if (auto* i = std::get_if<int>(&v)) sqlite3_bind_int(st.get(), 3, *i);
  if (auto* f = std::get_if<float>(&v)) sqlite3_bind_double(st.get(), 4, *f);
  if (auto* t = std::get_if<std::string>(&v))
    sqlite3_bind_text(st.get(), 5, t->c_str(), static_cast<int>(t->size()), SQLITE_TRANSIENT);
  if (sqlite3_step(st.get()) != SQLITE_DONE)
    Log::Alert("preference store: can't write '" + key + "': " + sqlite3_errmsg(s.db));
}

// Replaces the cache with the table's rows. If the query can't be prepared, the cache is left
// empty.
void LoadAll() {
  auto& s = S();
  s.values.clear();
  Stmt st(s.db, "SELECT key, type, ival, fval, sval FROM prefs");
  if (!st) return;
  while (sqlite3_step(st.get()) == SQLITE_ROW) {
    // SQLite lets a text primary key be NULL: such a row (left by another tool) names nothing.
    const unsigned char* k = sqlite3_column_text(st.get(), 0);
    if (!k) {
      Log::Warning("preference store: skipped a row without a key");
      continue;
    }
    // The byte count is used rather than a search for the end, so a key with a zero byte inside
    // keeps its full length.
    std::string key(reinterpret_cast<const char*>(k),
                    static_cast<size_t>(sqlite3_column_bytes(st.get(), 0)));
    int type = sqlite3_column_int(st.get(), 1);
    // A type other than 0 or 1 is read as text, and a NULL text becomes an empty string.
    if (type == 0) {
      s.values[key] = sqlite3_column_int(st.get(), 2);
    } else if (type == 1) {
      s.values[key] = static_cast<float>(sqlite3_column_double(st.get(), 3));
    } else {
      const unsigned char* t = sqlite3_column_text(st.get(), 4);
      int n = sqlite3_column_bytes(st.get(), 4);
      s.values[key] =
          std::string(t ? reinterpret_cast<const char*>(t) : "", static_cast<size_t>(n));
    }
  }
}

}  // namespace

// Close drops whatever was held before, blobs included, and leaves db null, which is what sends
// later calls to memory.
void OpenInMemoryImpl() {
  Prefs::Close();
  S().open = true;
}

namespace Prefs {

// Returns false when the file can't be used, but the store is still open in memory, so the other
// calls go on working. The reason goes to why if given, otherwise to an alert.
bool Open(std::string* why) {
  Close();
  auto& s = S();
  // Set before anything can fail. Otherwise the next access would go through EnsureOpen and open
  // the store a second time.
  s.open = true;
  namespace fs = std::filesystem;
  // One line, true whoever reads it: what can't be used, why, and that nothing was changed.
  auto fail = [&](const std::string& what) {
    if (why)
      *why = what + "; nothing was changed";
    else
      Log::Alert(what + "; preferences are kept in memory for this run and will not be saved");
    return false;
  };
  const std::string folder = Application::persistentDataPath();
  {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return fail("the data folder '" + folder + "' can't be used: " + ec.message());
    // create_directories reports no error for a folder that already exists, so write access needs
    // its own test.
    if (access(folder.c_str(), W_OK) != 0)
      return fail("the data folder '" + folder + "' can't be used: " + std::strerror(errno));
  }
  s.path = (fs::path(folder) / "dentmoor.db").string();
  // A store that can't be used is given back as it was: a file this attempt made goes again.
  const char* const kFiles[] = {"", "-wal", "-shm", "-journal"};
  // Records which of the database file and its companions were there before SQLite touches the
  // folder, so failFile removes only what this attempt made.
  bool existed[4];
  for (int i = 0; i < 4; ++i) {
    std::error_code ec;
    // symlink_status doesn't follow links, so a link with a missing target still counts as
    // existing and is left alone.
    existed[i] = fs::exists(fs::symlink_status(s.path + kFiles[i], ec));
  }
  // The connection is closed before the files are removed. The reason arrives as a string of its
  // own, because SQLite's message belongs to the connection being closed.
  auto failFile = [&](const std::string& reason) {
    if (s.db) sqlite3_close(s.db);
    s.db = nullptr;
    for (int i = 0; i < 4; ++i) {
      std::error_code rm;
      if (!existed[i]) fs::remove(s.path + kFiles[i], rm);
    }
    std::string file = s.path;
    s.path.clear();
    return fail("the data file '" + file + "' can't be used: " + reason);
  };
  if (sqlite3_open_v2(s.path.c_str(), &s.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
      SQLITE_OK)
    return failFile(s.db ? sqlite3_errmsg(s.db) : "out of memory");
  // Waits up to 2000 ms for a lock held by another connection before a statement fails as busy.
  sqlite3_busy_timeout(s.db, 2000);
  char* err = nullptr;
  // IF NOT EXISTS lets this run at every opening: a file that already has the tables keeps its
  // rows.
  if (sqlite3_exec(s.db,
                   "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
                   "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, type INTEGER NOT NULL, "
                   "ival INTEGER, fval REAL, sval TEXT);"
                   "CREATE TABLE IF NOT EXISTS blobs(key TEXT PRIMARY KEY, data BLOB NOT NULL);",
                   nullptr, nullptr, &err) != SQLITE_OK) {
    std::string reason = err ? err : sqlite3_errmsg(s.db);
    sqlite3_free(err);
    return failFile(reason);
  }
  LoadAll();
  return true;
}

void OpenInMemory() {
  OpenInMemoryImpl();
}

// Statements go first, because sqlite3_close refuses to close a connection that still has any. It
// also works on a store that was never opened, which Open and OpenInMemoryImpl rely on.
void Close() {
  auto& s = S();
  for (auto& [sql, p] : s.statements) sqlite3_finalize(p.st);
  s.statements.clear();
  if (s.db) sqlite3_close(s.db);
  s.db = nullptr;
  s.values.clear();
  s.blobs.clear();
  s.path.clear();
  s.open = false;
}

// False both for a memory store and for one that isn't open; asking doesn't open it.
bool IsPersistent() {
  return S().db != nullptr;
}
std::string DatabasePath() {
  return S().path;
}

// The cache changes first, so if the write fails the new value still holds for this run and
// WriteValue raises an alert.
void SetInt(const std::string& key, int v) {
  EnsureOpen();
  S().values[key] = v;
  WriteValue(key, v);
}
// Types are not converted: a key last written by SetFloat yields def here, just as a missing key
// does.
int GetInt(const std::string& key, int def) {
  EnsureOpen();
  auto it = S().values.find(key);
  if (it == S().values.end()) return def;
  if (auto* i = std::get_if<int>(&it->second)) return *i;
  return def;
}
void SetFloat(const std::string& key, float v) {
  EnsureOpen();
  S().values[key] = v;
  WriteValue(key, v);
}
float GetFloat(const std::string& key, float def) {
  EnsureOpen();
  auto it = S().values.find(key);
  if (it == S().values.end()) return def;
  if (auto* f = std::get_if<float>(&it->second)) return *f;
  return def;
}
void SetString(const std::string& key, const std::string& v) {
  EnsureOpen();
  S().values[key] = v;
  WriteValue(key, v);
}
std::string GetString(const std::string& key, const std::string& def) {
  EnsureOpen();
  auto it = S().values.find(key);
  if (it == S().values.end()) return def;
  if (auto* t = std::get_if<std::string>(&it->second)) return *t;
  return def;
}
bool HasKey(const std::string& key) {
  EnsureOpen();
  return S().values.count(key) > 0;
}
// Deleting an absent key counts as success, since the statement still finishes normally.
void DeleteKey(const std::string& key) {
  EnsureOpen();
  S().values.erase(key);
  if (!S().db) return;
  Stmt st(S().db, "DELETE FROM prefs WHERE key = ?1");
  if (st) {
    sqlite3_bind_text(st.get(), 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(st.get()) == SQLITE_DONE) return;
  }
  // Gone for this run only: it comes back at the next start.
  Log::Alert("preference store: can't delete '" + key + "': " + sqlite3_errmsg(S().db));
}
// Clears the blobs as well as the preferences, in memory and in the file.
void DeleteAll() {
  EnsureOpen();
  S().values.clear();
  S().blobs.clear();
  if (S().db) Exec(S().db, "DELETE FROM prefs; DELETE FROM blobs;");
}
void Save() {
  // Every change is already written; fold the write-ahead log into the file.
  if (S().db)
    sqlite3_wal_checkpoint_v2(S().db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
}

// Blobs bypass the value cache: they go straight to the database, or to the memory map when there
// is none. On failure the reason goes to why if given, otherwise to an alert.
bool WriteBlob(const std::string& key, const std::string& bytes, std::string* why) {
  EnsureOpen();
  auto& s = S();
  if (!s.db) {
    s.blobs[key] = bytes;
    return true;
  }
  // One statement is one transaction: the old row stays until the new one is committed.
  Stmt st(s.db,
          "INSERT INTO blobs(key, data) VALUES(?1, ?2) "
          "ON CONFLICT(key) DO UPDATE SET data=excluded.data");
  auto refused = [&] {
    if (why)
      *why = sqlite3_errmsg(s.db);
    else
      Log::Alert("can't store '" + key + "': " + sqlite3_errmsg(s.db));
    return false;
  };
  if (!st) return refused();
  sqlite3_bind_text(st.get(), 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  // data() is not null even for an empty string, so SQLite stores a blob of length zero and not a
  // NULL, which the column forbids. SQLITE_TRANSIENT makes SQLite take its own copy.
  sqlite3_bind_blob(st.get(), 2, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
  if (sqlite3_step(st.get()) != SQLITE_DONE) return refused();
  return true;
}

// An empty result can mean a missing key or a failed read. Pass failed to tell them apart: it is
// set to true only on an error.
std::optional<std::string> ReadBlob(const std::string& key, bool* failed) {
  EnsureOpen();
  if (failed) *failed = false;
  auto& s = S();
  if (!s.db) {
    auto it = s.blobs.find(key);
    if (it == s.blobs.end()) return std::nullopt;
    return it->second;
  }
  auto fail = [&](const char* what) -> std::optional<std::string> {
    Log::Alert(std::string("can't read '") + key + "': " + what + ": " + sqlite3_errmsg(s.db));
    if (failed) *failed = true;
    return std::nullopt;
  };
  Stmt st(s.db, "SELECT data FROM blobs WHERE key = ?1");
  if (!st) return fail("the query failed");
  sqlite3_bind_text(st.get(), 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  int rc = sqlite3_step(st.get());
  // Finishing without a row means that the key doesn't exist, which is not an error.
  if (rc == SQLITE_DONE) return std::nullopt;
  if (rc != SQLITE_ROW) return fail("the store answered an error");
  const void* p = sqlite3_column_blob(st.get(), 0);
  int n = sqlite3_column_bytes(st.get(), 0);
  // SQLite returns a null pointer for a blob of length zero, and a string must not be built from
  // null.
  return std::string(static_cast<const char*>(p ? p : ""), static_cast<size_t>(n));
}

// In memory, true means that the key existed. With a database it means that the statement ran,
// whether or not a row matched.
bool DeleteBlob(const std::string& key) {
  EnsureOpen();
  auto& s = S();
  if (!s.db) return s.blobs.erase(key) > 0;
  Stmt st(s.db, "DELETE FROM blobs WHERE key = ?1");
  if (!st) return false;
  sqlite3_bind_text(st.get(), 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  return sqlite3_step(st.get()) == SQLITE_DONE;
}

// Both branches return the keys in sorted order. An unreadable table gives an empty or shortened
// list without an alert.
std::vector<std::string> BlobKeys(const std::string& prefix) {
  EnsureOpen();
  auto& s = S();
  std::vector<std::string> out;
  if (!s.db) {
    // The map is sorted, so keys sharing the prefix stand together. The loop starts at the first
    // possible one and stops at the first that doesn't match.
    for (auto it = s.blobs.lower_bound(prefix); it != s.blobs.end(); ++it) {
      if (it->first.compare(0, prefix.size(), prefix) != 0) break;
      out.push_back(it->first);
    }
    return out;
  }
  // substr, not LIKE: a prefix holding % or _ means only itself.
  Stmt st(s.db, "SELECT key FROM blobs WHERE substr(key, 1, length(?1)) = ?1 ORDER BY key");
  if (!st) return out;
  sqlite3_bind_text(st.get(), 1, prefix.c_str(), static_cast<int>(prefix.size()), SQLITE_TRANSIENT);
  while (sqlite3_step(st.get()) == SQLITE_ROW) {
    const unsigned char* k = sqlite3_column_text(st.get(), 0);
    // The key column may hold NULL, as in LoadAll; such a row is left out.
    if (k)
      out.emplace_back(reinterpret_cast<const char*>(k),
                       static_cast<size_t>(sqlite3_column_bytes(st.get(), 0)));
  }
  return out;
}

}  // namespace Prefs
}  // namespace dm
