// A program the test starts, with its stdout and stderr read back; killed if the test leaves
// it running.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace roomstest {

class ChildProcess {
 public:
  ChildProcess() = default;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (fd_ >= 0) close(fd_);
  }

  bool Start(const std::vector<std::string>& args) {
    int p[2];
    if (pipe(p) != 0) return false;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, p[1], 1);
    posix_spawn_file_actions_adddup2(&fa, p[1], 2);
    posix_spawn_file_actions_addclose(&fa, p[0]);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int rc = posix_spawn(&pid_, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    close(p[1]);
    fd_ = p[0];
    fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK);
    if (rc != 0 || pid_ <= 0) {
      pid_ = -1;
      return false;
    }
    return true;
  }

  // Reads what the program wrote until a line holds `needle`; that line, or empty.
  std::string WaitForLine(const std::string& needle, double seconds) {
    auto until = Deadline(seconds);
    size_t searched = 0;
    while (true) {
      auto at = output.find(needle, searched);
      if (at != std::string::npos) {
        auto start = output.rfind('\n', at);
        start = start == std::string::npos ? 0 : start + 1;
        auto end = output.find('\n', at);
        if (end != std::string::npos) return output.substr(start, end - start);
      }
      if (std::chrono::steady_clock::now() > until) return "";
      if (!ReadSome(20) && exited_) return "";
    }
  }

  // The exit status, or -1 when it has not ended in time (it is then killed). Once it has been
  // waited for, the status again.
  int Wait(double seconds) {
    // Never a pid below 1: to kill() and waitpid() those mean every process or any child.
    if (pid_ <= 0) return status_;
    auto until = Deadline(seconds);
    while (std::chrono::steady_clock::now() < until) {
      ReadSome(10);
      int status = 0;
      pid_t r = waitpid(pid_, &status, WNOHANG);
      if (r == pid_) {
        pid_ = -1;
        exited_ = true;
        while (ReadSome(0)) {
        }
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return status_;
      }
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
    status_ = -1;
    return -1;
  }

  void Signal(int sig) {
    if (pid_ > 0) kill(pid_, sig);
  }

  std::string output;

 private:
  static std::chrono::steady_clock::time_point Deadline(double seconds) {
    return std::chrono::steady_clock::now() +
           std::chrono::duration_cast<std::chrono::steady_clock::duration>(
               std::chrono::duration<double>(seconds));
  }
  bool ReadSome(int waitMs) {
    pollfd pf{fd_, POLLIN, 0};
    if (poll(&pf, 1, waitMs) <= 0) return false;
    char buf[4096];
    ssize_t n = read(fd_, buf, sizeof buf);
    if (n <= 0) {
      if (n == 0) exited_ = true;
      return false;
    }
    output.append(buf, static_cast<size_t>(n));
    return true;
  }
  pid_t pid_ = -1;
  int status_ = -1;
  int fd_ = -1;
  bool exited_ = false;
};

// The port a room service started with --port 0 says it took, or 0.
inline uint16_t ListeningPort(ChildProcess& p, double seconds = 10) {
  std::string line = p.WaitForLine("listening on port ", seconds);
  auto at = line.find("listening on port ");
  if (at == std::string::npos) return 0;
  return static_cast<uint16_t>(std::atoi(line.c_str() + at + 18));
}

}  // namespace roomstest
