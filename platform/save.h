// The save kit: records stored under a key beside the preferences (dm::Prefs blobs, one SQLite
// statement per write, so a crash leaves the previous record), encrypted and authenticated with
// libsodium. The key is "save.key" (64 hex digits) when set, else the per-install key file
// persistentDataPath()/save.key, created on first use with owner-only permissions.
//
// Stored form: "DMS1" + 24-byte nonce + XChaCha20-Poly1305 ciphertext of the record, with the
// record's key as associated data (so a record copied under another key does not read).
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace dm {

enum class SaveResult { Success, Error, EmptyData };
const char* SaveResultName(SaveResult r);

namespace SaveKit {
// Stores bytes under key; done(result, message) runs inside the call.
void Save(const std::string& key, const std::string& bytes, bool encrypt,
          const std::function<void(SaveResult, const std::string&)>& done);
// Loads the bytes under key; done runs inside the call with:
//   nothing stored:                 (nullopt, Success, "")
//   readable:                       (bytes, Success, "")
//   unreadable, tampered, wrong key: (nullopt, Error, what went wrong)
void Load(
    const std::string& key, bool encrypt,
    const std::function<void(std::optional<std::string>, SaveResult, const std::string&)>& done);
// Copies whatever is stored under key, unchanged, to a new key; false when nothing is stored
// or the store refuses the copy. Without `why` a refused write is an alert line; with it,
// *why says what went wrong and nothing is logged.
bool CopyRaw(const std::string& key, const std::string& toKey, std::string* why = nullptr);
bool Delete(const std::string& key);
// The per-install key file (for the README and tests).
std::string KeyFilePath();
// True for text the setting "save.key" accepts: 64 hex digits.
bool IsKeyText(const std::string& hex);
// Where this run moved a key file that was not a key, once; nullopt when it moved none since
// the last call.
std::optional<std::string> TakeReplacedKeyFile();
// Removes the half-made key files (save.key.new-<pid>) that runs which died while making their
// key left behind; this run's own and those of runs still alive stay. How many were removed.
int RemoveLeftovers();

// A stand-in for the kit, for tests of its callers: while set, Save and Load go to it.
struct StandIn {
  std::function<void(const std::string& key, const std::string& bytes, bool encrypt,
                     const std::function<void(SaveResult, const std::string&)>& done)>
      save;
  std::function<void(
      const std::string& key, bool encrypt,
      const std::function<void(std::optional<std::string>, SaveResult, const std::string&)>& done)>
      load;
};
// nullopt puts the kit itself back.
void SetStandIn(std::optional<StandIn> standIn);
}  // namespace SaveKit
}  // namespace dm
