// The message codec over msgpack (see wire.h for the layout).
#define MSGPACK_NO_BOOST
#include "platform/network/wire.h"

#include <cmath>
#include <cstring>
#include <msgpack.hpp>

namespace dm::net::wire {

namespace {
// Large enough for every message, small enough that a short hostile packet cannot make the
// parser allocate much: an array header is allocated at its stated length.
const msgpack::unpack_limit kLimits(/*array*/ 1024, /*map*/ 256, /*str*/ 16 * 1024, /*bin*/ 0,
                                    /*ext*/ 0, /*depth*/ 6);
}  // namespace

// Gives the upper size for a message by its type. A type outside the list gives 0, and that covers
// unknown bytes as well as types such as Welcome and Pong.
size_t ClientLimit(uint8_t type) {
  switch (static_cast<Msg>(type)) {
    case Msg::Hello:
      return 16;
    case Msg::Identify:
      return 512;
    case Msg::JoinLobby:
    case Msg::LeaveLobby:
    case Msg::Leave:
    case Msg::RemoveBuffered:
      return 8;
    case Msg::CreateOrJoin:
      return 2048;
    case Msg::Join:
      return 1024;
    case Msg::SetPlayerProps:
      return 1024;
    case Msg::SetRoomProps:
      return 1024;
    case Msg::SetRoomFlags:
      return 16;
    case Msg::Instantiate:
      return 256;
    case Msg::Destroy:
      return 16;
    case Msg::Rpc:
      return 2048;
    case Msg::FriendLookup:
      return 4096;
    case Msg::Ping:
      return 16;
    case Msg::Stream:
      return 4096;
    default:
      return 0;
  }
}

// The text does not identify a type: Rpc and RpcCall share one, and so do Stream and StreamData. A
// byte that matches no type gives "unknown".
const char* MsgName(uint8_t type) {
  switch (static_cast<Msg>(type)) {
    case Msg::Hello:
      return "hello";
    case Msg::Identify:
      return "identify";
    case Msg::JoinLobby:
      return "join lobby";
    case Msg::LeaveLobby:
      return "leave lobby";
    case Msg::CreateOrJoin:
      return "join or create";
    case Msg::Join:
      return "join";
    case Msg::Leave:
      return "leave";
    case Msg::SetPlayerProps:
      return "player properties";
    case Msg::SetRoomProps:
      return "room properties";
    case Msg::SetRoomFlags:
      return "room flags";
    case Msg::Instantiate:
      return "instantiate";
    case Msg::Destroy:
      return "destroy";
    case Msg::Rpc:
      return "remote call";
    case Msg::RemoveBuffered:
      return "remove buffered calls";
    case Msg::FriendLookup:
      return "friend lookup";
    case Msg::Ping:
      return "ping";
    case Msg::Stream:
      return "state stream";
    case Msg::Welcome:
      return "welcome";
    case Msg::Refused:
      return "refused";
    case Msg::LobbyJoined:
      return "lobby joined";
    case Msg::LobbyLeft:
      return "lobby left";
    case Msg::RoomList:
      return "room list";
    case Msg::PlayerCount:
      return "player count";
    case Msg::Joined:
      return "joined";
    case Msg::JoinFailed:
      return "join failed";
    case Msg::Redirect:
      return "redirect";
    case Msg::Left:
      return "left";
    case Msg::PlayerEntered:
      return "player entered";
    case Msg::PlayerLeft:
      return "player left";
    case Msg::MasterChanged:
      return "master changed";
    case Msg::PlayerProps:
      return "player properties changed";
    case Msg::RoomFlags:
      return "room flags changed";
    case Msg::Instantiated:
      return "instantiated";
    case Msg::Destroyed:
      return "destroyed";
    case Msg::SceneViewsGone:
      return "scene views gone";
    case Msg::RpcCall:
      return "remote call";
    case Msg::FriendList:
      return "friend list";
    case Msg::Pong:
      return "pong";
    case Msg::StreamData:
      return "state stream";
  }
  return "unknown";
}

// ---------------------------------------------------------------------------------------------
// Writer

struct Writer::Impl {
  // Must stay declared before pk, which is built on a reference to it. Bytes written to buf
  // directly and bytes written through pk land in one sequence.
  msgpack::sbuffer buf;
  msgpack::packer<msgpack::sbuffer> pk{buf};
  // Backs the reference that bytes() returns.
  std::string out;
  bool taken = false;
};

// The type goes in as one plain byte, not as a msgpack object, because Reader takes it from
// data[0] and starts parsing at offset 1.
Writer::Writer(Msg type) : impl_(std::make_unique<Impl>()) {
  char t = static_cast<char>(type);
  impl_->buf.write(&t, 1);
}
Writer::~Writer() = default;

// The packer picks the shortest encoding for the number, so 5 takes one byte. The width of the C++
// type is not on the wire, and the reader has to check the range.
Writer& Writer::Int(int64_t v) {
  impl_->pk.pack_int64(v);
  return *this;
}
Writer& Writer::Bool(bool v) {
  if (v)
    impl_->pk.pack_true();
  else
    impl_->pk.pack_false();
  return *this;
}
// The library's packer writes a float with no fraction as an integer; a value keeps its type
// here, so the float formats are written by hand (big-endian, as the format says).
Writer& Writer::Float(float v) {
  // memcpy takes the bit pattern without breaking the aliasing rules.
  uint32_t bits;
  std::memcpy(&bits, &v, 4);
  // 0xca marks a 32-bit float. For 1.0f the bits are 0x3f800000, so the bytes are ca 3f 80 00 00.
  char b[5] = {static_cast<char>(0xca), static_cast<char>(bits >> 24),
               static_cast<char>(bits >> 16), static_cast<char>(bits >> 8),
               static_cast<char>(bits)};
  impl_->buf.write(b, 5);
  return *this;
}
Writer& Writer::Double(double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, 8);
  char b[9];
  b[0] = static_cast<char>(0xcb);
  // The shift runs from 56 down to 0, which puts the highest byte first whatever the byte order of
  // the machine.
  for (int i = 0; i < 8; ++i) b[1 + i] = static_cast<char>(bits >> (56 - 8 * i));
  impl_->buf.write(b, 9);
  return *this;
}
// The length in the header counts bytes, not characters.
Writer& Writer::Str(std::string_view v) {
  impl_->pk.pack_str(static_cast<uint32_t>(v.size()));
  impl_->pk.pack_str_body(v.data(), static_cast<uint32_t>(v.size()));
  return *this;
}
Writer& Writer::Nil() {
  impl_->pk.pack_nil();
  return *this;
}
// Writes each alternative in the format that ValueOf maps back to the same type. A new alternative
// in Value needs a branch here and a case there; without a branch it would fall into the float
// array case.
Writer& Writer::Val(const Value& v) {
  std::visit(
      [this](const auto& x) {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, std::monostate>)
          Nil();
        else if constexpr (std::is_same_v<T, bool>)
          Bool(x);
        else if constexpr (std::is_same_v<T, int32_t>)
          Int(x);
        else if constexpr (std::is_same_v<T, float>)
          Float(x);
        else if constexpr (std::is_same_v<T, double>)
          Double(x);
        else if constexpr (std::is_same_v<T, std::string>)
          Str(x);
        else
          Floats(x.data(), x.size());
      },
      v);
  return *this;
}
// The header counts pairs, and each pair follows as key, then value. The map is sorted and has
// unique keys, so the same properties give the same bytes and no key repeats, which Reader::Props
// would refuse.
Writer& Writer::Props(const Properties& p) {
  impl_->pk.pack_map(static_cast<uint32_t>(p.size()));
  for (auto& [k, v] : p) {
    Str(k);
    Val(v);
  }
  return *this;
}
Writer& Writer::Values(const std::vector<Value>& v) {
  impl_->pk.pack_array(static_cast<uint32_t>(v.size()));
  for (auto& x : v) Val(x);
  return *this;
}
// Each element goes through Float so that whole numbers stay 32-bit floats; the reader refuses an
// array of floats that holds an integer.
Writer& Writer::Floats(const float* v, size_t n) {
  impl_->pk.pack_array(static_cast<uint32_t>(n));
  for (size_t i = 0; i < n; ++i) Float(v[i]);
  return *this;
}
Writer& Writer::Strs(const std::vector<std::string>& v) {
  impl_->pk.pack_array(static_cast<uint32_t>(v.size()));
  for (auto& s : v) Str(s);
  return *this;
}
Writer& Writer::Ints(const std::vector<int>& v) {
  impl_->pk.pack_array(static_cast<uint32_t>(v.size()));
  for (int x : v) impl_->pk.pack_int64(x);
  return *this;
}
// Writes only the header. The caller must write exactly n objects after it: with fewer, the parser
// would take the fields that follow as items of the array.
Writer& Writer::Array(size_t n) {
  impl_->pk.pack_array(static_cast<uint32_t>(n));
  return *this;
}
// Copies the bytes unchanged, so they must already be whole packed objects, such as the view that
// Reader::RawValues returns.
Writer& Writer::Raw(std::string_view bytes) {
  impl_->buf.write(bytes.data(), bytes.size());
  return *this;
}
// Refreshes out and returns a reference to it. Later writes do not show in it until bytes() is
// called again, and it ends with the writer.
const std::string& Writer::bytes() const {
  impl_->out.assign(impl_->buf.data(), impl_->buf.size());
  return impl_->out;
}
// Returns a copy that does not depend on the writer's lifetime, unlike the reference from bytes().
std::string Writer::Take() {
  return std::string(impl_->buf.data(), impl_->buf.size());
}

// ---------------------------------------------------------------------------------------------
// Reader

struct Reader::Impl {
  // Borrowed, not copied: the caller's buffer must outlive the reader and any view from RawValues.
  const char* data = nullptr;
  size_t size = 0;
  size_t off = 1;  // after the type byte
  // One zone for the whole message: the parser allocates from it, and it goes with the reader.
  msgpack::zone zone{2048};
  // An array opened by Reader::Array. items points at objects already parsed into the zone, and
  // next is the index of the item to hand out next.
  struct Frame {
    const msgpack::object* items;
    size_t count;
    size_t next;
  };
  // The innermost open array is last. While it has unread items, reads come from it and not from
  // the bytes at off.
  std::vector<Frame> frames;

  // Parses one whole object at off, nested content included, and moves off past it. The object
  // lives in the zone, so the reference stays valid as long as the reader.
  const msgpack::object& ParseTop() {
    if (off >= size) throw Malformed("a field is missing");
    size_t start = off;
    auto* obj = static_cast<msgpack::object*>(zone.allocate_align(sizeof(msgpack::object)));
    // The zone hands out raw memory, so the object is constructed in place before the parser fills
    // it.
    new (obj) msgpack::object();
    msgpack::parse_return ret;
    try {
      bool referenced = false;
      ret = msgpack::detail::unpack_imp(data, size, off, zone, *obj, referenced, nullptr, nullptr,
                                        kLimits);
    } catch (const std::exception& e) {
      // The library throws when a limit in kLimits is passed, among other cases. Turning that into
      // Malformed leaves callers one exception type for bad input.
      throw Malformed(std::string("unreadable field: ") + e.what());
    }
    // PARSE_EXTRA_BYTES is normal here: the object is complete and more fields follow it. The
    // check on off also refuses a parse that consumed nothing.
    if ((ret != msgpack::PARSE_SUCCESS && ret != msgpack::PARSE_EXTRA_BYTES) || off <= start)
      throw Malformed("a field is cut short or unreadable");
    return *obj;
  }

  // Source of the next object for the typed reads. Arrays that are used up are dropped first, so
  // after the last item of an inner array reading goes on in the outer one, and after the
  // outermost in the message bytes.
  const msgpack::object& Next() {
    while (!frames.empty() && frames.back().next >= frames.back().count) frames.pop_back();
    if (!frames.empty()) {
      Frame& f = frames.back();
      return f.items[f.next++];
    }
    return ParseTop();
  }

  // Looks at the next item of an open array without consuming it. Null means no array has items
  // left, and the next field is still unparsed at off.
  const msgpack::object* Peek() {
    while (!frames.empty() && frames.back().next >= frames.back().count) frames.pop_back();
    if (!frames.empty()) return &frames.back().items[frames.back().next];
    return nullptr;
  }
};

Reader::Reader(const void* data, size_t size) : impl_(std::make_unique<Impl>()) {
  impl_->data = static_cast<const char*>(data);
  impl_->size = size;
  // Checked before data[0] is read. A message of the type byte alone is accepted, and the first
  // field read from it then throws.
  if (size < 1) throw Malformed("empty message");
  type_ = static_cast<uint8_t>(impl_->data[0]);
}
Reader::~Reader() = default;

namespace {
// Both bounds are inclusive. msgpack keeps non-negative and negative integers as separate types,
// so each is brought to int64_t before the range check.
int64_t IntOf(const msgpack::object& o, int64_t lo, int64_t hi) {
  int64_t v;
  if (o.type == msgpack::type::POSITIVE_INTEGER) {
    // Must come before the cast: 0xffffffffffffffff would otherwise turn into -1 and could pass as
    // a value in range.
    if (o.via.u64 > static_cast<uint64_t>(INT64_MAX)) throw Malformed("integer out of range");
    v = static_cast<int64_t>(o.via.u64);
  } else if (o.type == msgpack::type::NEGATIVE_INTEGER) {
    v = o.via.i64;
  } else {
    throw Malformed("expected an integer");
  }
  if (v < lo || v > hi) throw Malformed("integer out of range");
  return v;
}

// The limit counts bytes. The result is a copy and outlives the reader; the encoding is left to
// IsUtf8.
std::string StrOf(const msgpack::object& o, size_t maxBytes) {
  if (o.type != msgpack::type::STR) throw Malformed("expected a string");
  if (o.via.str.size > maxBytes) throw Malformed("string too long");
  return std::string(o.via.str.ptr, o.via.str.size);
}

// The inverse of Writer::Val. maxBytes limits a string value only; the length of an array is
// bounded by kLimits.
Value ValueOf(const msgpack::object& o, size_t maxBytes) {
  switch (o.type) {
    case msgpack::type::NIL:
      return std::monostate{};
    case msgpack::type::BOOLEAN:
      return o.via.boolean;
    case msgpack::type::POSITIVE_INTEGER:
    case msgpack::type::NEGATIVE_INTEGER:
      // The wire does not carry the integer's width, so the range decides: 3000000000 is refused
      // rather than wrapped to a negative number.
      return static_cast<int32_t>(IntOf(o, INT32_MIN, INT32_MAX));
    case msgpack::type::FLOAT32:
      // The library holds a 32-bit float widened to double, so narrowing it back gives the value
      // that was sent.
      return static_cast<float>(o.via.f64);
    case msgpack::type::FLOAT64:
      return o.via.f64;
    case msgpack::type::STR:
      return StrOf(o, maxBytes);
    case msgpack::type::ARRAY: {
      FloatArray a;
      a.reserve(o.via.array.size);
      for (uint32_t i = 0; i < o.via.array.size; ++i) {
        const auto& e = o.via.array.ptr[i];
        // FloatArray is the only array a Value can hold, so integers, doubles and nested arrays
        // are refused rather than converted.
        if (e.type != msgpack::type::FLOAT32) throw Malformed("an array value holds a non-float");
        a.push_back(static_cast<float>(e.via.f64));
      }
      return a;
    }
    default:
      throw Malformed("a value of a type the service does not carry");
  }
}
}  // namespace

int64_t Reader::Int(int64_t lo, int64_t hi) {
  return IntOf(impl_->Next(), lo, hi);
}
bool Reader::Bool() {
  const auto& o = impl_->Next();
  if (o.type != msgpack::type::BOOLEAN) throw Malformed("expected a boolean");
  return o.via.boolean;
}
float Reader::Float() {
  const auto& o = impl_->Next();
  // An integer or a 64-bit float is refused, not converted, which is why Writer::Float writes its
  // format by hand.
  if (o.type != msgpack::type::FLOAT32) throw Malformed("expected a 32-bit float");
  return static_cast<float>(o.via.f64);
}
double Reader::Double() {
  const auto& o = impl_->Next();
  // A 32-bit float is accepted too, since widening it loses nothing.
  if (o.type != msgpack::type::FLOAT64 && o.type != msgpack::type::FLOAT32)
    throw Malformed("expected a float");
  return o.via.f64;
}
std::string Reader::Str(size_t maxBytes) {
  return StrOf(impl_->Next(), maxBytes);
}
// Does not consume the field: a caller that sees nil must still pass over it, for example with
// Skip.
bool Reader::IsNil() {
  const msgpack::object* p = impl_->Peek();
  if (p) return p->type == msgpack::type::NIL;
  if (impl_->off >= impl_->size) throw Malformed("a field is missing");
  // With no open array the field is not parsed yet, so its first byte is compared with 0xc0, the
  // msgpack code for nil.
  return static_cast<uint8_t>(impl_->data[impl_->off]) == 0xc0;
}
// Passes over one whole object of any type; an array or a map goes with all its content.
void Reader::Skip() {
  impl_->Next();
}
Value Reader::Val(size_t maxBytes) {
  return ValueOf(impl_->Next(), maxBytes);
}
// maxBytes limits the string values; keys have their own limit of 64 bytes.
Properties Reader::Props(size_t maxCount, size_t maxBytes) {
  const auto& o = impl_->Next();
  if (o.type != msgpack::type::MAP) throw Malformed("expected a map of properties");
  if (o.via.map.size > maxCount) throw Malformed("too many properties");
  Properties p;
  for (uint32_t i = 0; i < o.via.map.size; ++i) {
    std::string k = StrOf(o.via.map.ptr[i].key, 64);
    // emplace would silently keep the first of two equal keys, so a repeat is refused before it.
    if (p.count(k)) throw Malformed("a property key appears twice");
    p.emplace(std::move(k), ValueOf(o.via.map.ptr[i].val, maxBytes));
  }
  return p;
}
std::vector<Value> Reader::Values(size_t maxCount, size_t maxBytes) {
  const auto& o = impl_->Next();
  if (o.type != msgpack::type::ARRAY) throw Malformed("expected an array of values");
  if (o.via.array.size > maxCount) throw Malformed("too many values");
  std::vector<Value> v;
  v.reserve(o.via.array.size);
  for (uint32_t i = 0; i < o.via.array.size; ++i)
    v.push_back(ValueOf(o.via.array.ptr[i], maxBytes));
  return v;
}
// Both counts are inclusive; passing the same number twice, such as 3 and 3, demands exactly that
// many.
std::vector<float> Reader::Floats(size_t minCount, size_t maxCount) {
  const auto& o = impl_->Next();
  if (o.type != msgpack::type::ARRAY) throw Malformed("expected an array of floats");
  if (o.via.array.size < minCount || o.via.array.size > maxCount)
    throw Malformed("wrong number of floats");
  std::vector<float> v;
  v.reserve(o.via.array.size);
  for (uint32_t i = 0; i < o.via.array.size; ++i) {
    const auto& e = o.via.array.ptr[i];
    if (e.type != msgpack::type::FLOAT32) throw Malformed("expected a 32-bit float");
    v.push_back(static_cast<float>(e.via.f64));
  }
  return v;
}
std::vector<std::string> Reader::Strs(size_t maxCount, size_t maxBytes) {
  const auto& o = impl_->Next();
  if (o.type != msgpack::type::ARRAY) throw Malformed("expected an array of strings");
  if (o.via.array.size > maxCount) throw Malformed("too many strings");
  std::vector<std::string> v;
  for (uint32_t i = 0; i < o.via.array.size; ++i) v.push_back(StrOf(o.via.array.ptr[i], maxBytes));
  return v;
}
// lo and hi must lie within int, or the cast could change a number that passed the check.
std::vector<int> Reader::Ints(size_t maxCount, int64_t lo, int64_t hi) {
  const auto& o = impl_->Next();
  if (o.type != msgpack::type::ARRAY) throw Malformed("expected an array of integers");
  if (o.via.array.size > maxCount) throw Malformed("too many integers");
  std::vector<int> v;
  for (uint32_t i = 0; i < o.via.array.size; ++i)
    v.push_back(static_cast<int>(IntOf(o.via.array.ptr[i], lo, hi)));
  return v;
}
// Opens an array so that the following reads take its items, and returns their count for the
// caller's loop. With a count of 2, two Int calls read the items and the next read continues after
// the array. Items left unread are not passed over: later reads would get them first.
size_t Reader::Array(size_t maxCount) {
  const auto& o = impl_->Next();
  if (o.type != msgpack::type::ARRAY) throw Malformed("expected an array");
  if (o.via.array.size > maxCount) throw Malformed("array too long");
  // o lives in the zone, not in frames, so it stays valid when push_back moves the frames.
  impl_->frames.push_back({o.via.array.ptr, o.via.array.size, 0});
  return o.via.array.size;
}
// Checks an array of numbers and booleans, then returns its original bytes, array header included,
// so Writer::Raw can pass them on without packing them again. The view points into the caller's
// buffer.
std::string_view Reader::RawValues(size_t maxCount, size_t maxBytes, bool* allFinite) {
  // Items of an open array are already parsed and their byte positions are not kept, so there
  // would be no range to return.
  if (!impl_->frames.empty()) throw Malformed("raw values inside an array");
  size_t start = impl_->off;
  const auto& o = impl_->ParseTop();
  if (o.type != msgpack::type::ARRAY) throw Malformed("expected an array of values");
  if (o.via.array.size > maxCount) throw Malformed("too many values");
  bool finite = true;
  for (uint32_t i = 0; i < o.via.array.size; ++i) {
    const auto& e = o.via.array.ptr[i];
    switch (e.type) {
      case msgpack::type::BOOLEAN:
        break;
      case msgpack::type::POSITIVE_INTEGER:
      case msgpack::type::NEGATIVE_INTEGER:
        // Called only for its range check; the number itself is not needed.
        IntOf(e, INT32_MIN, INT32_MAX);
        break;
      case msgpack::type::FLOAT32:
      case msgpack::type::FLOAT64:
        // A NaN or an infinity does not make the message malformed; it is reported through
        // allFinite, and the caller decides.
        if (!std::isfinite(e.via.f64)) finite = false;
        break;
      default:
        throw Malformed("a stream value that is not a number or a boolean");
    }
  }
  // ParseTop has moved off past the array, so the difference is its full length in bytes.
  if (impl_->off - start > maxBytes) throw Malformed("stream values too long");
  if (allFinite) *allFinite = finite;
  return std::string_view(impl_->data + start, impl_->off - start);
}
// True once every item of the open arrays and every byte of the message has been read. Arrays that
// are used up may still be in frames and do not count against it.
bool Reader::AtEnd() const {
  for (auto& f : impl_->frames)
    if (f.next < f.count) return false;
  return impl_->off >= impl_->size;
}

// ---------------------------------------------------------------------------------------------

bool IsUtf8(std::string_view s) {
  // An empty string passes, since the loop never runs.
  size_t i = 0, n = s.size();
  while (i < n) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    int len;
    uint32_t cp;
    // The high bits of the first byte give the length, its low bits the start of the code point.
    // For E2 82 AC, cp goes from 0x2 to 0x82 to 0x20AC.
    if ((c & 0xE0) == 0xC0) {
      len = 2;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      len = 3;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      len = 4;
      cp = c & 0x07;
    } else {
      // A continuation byte in first place, 0x80 to 0xBF, or a byte from 0xF8 up.
      return false;
    }
    // Keeps the loop below from reading past the end when the last sequence is cut short.
    if (i + len > n) return false;
    for (int k = 1; k < len; ++k) {
      unsigned char d = static_cast<unsigned char>(s[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    // Overlong forms, surrogates and values past the last code point.
    if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) ||
        (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
      return false;
    i += len;
  }
  return true;
}

// Only floats can fail: nil, booleans, integers, strings and an empty array all count as finite.
// One NaN or infinity fails a whole array.
bool IsFinite(const Value& v) {
  if (auto* f = std::get_if<float>(&v)) return std::isfinite(*f);
  if (auto* d = std::get_if<double>(&v)) return std::isfinite(*d);
  if (auto* a = std::get_if<FloatArray>(&v)) {
    for (float x : *a)
      if (!std::isfinite(x)) return false;
  }
  return true;
}

}  // namespace dm::net::wire
