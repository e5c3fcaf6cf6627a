// dentmoor-rooms: the room service.
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "server/server_log.h"
#include "server/server_options.h"

namespace {
// Runs the room server from start to orderly stop: options, content, directory and signal handlers
// come first, then a polling loop until a signal arrives. The handler just sets g_stop, whose type
// a signal handler may write, and the loop sees it between two Poll calls, so Shutdown runs in
// normal code. Bad options exit with 2, a failed start with 1.
volatile std::sig_atomic_t g_stop = 0;
void OnStop(int) {
  g_stop = 1;
}

// Takes the program's real location from Linux's /proc link, so the working directory does not
// matter; if the link cannot be read, a relative path is used.
std::string ContentBesideTheProgram() {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return "content";
  return (exe.parent_path() / "content").string();
}
}  // namespace

int main(int argc, char** argv) {
  using namespace rooms;
  ServerOptions opt;
  std::string error;
  if (!ParseServerOptions(std::vector<std::string>(argv + 1, argv + argc), &opt, &error)) {
    std::fprintf(stderr, "dentmoor-rooms: %s (try --help)\n", error.c_str());
    return 2;
  }
  if (opt.help) {
    std::fputs(kServerUsage, stdout);
    return 0;
  }
  const std::string content = opt.contentDir.empty() ? ContentBesideTheProgram() : opt.contentDir;
  RoomCatalogue catalogue;
  try {
    catalogue = RoomCatalogue::Load(content);
  } catch (const dm::ContentError& e) {
    std::fprintf(stderr, "dentmoor-rooms: %s%s\n", e.what(),
                 opt.contentDir.empty() ? " (give --content-dir)" : "");
    return 1;
  }
  std::unique_ptr<Directory> directory;
  if (opt.directory.empty()) {
    directory = MakeLocalDirectory();
  } else {
    directory = MakeRedisDirectory(opt.directory, &error);
  }

  struct sigaction sa {};
  sa.sa_handler = OnStop;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);
  // Without this, writing to a connection the client has closed could end the whole process.
  std::signal(SIGPIPE, SIG_IGN);

  RoomServer server(opt.config, std::move(catalogue), std::move(directory));
  if (!server.Start(&error)) {
    std::fprintf(stderr, "dentmoor-rooms: %s\n", error.c_str());
    return 1;
  }
  ServerLog::Line("listening on port %u (directory: %s)", static_cast<unsigned>(server.port()),
                  opt.directory.empty() ? "this process" : opt.directory.c_str());
  while (!g_stop) server.Poll(20);
  ServerLog::Line("stopping");
  server.Shutdown();
  ServerLog::Line("stopped");
  return 0;
}
