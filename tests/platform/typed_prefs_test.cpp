// The typed preference encodings, byte for byte.
#include "platform/typed_prefs.h"

#include "tests/support/engine_fixture.h"

namespace {
namespace tp = dm::TypedPrefs;
using TypedPrefsTest = dmtest::EngineTest;

TEST(TypedPrefsEncoding, StringArraysByteForByte) {
  struct Case {
    std::vector<std::string> values;
    std::string text;
  };
  // The part before the bar is base64 of a type byte and one length byte per entry; the entries
  // follow with nothing between them. The lengths 1, 2 and 11 are what split "xyzAnn,Lee, Jr"
  // again, so commas inside an entry need no escape.
  const Case cases[] = {
      {{"1A,Bob"}, "AwY=|1A,Bob"},
      {{}, "Aw==|"},
      {{"", "ab"}, "AwAC|ab"},
      {{"x", "yz", "Ann,Lee, Jr"}, "AwECCw==|xyzAnn,Lee, Jr"},
      // Lengths count UTF-16 units: "Ёж" is 2, the emoji a surrogate pair.
      {{"Ёж", "😀"}, "AwIC|Ёж😀"},
  };
  for (auto& c : cases) {
    auto text = tp::EncodeStringArray(c.values);
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, c.text);
    auto back = tp::DecodeStringArray(c.text);
    ASSERT_TRUE(back) << c.text;
    EXPECT_EQ(*back, c.values);
  }
}

// The faults covered include a missing bar, entries shorter or longer than their lengths say,
// another type byte, bytes that are not UTF-8, and a length of 1 that would cut a surrogate pair
// in half.
TEST(TypedPrefsEncoding, MalformedTextsAreRefused) {
  for (const char* text : {"", "AwY=", "AwY=|1A,Bo", "AwY=|1A,Bobby", "AgY=|1A,Bob", "A*Y=|xx",
                           "AwE=|\xff", "AwE=|😀", "Aw=|", "|abc"})
    EXPECT_FALSE(tp::DecodeStringArray(text)) << text;
}

TEST(TypedPrefsEncoding, LongOrBrokenEntriesFailTheWholeWrite) {
  dmtest::LogCapture log;
  // A length has one byte, so 255 units is the longest entry. One bad entry leaves the whole list
  // without a text, even beside a good one.
  EXPECT_TRUE(tp::EncodeStringArray({std::string(255, 'a')}));
  EXPECT_FALSE(tp::EncodeStringArray({"ok", std::string(256, 'a')}));
  EXPECT_FALSE(tp::EncodeStringArray({std::string("\xc3")}));
  // 128 two-unit characters are 256 units.
  std::string pairs;
  for (int i = 0; i < 128; ++i) pairs += "😀";
  EXPECT_FALSE(tp::EncodeStringArray({pairs}));
}

TEST(TypedPrefsEncoding, IntArraysAndBase64) {
  // The lowest int is written as a subtraction because 2147483648 does not fit an int before the
  // minus is applied.
  for (auto& v : std::vector<std::vector<int>>{{}, {0}, {1, -1, 2147483647, -2147483647 - 1}}) {
    auto back = tp::DecodeIntArray(tp::EncodeIntArray(v));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, v);
  }
  // The type byte is followed by four bytes per value, lowest byte first.
  EXPECT_EQ(tp::EncodeIntArray({1}), "AgEAAAA=");
  EXPECT_FALSE(tp::DecodeIntArray("AwEAAAA="));  // a string-array type byte
  EXPECT_FALSE(tp::DecodeIntArray("AgEA"));      // cut inside a value
  EXPECT_EQ(tp::Base64Encode("foobar"), "Zm9vYmFy");
  EXPECT_EQ(tp::Base64Decode("Zm9vYg==").value(), "foob");
  EXPECT_FALSE(tp::Base64Decode("Zm9=YmFy"));
}

TEST_F(TypedPrefsTest, StoreAndRead) {
  tp::SetBool("ConsentAsked", true);
  EXPECT_EQ(dm::Prefs::GetInt("ConsentAsked"), 1);
  EXPECT_TRUE(tp::GetBool("ConsentAsked"));
  tp::SetBool("ConsentAsked", false);
  // The default of 7 tells a stored 0 from a missing key.
  EXPECT_EQ(dm::Prefs::GetInt("ConsentAsked", 7), 0);
  EXPECT_TRUE(tp::GetBool("missing", true));

  EXPECT_TRUE(tp::GetStringArray("FriendList").empty());
  ASSERT_TRUE(tp::SetStringArray("FriendList", {"1A,Bob"}));
  EXPECT_EQ(dm::Prefs::GetString("FriendList"), "AwY=|1A,Bob");
  dmtest::LogCapture log;
  // A refused list must leave the stored one as it was.
  EXPECT_FALSE(tp::SetStringArray("FriendList", {std::string(300, 'z')}));
  EXPECT_EQ(dm::Prefs::GetString("FriendList"), "AwY=|1A,Bob");
  dm::Prefs::SetString("FriendList", "garbage");
  EXPECT_TRUE(tp::GetStringArray("FriendList").empty());
  EXPECT_FALSE(log.lines().empty());

  tp::SetIntArray("AvatarList", {3, 1});
  EXPECT_EQ(tp::GetIntArray("AvatarList"), (std::vector<int>{3, 1}));
}

}  // namespace
