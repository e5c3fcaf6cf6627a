// The game program's command line: what each option accepts, and the one line for what it
// refuses.
#include "app/options.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

// One parse with all it gave, returned by value so that a test can read a single field straight
// from the call. Options that were not given keep their defaults in opt.
struct Parsed {
  bool ok;
  AppOptions opt;
  std::string error;
};
// argv points into the strings of args, so the program name has to be inserted before the pointers
// are collected.
Parsed Parse(std::vector<std::string> args) {
  args.insert(args.begin(), "dentmoor");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  Parsed p;
  p.ok = ParseAppOptions(static_cast<int>(argv.size()), argv.data(), p.opt, p.error);
  return p;
}

TEST(AppOptions, SeedsAreWholeUnsignedSixtyFourBitNumbers) {
  struct Case {
    const char* text;
    uint64_t seed;
  };
  const Case cases[] = {{"0", 0},
                        {"1", 1},
                        {"9007199254740993", 9007199254740993ull},  // 2^53 + 1: no double holds it
                        {"18446744073709551615", std::numeric_limits<uint64_t>::max()}};
  for (auto& c : cases) {
    Parsed p = Parse({"--seed", c.text});
    ASSERT_TRUE(p.ok) << c.text << ": " << p.error;
    EXPECT_EQ(p.opt.seed, c.seed) << c.text;
  }
  // Read through a double, both texts would become 9007199254740992 and the seeds would be equal.
  EXPECT_NE(Parse({"--seed", "9007199254740993"}).opt.seed,
            Parse({"--seed", "9007199254740992"}).opt.seed);
  // The first is 2^64, one past the maximum. A bare strtoull would take "-1" as 2^64 - 1 and skip
  // the space in " 1", so the parser has to be stricter than that.
  for (const char* bad : {"18446744073709551616", "-1", "+1", "1.0", "1e3", "0x10", " 1", ""}) {
    Parsed p = Parse({"--seed", bad});
    EXPECT_FALSE(p.ok) << "'" << bad << "'";
    EXPECT_NE(p.error.find("--seed"), std::string::npos) << p.error;
  }
}

TEST(AppOptions, StageAndRaceAreWholeDecimalNumbers) {
  Parsed good = Parse({"--mode", "race", "--stage", "2", "--race", "1000"});
  ASSERT_TRUE(good.ok) << good.error;
  EXPECT_EQ(good.opt.session.stage, 2);
  EXPECT_EQ(good.opt.session.race, 1000);
  // 1001 is one above the largest value accepted above, and "1 " and "01x" start with good digits,
  // so the whole text has to be checked and not just its beginning.
  for (const char* bad : {"0x1", "1e3", "1.0", "-1", "+1", "1001", " 1", "1 ", "", "01x"}) {
    for (const char* flag : {"--stage", "--race"}) {
      Parsed p = Parse({"--mode", "race", flag, bad});
      EXPECT_FALSE(p.ok) << flag << " '" << bad << "'";
      EXPECT_NE(p.error.find(flag), std::string::npos) << p.error;
    }
  }
}

TEST(AppOptions, AnOnlineMatchTakesARoomOfTwoToEightPlayers) {
  Parsed good = Parse({"--online", "--players", "3", "--mode", "derby"});
  ASSERT_TRUE(good.ok) << good.error;
  EXPECT_TRUE(good.opt.session.online);
  EXPECT_EQ(good.opt.session.players, 3);
  // Without --players an online room is for two.
  EXPECT_EQ(Parse({"--online", "--mode", "race"}).opt.session.players, 2);
  EXPECT_FALSE(Parse({"--mode", "race"}).opt.session.online);
  // 1 and 9 lie just outside the range. "2.0" has a fitting value but is not a whole number in
  // form, and gets the same message.
  for (const char* bad : {"1", "9", "0", "-2", "2.0", ""}) {
    Parsed p = Parse({"--online", "--mode", "race", "--players", bad});
    EXPECT_FALSE(p.ok) << bad;
    EXPECT_NE(p.error.find("2 to 8"), std::string::npos) << p.error;
  }
  // Both belong to a scripted match, and a room's size to an online one.
  EXPECT_FALSE(Parse({"--online"}).ok);
  EXPECT_FALSE(Parse({"--players", "2", "--mode", "race"}).ok);
}

TEST(AppOptions, SecondsHaveAStatedMaximumAndReachTheSession) {
  // Unlike seeds and stages, seconds may have a fraction or an exponent: 2e3 is 2000. The maximum
  // itself is still accepted.
  for (const char* good : {"0", "10", "0.5", "2e3", "10000000"}) {
    Parsed p = Parse({"--seconds", good, "--mode", "race"});
    ASSERT_TRUE(p.ok) << good << ": " << p.error;
    EXPECT_EQ(p.opt.session.seconds, p.opt.seconds) << "the scripted match ends with them too";
  }
  // 10000001 is one past the maximum. nan compares false with every number, so a check that only
  // asks whether a value is too small or too large would let it through.
  for (const char* bad : {"1e99", "10000001", "inf", "nan", "-1", "0x10", ""}) {
    Parsed p = Parse({"--seconds", bad});
    EXPECT_FALSE(p.ok) << bad;
    EXPECT_NE(p.error.find("10000000"), std::string::npos) << "the maximum is stated: " << p.error;
  }
  EXPECT_EQ(Parse({"--mode", "race"}).opt.session.seconds, -1) << "no end unless asked";
}

TEST(AppOptions, ARecordKeyThatIsNotSixtyFourHexDigitsIsRefusedWithoutEchoingIt) {
  const std::string key(64, 'c');
  Parsed good = Parse({"--set", "save.key=" + key});
  ASSERT_TRUE(good.ok) << good.error;
  EXPECT_EQ(good.opt.settings, std::vector<std::string>{"save.key=" + key});
  // Length and digits are both tested: key + "0" has 65 digits, key.substr(1) has 63, and the last
  // has 64 characters but ends in "zz".
  for (const std::string& bad : {std::string("secretvalue"), std::string(), key + "0",
                                 key.substr(1), key.substr(2) + "zz"}) {
    Parsed p = Parse({"--set", "save.key=" + bad});
    EXPECT_FALSE(p.ok) << bad;
    // Comparing the whole message, not a part of it, leaves no room for the refused value to
    // appear.
    EXPECT_EQ(p.error, "--set save.key needs 64 hex digits (a 32-byte key)");
  }
  // Other settings take any value.
  EXPECT_TRUE(Parse({"--set", "device.id=anything"}).ok);
}

TEST(AppOptions, VerboseAndTheRest) {
  Parsed p = Parse({"--verbose", "--headless", "--data-dir", "/tmp/x", "--profile", "p"});
  ASSERT_TRUE(p.ok) << p.error;
  EXPECT_TRUE(p.opt.verbose);
  EXPECT_TRUE(p.opt.headless);
  EXPECT_FALSE(Parse({}).opt.verbose) << "the log stays switched off unless asked";
  // In order: an unknown option, a missing value, an autopilot without a scripted match, a setting
  // without a name and an empty folder name.
  for (auto args : std::vector<std::vector<std::string>>{
           {"--bogus"}, {"--seed"}, {"--autopilot"}, {"--set", "=x"}, {"--content-dir", ""}}) {
    Parsed bad = Parse(args);
    EXPECT_FALSE(bad.ok) << args[0];
    EXPECT_EQ(bad.error.find('\n'), std::string::npos) << "one line: " << bad.error;
  }
}

}  // namespace
