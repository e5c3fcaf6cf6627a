// The room service's wire format: values keep their types, every read is checked, nothing a
// packet holds can make the reader do more than refuse it.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "platform/network/wire.h"

namespace {

namespace net = dm::net;
namespace wire = dm::net::wire;
using wire::Malformed;
using wire::Msg;

TEST(NetworkWire, ValuesKeepTheirTypes) {
  // Covers the value type's alternatives with their edges: both ends of the 32-bit range, empty
  // text and an empty float array.
  const std::vector<net::Value> values = {
      std::monostate{},
      true,
      false,
      int32_t(0),
      int32_t(-1),
      std::numeric_limits<int32_t>::max(),
      std::numeric_limits<int32_t>::min(),
      1.0f,  // a float with no fraction stays a float, not an integer
      -0.5f,
      3.0e38f,
      2.0,
      std::string(""),
      std::string("Räder"),
      net::FloatArray{},
      net::FloatArray{1.0f, 0.25f, -2.0f}};
  wire::Writer w(Msg::RpcCall);
  // The values go out twice, first one by one and then as a single list, and the reader has to
  // take them back in that same order.
  for (auto& v : values) w.Val(v);
  w.Values(values);
  std::string bytes = w.Take();
  wire::Reader r(bytes.data(), bytes.size());
  // The message type is available before any field has been read.
  EXPECT_EQ(r.type(), static_cast<uint8_t>(Msg::RpcCall));
  for (auto& v : values) {
    net::Value got = r.Val(1024);
    // Comparing variants already compares the alternative; the separate check tells a changed type
    // from a changed value when it fails.
    EXPECT_EQ(got.index(), v.index()) << net::ToText(v);
    EXPECT_EQ(got, v);
  }
  // The first limit bounds the number of values and the second the size of each.
  EXPECT_EQ(r.Values(64, 1024), values);
  EXPECT_TRUE(r.AtEnd());
}

TEST(NetworkWire, PropertiesAndNestedRecordsReadBack) {
  net::Properties p = {{"LEVEL", 5}, {"Camber", 0.5f}, {"X2", true}, {"Map", std::string("M")}};
  wire::Writer w(Msg::Joined);
  // Array writes only the count, and the elements are whatever is written next. Here the outer 2
  // is filled by the two inner arrays below, each holding a number and a name.
  w.Props(p).Array(2);
  w.Array(2).Int(1).Str("Ann");
  w.Array(2).Int(2).Str("Bob");
  w.Double(12.5);
  std::string bytes = w.Take();
  wire::Reader r(bytes.data(), bytes.size());
  EXPECT_EQ(r.Props(16, 64), p);
  ASSERT_EQ(r.Array(8), 2u);
  for (int i = 1; i <= 2; ++i) {
    ASSERT_EQ(r.Array(2), 2u);
    EXPECT_EQ(r.Int(0, 10), i);
    EXPECT_EQ(r.Str(8), i == 1 ? "Ann" : "Bob");
  }
  EXPECT_EQ(r.Double(), 12.5);
  EXPECT_TRUE(r.AtEnd());
  // Everything has been consumed, so another read throws instead of returning a default.
  EXPECT_THROW(r.Int(0, 1), Malformed) << "past the end";
}

TEST(NetworkWire, EveryReadChecksItsTypeAndRange) {
  auto reader = [](const std::string& bytes) {
    return std::make_unique<wire::Reader>(bytes.data(), bytes.size());
  };
  // Each case pairs a packet with a read that one rule must refuse. Limits are inclusive: six
  // letters fail against 5, and 11 fails against 0 to 10.
  struct Case {
    const char* what;
    std::string bytes;
    std::function<void(wire::Reader&)> read;
  } cases[] = {
      {"an int for a string", wire::Writer(Msg::Rpc).Int(3).Take(),
       [](wire::Reader& r) { r.Str(10); }},
      {"a string too long", wire::Writer(Msg::Rpc).Str("abcdef").Take(),
       [](wire::Reader& r) { r.Str(5); }},
      {"an int out of range", wire::Writer(Msg::Rpc).Int(11).Take(),
       [](wire::Reader& r) { r.Int(0, 10); }},
      {"a value past 32 bits", wire::Writer(Msg::Rpc).Int(int64_t(1) << 31).Take(),
       [](wire::Reader& r) { r.Val(10); }},
      {"a double for a float", wire::Writer(Msg::Rpc).Double(1.5).Take(),
       [](wire::Reader& r) { r.Float(); }},
      {"an int for a float", wire::Writer(Msg::Rpc).Int(1).Take(),
       [](wire::Reader& r) { r.Float(); }},
      {"a bool for an int", wire::Writer(Msg::Rpc).Bool(true).Take(),
       [](wire::Reader& r) { r.Int(0, 1); }},
      {"too many floats", wire::Writer(Msg::Rpc).Floats(std::vector<float>(5).data(), 5).Take(),
       [](wire::Reader& r) { r.Floats(3, 3); }},
      {"too few floats", wire::Writer(Msg::Rpc).Floats(std::vector<float>(2).data(), 2).Take(),
       [](wire::Reader& r) { r.Floats(3, 3); }},
      {"a mixed array as a value", wire::Writer(Msg::Rpc).Array(2).Float(1).Int(2).Take(),
       [](wire::Reader& r) { r.Val(10); }},
      {"a map as a value", wire::Writer(Msg::Rpc).Props({{"a", 1}}).Take(),
       [](wire::Reader& r) { r.Val(10); }},
      {"too many properties", wire::Writer(Msg::Rpc).Props({{"a", 1}, {"b", 2}}).Take(),
       [](wire::Reader& r) { r.Props(1, 10); }},
      {"a property key that is no string", std::string("\x0d\x81\x01\x01", 4),
       [](wire::Reader& r) { r.Props(4, 10); }},
      {"a key twice",
       std::string("\x0d\x82\xa1"
                   "a\x01\xa1"
                   "a\x02",
                   8),
       [](wire::Reader& r) { r.Props(4, 10); }},
      {"an array too long", wire::Writer(Msg::Rpc).Strs({"a", "b", "c"}).Take(),
       [](wire::Reader& r) { r.Strs(2, 10); }},
      {"bytes, which the service never carries", std::string("\x0d\xc4\x01\x00", 4),
       [](wire::Reader& r) { r.Val(10); }},
      {"a field cut short",
       std::string("\x0d\xa5"
                   "ab",
                   4),
       [](wire::Reader& r) { r.Str(10); }},
      {"an array declared past the limit", std::string("\x0d\xdd\x00\x10\x00\x00", 6),
       [](wire::Reader& r) { r.Array(100000); }},
      {"nesting past the limit", std::string("\x0d\x91\x91\x91\x91\x91\x91\x91\x91\x01", 10),
       [](wire::Reader& r) { r.Array(10); }},
      {"a reserved byte", std::string("\x0d\xc1", 2), [](wire::Reader& r) { r.Int(0, 1); }},
  };
  for (auto& c : cases) {
    auto r = reader(c.bytes);
    // The label says which case let its packet through, since they all share this one line.
    EXPECT_THROW(c.read(*r), Malformed) << c.what;
  }
  // Without even a type byte the constructor itself throws, so no reader comes into being.
  EXPECT_THROW(wire::Reader(nullptr, 0), Malformed) << "an empty packet";
}

TEST(NetworkWire, StreamValuesAreRelayedAsTheyCameAndNonFiniteOnesAreSeen) {
  std::vector<net::Value> ok = {1.0f, int32_t(-3), true, 0.5};
  std::string bytes = wire::Writer(Msg::Stream).Int(7).Values(ok).Take();
  wire::Reader r(bytes.data(), bytes.size());
  // Steps over the leading number, because RawValues takes the list from wherever the reader
  // stands.
  r.Int(0, 100);
  // Starts as the opposite of the expected answer, so the check passes only if the call sets it.
  // The loop below starts from true for the same reason.
  bool finite = false;
  std::string_view raw = r.RawValues(16, 1024, &finite);
  EXPECT_TRUE(finite);
  // The raw bytes are the values as written: a relay can pass them on untouched.
  std::string again = wire::Writer(Msg::StreamData).Raw(raw).Take();
  wire::Reader back(again.data(), again.size());
  EXPECT_EQ(back.Values(16, 1024), ok);

  for (net::Value bad :
       {net::Value(std::nanf("")), net::Value(-INFINITY), net::Value(double(INFINITY))}) {
    // The bad value stands behind a good one, so looking at the first element alone would miss it.
    // It is reported through the flag and does not throw.
    std::string b = wire::Writer(Msg::Stream).Values({1.0f, bad}).Take();
    wire::Reader rr(b.data(), b.size());
    bool f = true;
    rr.RawValues(16, 1024, &f);
    EXPECT_FALSE(f) << net::ToText(bad);
  }
  std::string text = wire::Writer(Msg::Stream).Values({std::string("x")}).Take();
  wire::Reader rt(text.data(), text.size());
  // The flag pointer may be null; the type check still applies, and text is refused outright.
  EXPECT_THROW(rt.RawValues(16, 1024, nullptr), Malformed) << "streams carry numbers only";
}

TEST(NetworkWire, EveryClientMessageHasASizeLimitAndTheServicesHaveNone) {
  // Client messages are numbered 1 to 17 and the service's 64 to 85. A limit of 0 marks a type
  // that clients may not send, and numbers outside both ranges get 0 as well.
  for (int t = 1; t <= 17; ++t) EXPECT_GT(wire::ClientLimit(static_cast<uint8_t>(t)), 0u) << t;
  for (int t = 64; t <= 85; ++t) EXPECT_EQ(wire::ClientLimit(static_cast<uint8_t>(t)), 0u) << t;
  EXPECT_EQ(wire::ClientLimit(0), 0u);
  EXPECT_EQ(wire::ClientLimit(200), 0u);
  // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would not end.
  for (int t = 0; t < 256; ++t)
    EXPECT_LE(wire::ClientLimit(static_cast<uint8_t>(t)), wire::kMaxPacket);
}

TEST(NetworkWire, TextMustBeUtf8) {
  // The accepted texts include sequences of two, three and four bytes. The refused ones include a
  // lead byte with nothing after it and a continuation byte with no lead.
  struct Case {
    std::string s;
    bool ok;
  } cases[] = {{"", true},
               {"plain", true},
               {"Räder", true},
               {"\xe2\x82\xac", true},
               {"\xf0\x9f\x9a\x97", true},
               {"\xc3", false},
               {"\xc0\xaf", false},          // overlong
               {"\xed\xa0\x80", false},      // a surrogate
               {"\xf4\x90\x80\x80", false},  // past the last code point
               {"\xff", false},
               {"a\x80", false}};
  for (auto& c : cases) EXPECT_EQ(wire::IsUtf8(c.s), c.ok) << c.s;
}

TEST(NetworkWire, RandomBytesAreRefusedNeverTrusted) {
  // The fixed seed makes a failure repeatable.
  std::mt19937 gen(1234);
  std::uniform_int_distribution<int> byte(0, 255), len(1, 64);
  int refused = 0;
  for (int i = 0; i < 3000; ++i) {
    std::string b(len(gen), '\0');
    for (auto& c : b) c = static_cast<char>(byte(gen));
    // Malformed is the only exception caught, so any other one escapes and fails the test. The
    // first refused read ends the packet.
    try {
      wire::Reader r(b.data(), b.size());
      r.Int(INT32_MIN, INT32_MAX);
      r.Str(64);
      r.Props(16, 64);
      r.Values(16, 64);
      r.RawValues(16, 64, nullptr);
    } catch (const Malformed&) {
      ++refused;
    }
  }
  // To get through, a packet must happen to hold a number, a text, a map and two lists in a row.
  // Up to 99 of the 3000 may do so, which keeps the check from resting on one exact count.
  EXPECT_GT(refused, 2900);
}

}  // namespace
