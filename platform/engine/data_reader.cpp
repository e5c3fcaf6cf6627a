// Content files as JSON: the loader that names file and field in every fault, and the typed
// reader (platform/data.h).
#include <cmath>
#include <cstdint>
#include <exception>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/data.h"
#include "platform/engine.h"

namespace dm {

namespace {

// Walks a text that failed to parse up to the fault, keeping the path of the field it is in.
class FieldFinder : public nlohmann::json_sax<nlohmann::json> {
 public:
  // Filled by parse_error. It stays empty when the fault lies outside every array and keyed value.
  std::string field;

  bool null() override { return Value(); }
  bool boolean(bool) override { return Value(); }
  bool number_integer(number_integer_t) override { return Value(); }
  bool number_unsigned(number_unsigned_t) override { return Value(); }
  bool number_float(number_float_t, const string_t&) override { return Value(); }
  bool string(string_t&) override { return Value(); }
  bool binary(binary_t&) override { return Value(); }
  bool start_object(std::size_t) override {
    // No key yet: a fault before the first key gives the path of the object itself.
    stack_.push_back({false, 0, {}, false});
    return true;
  }
  bool key(string_t& k) override {
    stack_.back().key = k;
    stack_.back().haveKey = true;
    return true;
  }
  bool end_object() override { return Leave(); }
  bool start_array(std::size_t) override {
    stack_.push_back({true, 0, {}, false});
    return true;
  }
  bool end_array() override { return Leave(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::json::exception&) override {
    field = Path();
    // False ends the parse, so the path is that of the first fault.
    return false;
  }

 private:
  struct Level {
    bool array;
    size_t index;
    std::string key;
    bool haveKey;
  };
  // The path of the value about to be read.
  std::string Path() const {
    // For {"a": [1, 2, x]} the key gives "a", the two numbers read move the index from 0 to 2, and
    // the fault at x gives "a[2]".
    std::string p;
    for (const Level& l : stack_) {
      if (l.array) {
        p += "[" + std::to_string(l.index) + "]";
      } else if (l.haveKey) {
        if (!p.empty()) p += ".";
        p += l.key;
      }
    }
    return p;
  }
  bool Value() {
    Next();
    return true;
  }
  bool Leave() {
    // A closed object or array is itself a value of its parent, so the parent moves on after the
    // pop: in [[1, 2], x] the fault is at "[1]".
    stack_.pop_back();
    Next();
    return true;
  }
  // The value at the current place is read: an array moves on, an object waits for a key.
  void Next() {
    // Empty once the top-level value is read: there is no parent to move on.
    if (stack_.empty()) return;
    if (stack_.back().array)
      ++stack_.back().index;
    else
      stack_.back().haveKey = false;
  }
  std::vector<Level> stack_;
};

// Parses the text a second time, so it is called only when the first parse has failed.
std::string FieldOfJsonError(const std::string& text) {
  FieldFinder finder;
  try {
    nlohmann::json::sax_parse(text, &finder);
  } catch (const std::exception&) {
    // The finder only explains a fault already found; it never adds one.
  }
  return finder.field;
}

// The library's message without its "[json.exception.parse_error.101] " prefix.
std::string JsonErrorText(const nlohmann::json::exception& e) {
  std::string what = e.what();
  if (!what.empty() && what[0] == '[') {
    auto close = what.find("] ");
    // Skips the bracket and the space; a message without that prefix is returned whole.
    if (close != std::string::npos) return what.substr(close + 2);
  }
  return what;
}
}  // namespace

namespace Resources {
nlohmann::json LoadJson(const std::string& path) {
  std::string text = LoadText(path);
  return ParseJson(text, Resolve(path));
}

nlohmann::json ParseJson(const std::string& text, const std::string& file) {
  try {
    // Library exceptions leave here as ContentError, the same type the typed reader throws for a
    // bad field.
    return nlohmann::json::parse(text);
  } catch (const nlohmann::json::exception& e) {
    // Syntax, bytes that are not UTF-8, a number beyond a double: all the file's fault.
    std::string field = FieldOfJsonError(text);
    throw ContentError("content file '" + file + "'" +
                       (field.empty() ? "" : ", field '" + field + "'") +
                       ": is not valid JSON: " + JsonErrorText(e));
  }
}
}  // namespace Resources

namespace {
// A whole JSON number that fits an int. Numbers past int64 come as unsigned: read as int64
// they would wrap round to small negative ones.
bool FitsInt(const nlohmann::json& v, int& out) {
  // Needs an integer value: the callers check is_number_integer first, which holds for signed and
  // unsigned alike. 2147483647 passes here and 2147483648 is refused; out is written only on
  // success.
  if (v.is_number_unsigned()) {
    auto u = v.get<uint64_t>();
    if (u > static_cast<uint64_t>(INT32_MAX)) return false;
    out = static_cast<int>(u);
    return true;
  }
  auto i = v.get<int64_t>();
  if (i < INT32_MIN || i > INT32_MAX) return false;
  out = static_cast<int>(i);
  return true;
}
// A JSON number that a float holds (checked in double: a cast of one past the float range would
// be undefined, not infinity).
bool FitsFloat(const nlohmann::json& v, float& out) {
  // Needs a number, or get throws. 1e39 is finite as a double but past the float maximum of about
  // 3.4e38, so it is refused before the cast.
  double d = v.get<double>();
  if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return false;
  out = static_cast<float>(d);
  return true;
}
}  // namespace

// Keeps a pointer to the JSON, not a copy. Whoever builds a reader directly must keep that JSON
// alive as long as the reader is used; FromResource covers this through doc_.
DataReader::DataReader(const nlohmann::json& j, std::string file, std::string where)
    : j_(&j), file_(std::move(file)), where_(std::move(where)) {}

DataReader DataReader::FromResource(const std::string& path) {
  auto doc = std::make_shared<nlohmann::json>(Resources::LoadJson(path));
  DataReader r(*doc, Resources::Resolve(path));
  // Shares ownership of the document, which would otherwise be freed on return and leave j_
  // dangling.
  r.doc_ = doc;
  if (!doc->is_object()) r.Fail("", "the top level must be an object");
  return r;
}

std::string DataReader::FieldPath(const std::string& key) const {
  // With where_ "items[2]" and key "cost" the path is "items[2].cost". An empty key names the
  // reader's own place, and an empty where_ is the top level; neither leaves a stray dot.
  if (where_.empty()) return key;
  if (key.empty()) return where_;
  return where_ + "." + key;
}

// Always throws. The checks in the methods below count on this: they go on to use the value
// straight after a failed check would have ended here.
void DataReader::Fail(const std::string& key, const std::string& what) const {
  std::string field = FieldPath(key);
  throw ContentError("content file '" + file_ + "'" +
                     (field.empty() ? "" : ", field '" + field + "'") + ": " + what);
}

// A field set to null counts as absent, so the overloads with a default return the default for it.
// They call the strict overload for anything else, so a present value of the wrong type still
// fails.
bool DataReader::Has(const std::string& key) const {
  return j_->is_object() && j_->contains(key) && !(*j_)[key].is_null();
}

const nlohmann::json& DataReader::At(const std::string& key) const {
  // Checked before the lookup so that the fault names the reader's own place, not a missing key
  // inside something that is no object.
  if (!j_->is_object()) Fail("", "expected an object");
  auto it = j_->find(key);
  if (it == j_->end() || it->is_null()) Fail(key, "is missing");
  return *it;
}

int DataReader::Int(const std::string& key) const {
  const auto& v = At(key);
  if (v.is_number_integer()) {
    int i = 0;
    if (!FitsInt(v, i)) Fail(key, "is out of range");
    return i;
  }
  if (v.is_number_float()) {
    double d = v.get<double>();
    // A number written as 3.0 is taken as 3, while 3.5 is refused. The range is tested before the
    // cast, which would be undefined outside it.
    if (d == std::floor(d) && d >= INT32_MIN && d <= INT32_MAX) return static_cast<int>(d);
  }
  Fail(key, "must be a whole number");
}
int DataReader::Int(const std::string& key, int def) const {
  return Has(key) ? Int(key) : def;
}

float DataReader::Float(const std::string& key) const {
  const auto& v = At(key);
  if (!v.is_number()) Fail(key, "must be a number");
  // Parsed text can't hold an infinity, as the parser refuses such numbers; this is for JSON built
  // in code.
  if (!std::isfinite(v.get<double>())) Fail(key, "must be finite");
  float f = 0;
  if (!FitsFloat(v, f)) Fail(key, "is out of range");
  return f;
}
float DataReader::Float(const std::string& key, float def) const {
  return Has(key) ? Float(key) : def;
}

bool DataReader::Bool(const std::string& key) const {
  const auto& v = At(key);
  if (v.is_boolean()) return v.get<bool>();
  // The integers 0 and 1 also pass as false and true; 2 and 1.0 don't.
  if (v.is_number_integer() && (v.get<int64_t>() == 0 || v.get<int64_t>() == 1))
    return v.get<int64_t>() == 1;
  Fail(key, "must be true or false");
}
bool DataReader::Bool(const std::string& key, bool def) const {
  return Has(key) ? Bool(key) : def;
}

std::string DataReader::String(const std::string& key) const {
  const auto& v = At(key);
  if (!v.is_string()) Fail(key, "must be a text");
  return v.get<std::string>();
}
std::string DataReader::String(const std::string& key, const std::string& def) const {
  return Has(key) ? String(key) : def;
}

Vec3 DataReader::Vector(const std::string& key) const {
  const auto& v = At(key);
  // The size is tested before the elements, since indexing a const array past its end is
  // undefined.
  if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() || !v[2].is_number())
    Fail(key, "must be [x, y, z]");
  Vec3 r;
  if (!FitsFloat(v[0], r.x) || !FitsFloat(v[1], r.y) || !FitsFloat(v[2], r.z))
    Fail(key, "must be finite");
  return r;
}
Vec3 DataReader::Vector(const std::string& key, Vec3 def) const {
  return Has(key) ? Vector(key) : def;
}

std::vector<int> DataReader::IntArray(const std::string& key) const {
  const auto& v = At(key);
  if (!v.is_array()) Fail(key, "must be a list of whole numbers");
  std::vector<int> out;
  for (size_t i = 0; i < v.size(); ++i) {
    // Stricter than Int: 3.0 is refused here. The index goes into the path, so a bad third element
    // of "waves" is named "waves[2]".
    if (!v[i].is_number_integer())
      Fail(key + "[" + std::to_string(i) + "]", "must be a whole number");
    int n = 0;
    if (!FitsInt(v[i], n)) Fail(key + "[" + std::to_string(i) + "]", "is out of range");
    out.push_back(n);
  }
  return out;
}

std::vector<float> DataReader::FloatArray(const std::string& key) const {
  const auto& v = At(key);
  if (!v.is_array()) Fail(key, "must be a list of numbers");
  std::vector<float> out;
  for (size_t i = 0; i < v.size(); ++i) {
    if (!v[i].is_number()) Fail(key + "[" + std::to_string(i) + "]", "must be a number");
    float f = 0;
    if (!FitsFloat(v[i], f)) Fail(key + "[" + std::to_string(i) + "]", "is out of range");
    out.push_back(f);
  }
  return out;
}

std::vector<std::string> DataReader::StringArray(const std::string& key) const {
  const auto& v = At(key);
  if (!v.is_array()) Fail(key, "must be a list of texts");
  std::vector<std::string> out;
  for (size_t i = 0; i < v.size(); ++i) {
    if (!v[i].is_string()) Fail(key + "[" + std::to_string(i) + "]", "must be a text");
    out.push_back(v[i].get<std::string>());
  }
  return out;
}

DataReader DataReader::Child(const std::string& key) const {
  const auto& v = At(key);
  if (!v.is_object()) Fail(key, "must be an object");
  // The child starts from the full path, so faults deeper down still name the field from the top
  // of the file.
  DataReader r(v, file_, FieldPath(key));
  // Shares the document, so a child may outlive the reader it came from.
  r.doc_ = doc_;
  return r;
}

void DataReader::Each(const std::string& key, const std::function<void(DataReader&)>& f,
                      bool optional) const {
  // Optional excuses only a missing or null field; a value that is not a list still fails below.
  if (optional && !Has(key)) return;
  const auto& v = At(key);
  if (!v.is_array()) Fail(key, "must be a list");
  for (size_t i = 0; i < v.size(); ++i) {
    // Lives for one turn of the loop: a callback that wants to keep the reader must copy it, not
    // hold the reference.
    DataReader r(v[i], file_, FieldPath(key) + "[" + std::to_string(i) + "]");
    r.doc_ = doc_;
    try {
      f(r);
    } catch (const nlohmann::json::exception& e) {
      // A loader that read the element's JSON itself and met the wrong type.
      r.Fail("", JsonErrorText(e));
    }
  }
}

size_t DataReader::Size(const std::string& key) const {
  // Missing, null and non-list fields all count as 0 without a fault, so a size of 0 doesn't prove
  // that the field is a list.
  if (!Has(key)) return 0;
  const auto& v = At(key);
  return v.is_array() ? v.size() : 0;
}

}  // namespace dm
