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
// Copies whatever is stored under key, unchanged, to a new key; false when nothing is stored.
bool CopyRaw(const std::string& key, const std::string& toKey);
bool Delete(const std::string& key);
// The per-install key file (for the README and tests).
std::string KeyFilePath();
}  // namespace SaveKit
}  // namespace dm
