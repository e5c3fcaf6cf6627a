// The game program as a player starts it: its exit status and what it says for bad options, a
// data folder it cannot use, a missing content folder, --verbose and a race nobody drives.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/engine_fixture.h"

namespace {
namespace fs = std::filesystem;

// The result of one finished run. ErrLines() drops the line ends, counts a last line that has
// none, and gives an empty list when nothing was written, so its size tells how many lines the
// user saw.
struct Ran {
  int status = -1;
  std::string out, err;
  std::vector<std::string> ErrLines() const {
    std::vector<std::string> lines;
    std::istringstream in(err);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }
};

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string Slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// What is in a folder, recursively, with each file's bytes.
std::vector<std::pair<std::string, std::string>> Snapshot(const std::string& dir) {
  std::vector<std::pair<std::string, std::string>> out;
  // With an error code, a folder that cannot be opened gives an empty list instead of an
  // exception.
  std::error_code ec;
  for (auto& e : fs::recursive_directory_iterator(dir, ec))
    out.emplace_back(e.path().string(), e.is_regular_file() ? Slurp(e.path().string()) : "<dir>");
  // Folders are walked in no fixed order, so two snapshots compare equal only once sorted.
  std::sort(out.begin(), out.end());
  return out;
}

class Program : public ::testing::Test {
 protected:
  void SetUp() override { tmp_ = dmtest::TempDir("program"); }
  void TearDown() override { fs::remove_all(tmp_); }

  // Runs the program as a child process with its output sent to two files in tmp_, waits for its
  // end, then reads them back. Every run overwrites the same two files, so the text is kept in the
  // returned value. The files also show up in a snapshot of tmp_.
  Ran Run(std::vector<std::string> args, const std::string& program = DENTMOOR_PROGRAM) {
    args.insert(args.begin(), program);
    const std::string out = tmp_ + "/stdout", err = tmp_ + "/stderr";
    pid_t pid = fork();
    if (pid == 0) {
      int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(o, 1);
      dup2(e, 2);
      // The child gets no X display from the environment of whoever runs the tests.
      unsetenv("DISPLAY");
      std::vector<char*> argv;
      for (auto& a : args) argv.push_back(a.data());
      // execv finds the end of the arguments by this null pointer.
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      // Reached only when execv fails. _exit leaves at once, without running the exit handlers or
      // flushing the stdio buffers that fork copied from the test process.
      _exit(127);
    }
    Ran r;
    int st = 0;
    waitpid(pid, &st, 0);
    // A death by signal becomes 128 plus its number, as shells report it: signal 11 gives 139. A
    // crash can therefore not pass for the statuses 0, 1 and 2 expected here.
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    r.out = Slurp(out);
    r.err = Slurp(err);
    return r;
  }
  std::string tmp_;
};

TEST_F(Program, BadOptionsEndWithStatusTwoAndOneLineBeforeAnythingIsWritten) {
  const std::string data = tmp_ + "/data";
  // The values sit just past different rules: a key that is too short, one of the right length
  // without hex digits, a time far too large, a seed of 2^64, one more than 64 bits hold, and a
  // stage in hex.
  for (std::vector<std::string> bad : {std::vector<std::string>{"--set", "save.key=0123"},
                                       {"--set", "save.key=" + std::string(64, 'x')},
                                       {"--seconds", "1e99"},
                                       {"--seed", "18446744073709551616"},
                                       {"--mode", "race", "--stage", "0x1"}}) {
    // The data folder is named but not created, so its absence after the run shows that the
    // options were refused before storage was touched.
    bad.insert(bad.end(), {"--headless", "--data-dir", data});
    Ran r = Run(bad);
    EXPECT_EQ(r.status, 2) << bad[0] << " " << bad[1];
    EXPECT_EQ(r.ErrLines().size(), 1u) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(fs::exists(data)) << bad[1];
  }
  Ran r = Run({"--set", "save.key=0123"});
  EXPECT_EQ(r.err.find("0123"), std::string::npos) << "a key is never echoed: " << r.err;
}

TEST_F(Program, AStoreThatCannotBeOpenedIsOneTrueLineAndNothingChanges) {
  struct Case {
    const char* what;
    std::function<std::string()> arrange;  // gives the --data-dir
    const char* says;
  };
  const Case cases[] = {
      {"a damaged data file",
       [&] {
         fs::create_directories(tmp_ + "/damaged/default");
         std::ofstream(tmp_ + "/damaged/default/dentmoor.db") << std::string(4096, 'x');
         // A second file beside the damaged one. The snapshots compare names and bytes, so
         // removing, renaming or finishing it would fail the test just as a repair of the data
         // file would.
         std::ofstream(tmp_ + "/damaged/default/save.key.new-999999999") << "half";
         return tmp_ + "/damaged";
       },
       "the data file '"},
      {"a data file that is a folder",
       [&] {
         fs::create_directories(tmp_ + "/folder/default/dentmoor.db");
         return tmp_ + "/folder";
       },
       "the data file '"},
      {"a data folder under a plain file",
       [&] {
         std::ofstream(tmp_ + "/plain") << "a file";
         return tmp_ + "/plain";
       },
       "the data folder '"},
  };
  for (auto& c : cases) {
    const std::string data = c.arrange();
    // Taken after arrange() has built the folder, so that only what the program does can make a
    // difference.
    auto before = Snapshot(tmp_);
    Ran r = Run({"--headless", "--data-dir", data});
    EXPECT_EQ(r.status, 1) << c.what;
    ASSERT_EQ(r.ErrLines().size(), 1u) << c.what << ":\n" << r.err;
    const std::string line = r.ErrLines()[0];
    EXPECT_NE(line.find(c.says), std::string::npos) << line;
    EXPECT_NE(line.find("can't be used: "), std::string::npos) << line;
    EXPECT_NE(line.find("; nothing was changed"), std::string::npos) << line;
    EXPECT_EQ(line.find("kept in memory"), std::string::npos) << line;
    auto after = Snapshot(tmp_);
    // The captured output lies in tmp_ as well and changes between runs, so names starting with
    // "stdout" or "stderr" are left out. The earlier snapshot needs the same filter, because from
    // the second case on it holds the output of the run before.
    after.erase(std::remove_if(after.begin(), after.end(),
                               [&](auto& f) { return f.first.rfind(tmp_ + "/std", 0) == 0; }),
                after.end());
    before.erase(std::remove_if(before.begin(), before.end(),
                                [&](auto& f) { return f.first.rfind(tmp_ + "/std", 0) == 0; }),
                 before.end());
    EXPECT_EQ(after, before) << c.what;
  }
}

TEST_F(Program, VerboseKeepsTheGameLogOn) {
  // Each run gets its own new data folder, so both are first sessions. The loud run proves that
  // the line can appear at all, which gives its absence from the quiet one a meaning.
  Ran quiet = Run({"--headless", "--data-dir", tmp_ + "/quiet"});
  ASSERT_EQ(quiet.status, 0) << quiet.err;
  EXPECT_EQ((quiet.out + quiet.err).find("SessionCount: 1"), std::string::npos);
  Ran loud = Run({"--headless", "--verbose", "--data-dir", tmp_ + "/loud"});
  ASSERT_EQ(loud.status, 0) << loud.err;
  EXPECT_NE((loud.out + loud.err).find("SessionCount: 1"), std::string::npos) << loud.err;
}

TEST_F(Program, ContentIsFoundBesideTheProgramWhereverItStands) {
  // The same program in another folder: no path into the source tree helps it there.
  const std::string dir = tmp_ + "/elsewhere";
  fs::create_directories(dir);
  const std::string program = dir + "/dentmoor";
  std::error_code ec;
  // A hard link stands in the new folder as a file of its own, while a symbolic link could be
  // resolved back to the original's folder. Hard links cannot cross file systems, hence the copy
  // when linking fails.
  fs::create_hard_link(DENTMOOR_PROGRAM, program, ec);
  if (ec) fs::copy_file(DENTMOOR_PROGRAM, program);
  Ran none = Run({"--headless", "--data-dir", tmp_ + "/d1"}, program);
  EXPECT_EQ(none.status, 1);
  ASSERT_EQ(none.ErrLines().size(), 1u) << none.err;
  EXPECT_NE(none.err.find("no content folder at '" + dir + "/content'"), std::string::npos)
      << none.err;
  // The program is the one that just failed; the content link beside it is what lets it start now.
  fs::create_directory_symlink(DENTMOOR_CONTENT_DIR, dir + "/content");
  Ran beside = Run({"--headless", "--data-dir", tmp_ + "/d2"}, program);
  EXPECT_EQ(beside.status, 0) << beside.err;
  EXPECT_NE(beside.out.find("scene: Menu"), std::string::npos) << beside.out;
  // --content-dir still says where, whatever stands beside.
  Ran given =
      Run({"--headless", "--data-dir", tmp_ + "/d3", "--content-dir", tmp_ + "/nothing"}, program);
  EXPECT_EQ(given.status, 1);
  EXPECT_NE(given.err.find("no content folder at '" + tmp_ + "/nothing'"), std::string::npos);
}

TEST_F(Program, AHeadlessRaceWithoutTheAutopilotSaysNobodyDrivesAndEndsWhenAsked) {
  Ran r = Run({"--headless", "--mode", "race", "--seconds", "3", "--data-dir", tmp_ + "/d"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  auto nobody = r.out.find("nobody drives the player's car");
  ASSERT_NE(nobody, std::string::npos) << r.out;
  EXPECT_LT(nobody, r.out.find("scene: Start")) << "said at the start";
  EXPECT_NE(r.out.find("session: ended after 3 s of game time"), std::string::npos) << r.out;
  // The counterpart with --autopilot shows that the message depends on the missing driver and not
  // on the headless race itself.
  Ran driven = Run({"--headless", "--mode", "race", "--autopilot", "--seconds", "3", "--data-dir",
                    tmp_ + "/d2"});
  EXPECT_EQ(driven.out.find("nobody drives"), std::string::npos) << driven.out;
}

}  // namespace
