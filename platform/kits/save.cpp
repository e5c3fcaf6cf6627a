#include "platform/save.h"

#include <fcntl.h>
#include <signal.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/engine.h"

namespace dm {

const char* SaveResultName(SaveResult r) {
  switch (r) {
    case SaveResult::Success:
      return "Success";
    case SaveResult::Error:
      return "Error";
    case SaveResult::EmptyData:
      return "EmptyData";
  }
  return "?";
}

namespace SaveKit {
namespace {
constexpr char kSealed[] = "DMS1";
constexpr char kPlain[] = "DMP1";
constexpr size_t kMagic = 4;
using Key = std::array<unsigned char, crypto_aead_xchacha20poly1305_ietf_KEYBYTES>;

bool SodiumReady() {
  static bool ok = sodium_init() >= 0;
  return ok;
}

// The key of the last key file read, so each save does not read the file again. A new engine
// reads the file afresh: its data folder may be another, or the file may have been replaced.
struct KeyCache {
  std::string path;
  Key key{};
};
KeyCache& Cache() {
  static KeyCache c;
  return c;
}
std::string g_replacedKeyFile;
std::optional<StandIn>& Stand();

const EngineReset kReset([] {
  sodium_memzero(Cache().key.data(), Cache().key.size());
  Cache().path.clear();
  g_replacedKeyFile.clear();
  Stand().reset();
});

bool ParseHexKey(const std::string& hex, Key& key) {
  size_t len = 0;
  if (hex.size() != key.size() * 2) return false;
  return sodium_hex2bin(key.data(), key.size(), hex.data(), hex.size(), nullptr, &len, nullptr) ==
             0 &&
         len == key.size();
}

// A key file that is not a key (short, empty, too long, a folder) is moved aside, never deleted:
// the record sealed with it may still be read by hand one day. Empty while nothing was moved in
// this run; TakeReplacedKeyFile hands it to the game once.

// Moves the key file to save.key.damaged-<UTC time> (with -2, -3, ... when that name is taken).
// The new name, or empty with err set.
std::string MoveKeyAside(const std::string& path, int& err) {
  std::string stamp = WallClock::Format(WallClock::UtcNow());
  for (char& c : stamp)
    if (c == ' ') c = '_';
  std::string aside = path + ".damaged-" + stamp;
  for (int n = 2; n < 1000; ++n) {
    if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0)
      return aside;
    if (errno != EEXIST) break;
    aside = path + ".damaged-" + stamp + "-" + std::to_string(n);
  }
  err = errno;
  return {};
}

// The key from the setting, else from the per-install key file (made on first use).
bool GetKey(Key& key, std::string& why, int attempt = 0) {
  if (auto hex = Settings::Get("save.key")) {
    if (ParseHexKey(*hex, key)) return true;
    why = "setting save.key is not 64 hex digits";
    return false;
  }
  std::string path = KeyFilePath();
  struct stat st {};
  if (path == Cache().path && ::stat(path.c_str(), &st) == 0) {
    key = Cache().key;
    return true;
  }
  // Non-blocking, so a pipe in the key's place is found out instead of waited on.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd >= 0) {
    // One byte more than a key, so a longer file is seen for what it is.
    std::array<unsigned char, sizeof(Key) + 1> buf{};
    std::string notAKey;
    if (::fstat(fd, &st) == 0 && !S_ISREG(st.st_mode)) {
      notAKey = S_ISDIR(st.st_mode) ? "a folder" : "not a file";
    } else {
      ssize_t n = ::read(fd, buf.data(), buf.size());
      if (n < 0) {
        why = "key file " + path + " cannot be read: " + std::strerror(errno);
        ::close(fd);
        return false;
      }
      if (n != static_cast<ssize_t>(key.size()))
        notAKey = n > static_cast<ssize_t>(key.size()) ? "longer than 32 bytes"
                                                       : std::to_string(n) + " bytes, not 32";
    }
    ::close(fd);
    if (notAKey.empty()) {
      std::memcpy(key.data(), buf.data(), key.size());
      sodium_memzero(buf.data(), buf.size());
      Cache().path = path;
      Cache().key = key;
      return true;
    }
    sodium_memzero(buf.data(), buf.size());
    int moveErr = 0;
    std::string aside = MoveKeyAside(path, moveErr);
    if (aside.empty()) {
      // Another run moved it first: take the key it made (or make one).
      if (moveErr == ENOENT && attempt == 0) return GetKey(key, why, attempt + 1);
      why = "key file " + path + " is not a key (" + notAKey +
            ") and cannot be moved aside: " + std::strerror(moveErr);
      return false;
    }
    Log::Alert("the record key file " + path + " is not a key (" + notAKey + "); it is kept as " +
               aside + " and a new key is made");
    g_replacedKeyFile = aside;
    if (attempt == 0) return GetKey(key, why, attempt + 1);
    why = "key file " + path + " keeps coming back damaged";
    return false;
  }
  if (errno != ENOENT) {
    why = "key file " + path + " cannot be read: " + std::strerror(errno);
    return false;
  }
  Application::EnsureDataFolder();
  // The key is written whole to a file of its own, then linked into place: a crash on the way
  // leaves either no key file or a whole one, never a short one that would refuse every save.
  std::string tmp = path + ".new-" + std::to_string(::getpid());
  ::unlink(tmp.c_str());
  fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    why = "key file " + path + " cannot be made: " + std::strerror(errno);
    return false;
  }
  randombytes_buf(key.data(), key.size());
  bool ok = ::write(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size());
  ok = (::fsync(fd) == 0) && ok;
  ::close(fd);
  if (!ok) {
    ::unlink(tmp.c_str());
    why = "key file " + path + " cannot be written";
    return false;
  }
  int linked = ::link(tmp.c_str(), path.c_str());
  int linkErr = errno;
  ::unlink(tmp.c_str());
  if (linked != 0) {
    sodium_memzero(key.data(), key.size());
    // Another run made the key first: use that one.
    if (linkErr == EEXIST && attempt < 2) return GetKey(key, why, attempt + 1);
    why = "key file " + path + " cannot be made: " + std::strerror(linkErr);
    return false;
  }
  if (int dir =
          ::open(Application::persistentDataPath().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  Cache().path = path;
  Cache().key = key;
  return true;
}

// Stands in for the whole kit while set (tests of the kit's callers).
std::optional<StandIn>& Stand() {
  static std::optional<StandIn> s;
  return s;
}
}  // namespace

std::string KeyFilePath() {
  return Application::persistentDataPath() + "/save.key";
}

bool IsKeyText(const std::string& hex) {
  Key k;
  bool ok = ParseHexKey(hex, k);
  sodium_memzero(k.data(), k.size());
  return ok;
}

std::optional<std::string> TakeReplacedKeyFile() {
  if (g_replacedKeyFile.empty()) return std::nullopt;
  std::string f = std::move(g_replacedKeyFile);
  g_replacedKeyFile.clear();
  return f;
}

int RemoveLeftovers() {
  namespace fs = std::filesystem;
  const fs::path dir = Application::persistentDataPath();
  const std::string prefix = fs::path(KeyFilePath()).filename().string() + ".new-";
  int removed = 0;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) {
    std::string name = e.path().filename().string();
    if (name.rfind(prefix, 0) != 0) continue;
    std::string digits = name.substr(prefix.size());
    if (digits.empty() || digits.size() > 9 ||
        digits.find_first_not_of("0123456789") != std::string::npos)
      continue;
    pid_t pid = static_cast<pid_t>(std::stol(digits));
    // Our own is being made right now; so may be one of a run that is still alive.
    if (pid == ::getpid() || ::kill(pid, 0) == 0 || errno == EPERM) continue;
    std::error_code rm;
    if (fs::remove(e.path(), rm)) ++removed;
  }
  return removed;
}

void SetStandIn(std::optional<StandIn> standIn) {
  Stand() = std::move(standIn);
}

void Save(const std::string& key, const std::string& bytes, bool encrypt,
          const std::function<void(SaveResult, const std::string&)>& done) {
  if (Stand() && Stand()->save) return Stand()->save(key, bytes, encrypt, done);
  auto finish = [&](SaveResult r, const std::string& msg) {
    if (done) done(r, msg);
  };
  std::string stored;
  if (encrypt) {
    Key k;
    std::string why;
    if (!SodiumReady()) return finish(SaveResult::Error, "libsodium did not start");
    if (!GetKey(k, why)) return finish(SaveResult::Error, why);
    unsigned char nonce[crypto_aead_xchacha20poly1305_ietf_NPUBBYTES];
    randombytes_buf(nonce, sizeof nonce);
    stored.resize(kMagic + sizeof nonce + bytes.size() + crypto_aead_xchacha20poly1305_ietf_ABYTES);
    std::memcpy(stored.data(), kSealed, kMagic);
    std::memcpy(stored.data() + kMagic, nonce, sizeof nonce);
    unsigned long long clen = 0;
    crypto_aead_xchacha20poly1305_ietf_encrypt(
        reinterpret_cast<unsigned char*>(stored.data()) + kMagic + sizeof nonce, &clen,
        reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
        reinterpret_cast<const unsigned char*>(key.data()), key.size(), nullptr, nonce, k.data());
    sodium_memzero(k.data(), k.size());
    stored.resize(kMagic + sizeof nonce + clen);
  } else {
    stored = std::string(kPlain, kMagic) + bytes;
  }
  std::string refused;
  if (!Prefs::WriteBlob(key, stored, &refused))
    return finish(SaveResult::Error, "the store refused the write: " + refused);
  finish(SaveResult::Success, "");
}

void Load(
    const std::string& key, bool encrypt,
    const std::function<void(std::optional<std::string>, SaveResult, const std::string&)>& done) {
  if (Stand() && Stand()->load) return Stand()->load(key, encrypt, done);
  auto finish = [&](std::optional<std::string> b, SaveResult r, const std::string& msg) {
    if (done) done(std::move(b), r, msg);
  };
  bool failed = false;
  auto stored = Prefs::ReadBlob(key, &failed);
  if (failed) return finish(std::nullopt, SaveResult::Error, "the store could not be read");
  if (!stored) return finish(std::nullopt, SaveResult::Success, "");
  const std::string& s = *stored;
  if (s.size() >= kMagic && s.compare(0, kMagic, kPlain) == 0) {
    if (encrypt) return finish(std::nullopt, SaveResult::Error, "record is not encrypted");
    return finish(s.substr(kMagic), SaveResult::Success, "");
  }
  constexpr size_t nonceLen = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
  constexpr size_t tagLen = crypto_aead_xchacha20poly1305_ietf_ABYTES;
  if (s.size() < kMagic + nonceLen + tagLen || s.compare(0, kMagic, kSealed) != 0)
    return finish(std::nullopt, SaveResult::Error, "record is not in a known form");
  if (!SodiumReady()) return finish(std::nullopt, SaveResult::Error, "libsodium did not start");
  Key k;
  std::string why;
  if (!GetKey(k, why)) return finish(std::nullopt, SaveResult::Error, why);
  std::string plain(s.size() - kMagic - nonceLen - tagLen, '\0');
  unsigned long long plen = 0;
  int rc = crypto_aead_xchacha20poly1305_ietf_decrypt(
      reinterpret_cast<unsigned char*>(plain.data()), &plen, nullptr,
      reinterpret_cast<const unsigned char*>(s.data()) + kMagic + nonceLen,
      s.size() - kMagic - nonceLen, reinterpret_cast<const unsigned char*>(key.data()), key.size(),
      reinterpret_cast<const unsigned char*>(s.data()) + kMagic, k.data());
  sodium_memzero(k.data(), k.size());
  if (rc != 0)
    return finish(std::nullopt, SaveResult::Error,
                  "record failed authentication (damaged, altered or another key)");
  plain.resize(plen);
  finish(std::move(plain), SaveResult::Success, "");
}

bool CopyRaw(const std::string& key, const std::string& toKey, std::string* why) {
  bool failed = false;
  auto stored = Prefs::ReadBlob(key, &failed);
  if (!stored) {
    if (why) *why = failed ? "the store could not be read" : "nothing is stored under " + key;
    return false;
  }
  return Prefs::WriteBlob(toKey, *stored, why);
}

bool Delete(const std::string& key) {
  return Prefs::DeleteBlob(key);
}

}  // namespace SaveKit
}  // namespace dm
