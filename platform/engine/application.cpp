// The application: the data folder and profile, the headless flag, and links.
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine.h"

namespace fs = std::filesystem;

namespace dm {

namespace {
struct AppState {
  std::string root;
  std::string profile = "default";
  std::string path;
  bool headless = false;
  std::vector<std::string> opened;
};
AppState& App() {
  static AppState a;
  return a;
}
// The data folder, profile and headless flag are the caller's; the links opened are the run's.
const EngineReset kApplicationReset([] { App().opened.clear(); });
std::string DefaultDataRoot() {
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x == '/')
    return std::string(x) + "/dentmoor";
  if (const char* h = std::getenv("HOME"); h && *h)
    return std::string(h) + "/.local/share/dentmoor";
  return "./dentmoor-data";
}
bool ValidProfile(const std::string& p) {
  if (p.empty() || p.size() > 64 || p == "." || p == "..") return false;
  return std::all_of(p.begin(), p.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.';
  });
}
}  // namespace

namespace Application {
void Configure(const std::string& dataDir, const std::string& profile) {
  auto& a = App();
  a.root = dataDir.empty() ? DefaultDataRoot() : dataDir;
  if (ValidProfile(profile)) {
    a.profile = profile;
  } else {
    // A profile name becomes a folder name: nothing that could walk out of the data folder.
    Log::Alert("profile name '" + profile +
               "' is not allowed (letters, digits, '-', '_', '.'); using 'default'");
    a.profile = "default";
  }
  a.path = (fs::path(a.root) / a.profile).string();
}
const std::string& dataRoot() {
  if (App().path.empty()) Configure("", "default");
  return App().root;
}
const std::string& persistentDataPath() {
  if (App().path.empty()) Configure("", "default");
  return App().path;
}
bool EnsureDataFolder() {
  const std::string& p = persistentDataPath();
  std::error_code ec;
  fs::create_directories(p, ec);
  if (ec || access(p.c_str(), W_OK) != 0) {
    Log::Alert("data folder '" + p + "' can't be written" + (ec ? ": " + ec.message() : ""));
    return false;
  }
  return true;
}
bool isHeadless() {
  return App().headless;
}
void SetHeadless(bool h) {
  App().headless = h;
}

bool OpenURL(const std::string& url) {
  if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) {
    Log::Alert("refused to open a link that is not http(s): '" + url + "'");
    return false;
  }
  App().opened.push_back(url);
  const char* display = std::getenv("DISPLAY");
  bool launch = !App().headless && display && *display && Settings::GetBool("app.open_links", true);
  if (!launch) return true;
  // The link goes to the opener as one argument, never through a shell.
  pid_t pid = fork();
  if (pid == 0) {
    execlp("xdg-open", "xdg-open", url.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  if (pid < 0) {
    Log::Alert("could not start the link opener");
    return false;
  }
  // Reap the opener in the background so it leaves no zombie.
  std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
  return true;
}
const std::vector<std::string>& openedUrls() {
  return App().opened;
}
void ClearOpenedUrls() {
  App().opened.clear();
}
}  // namespace Application

}  // namespace dm
