/*
 * Saves bytes as a new file in the user's pictures folder and remembers each successful save in a
 * list that lasts until a reset. ShareFile checks the name, gets the folder from PicturesFolder,
 * picks a free name, writes to a temporary file beside the target and renames it into place. A
 * save that fails on the way raises an alert, returns false and adds nothing to the list.
 */
#include "platform/share.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/engine.h"

namespace dm::Share {

namespace fs = std::filesystem;

namespace {
std::vector<Shared>& H() {
  static std::vector<Shared> h;
  return h;
}
// A new engine has shared nothing yet.
const EngineReset kReset([] { H().clear(); });

std::string Home() {
  const char* h = std::getenv("HOME");
  return h && *h ? h : "/tmp";
}

// XDG_PICTURES_DIR="$HOME/Pictures" in the user's dirs file.
std::string FromUserDirs() {
  const char* cfg = std::getenv("XDG_CONFIG_HOME");
  std::string file =
      (cfg && *cfg == '/' ? std::string(cfg) : Home() + "/.config") + "/user-dirs.dirs";
  // A missing file needs no check of its own: getline fails at once and the empty result sends
  // PicturesFolder on to its default.
  std::ifstream f(file);
  std::string line;
  while (std::getline(f, line)) {
    const std::string key = "XDG_PICTURES_DIR=";
    if (line.rfind(key, 0) != 0) continue;
    std::string v = line.substr(key.size());
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    // With HOME=/home/u, $HOME/Pictures becomes /home/u/Pictures. A value that is still not
    // absolute is skipped and the search goes on.
    if (v.rfind("$HOME", 0) == 0) v = Home() + v.substr(5);
    if (!v.empty() && v[0] == '/') return v;
  }
  return {};
}
}  // namespace

std::string PicturesFolder() {
  if (auto s = Settings::Get("share.folder"); s && !s->empty()) return *s;
  if (const char* x = std::getenv("XDG_PICTURES_DIR"); x && *x == '/') return x;
  if (std::string u = FromUserDirs(); !u.empty()) return u;
  return Home() + "/Pictures";
}

bool ShareFile(const std::string& fileName, const std::string& bytes, const std::string& subject,
               const std::string& text, std::string* savedPath) {
  fs::path name(fileName);
  if (fileName.empty() || name.has_parent_path() || fileName == "." || fileName == "..") {
    Log::Alert("share: '" + fileName + "' is not a file name");
    return false;
  }
  fs::path dir = PicturesFolder();
  std::error_code ec;
  fs::create_directories(dir, ec);
  fs::path target = dir / name;
  // If a.png is taken, a (2).png is tried, then a (3).png.
  for (int n = 2; fs::exists(target, ec) && n < 10000; ++n)
    target =
        dir / (name.stem().string() + " (" + std::to_string(n) + ")" + name.extension().string());
  fs::path tmp = target;
  tmp += ".part";
  {
    std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Flushing first makes buffered write errors show in the check below.
    f.flush();
    if (!f) {
      fs::remove(tmp, ec);
      Log::Alert("share: can't write " + target.string());
      return false;
    }
  }
  // The block above has closed the stream, and both names share a folder, so the rename need not
  // cross file systems.
  fs::rename(tmp, target, ec);
  if (ec) {
    fs::remove(tmp, ec);
    Log::Alert("share: can't write " + target.string());
    return false;
  }
  H().push_back({fileName, target.string(), subject, text});
  // Where the picture went is news for the player, not an error: said on stderr, always.
  std::fprintf(stderr, "share: %s saved as %s\n", fileName.c_str(), target.string().c_str());
  if (savedPath) *savedPath = target.string();
  return true;
}

// The reference is to the live list: later saves add to it and Reset empties it.
const std::vector<Shared>& History() {
  return H();
}
void Reset() {
  H().clear();
}

}  // namespace dm::Share
