// Content files as JSON: the loader and the typed reader every catalogue, sheet and texts file
// goes through. The JSON library's header is here and nowhere else in the platform's
// interface, so only the files that read JSON pay for it.
//
// What a loader may rely on (tests/platform/data_test.cpp proves each point):
// - Nothing a content file holds ends the game. Every fault is a ContentError (declared with
//   the resource loader in platform/engine.h, so that code that only catches one needs no
//   JSON) whose message names the file and, where it is known, the field:
//   a missing or unreadable file, text that is not JSON or not UTF-8, a number that no double
//   holds ("1e309"), a field that is missing, of the wrong type or out of the range of the type
//   asked for (an int past 32 bits, a float past 3.4e38).
// - The field is written as a path from the top: "races[2].time".
// - A read that succeeds gives the value as written; a number is never quietly a different one.
// - A loader that walks json() itself inside Each and meets the wrong type gets a ContentError
//   naming the element, not the JSON library's own exception.
#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/engine.h"

namespace dm {

namespace Resources {
// The file behind a path (see Resources::Resolve), parsed. Throws ContentError naming the file
// and, for a fault inside it, the field where it stands.
nlohmann::json LoadJson(const std::string& path);
// The same for a text already read; `file` names it in the errors.
nlohmann::json ParseJson(const std::string& text, const std::string& file);
}  // namespace Resources

// Reads typed fields from a JSON object and names file and field in every error:
//   DataReader r(json, "Infos/ModesData");
//   int laps = r.Int("laps");             // required
//   float t = r.Float("time", 60.0f);     // optional with a default
//   r.Each("races", [&](DataReader& race) { ... });
class DataReader {
 public:
  DataReader(const nlohmann::json& j, std::string file, std::string where = "");
  static DataReader FromResource(const std::string& path);  // keeps the document alive

  bool Has(const std::string& key) const;
  int Int(const std::string& key) const;
  int Int(const std::string& key, int def) const;
  float Float(const std::string& key) const;
  float Float(const std::string& key, float def) const;
  bool Bool(const std::string& key) const;
  bool Bool(const std::string& key, bool def) const;
  std::string String(const std::string& key) const;
  std::string String(const std::string& key, const std::string& def) const;
  Vec3 Vector(const std::string& key) const;  // [x, y, z]
  Vec3 Vector(const std::string& key, Vec3 def) const;
  std::vector<int> IntArray(const std::string& key) const;
  std::vector<float> FloatArray(const std::string& key) const;
  std::vector<std::string> StringArray(const std::string& key) const;
  DataReader Child(const std::string& key) const;
  // Calls f for each element of an array field (required unless optional is true).
  void Each(const std::string& key, const std::function<void(DataReader&)>& f,
            bool optional = false) const;
  size_t Size(const std::string& key) const;
  const nlohmann::json& json() const { return *j_; }
  [[noreturn]] void Fail(const std::string& key, const std::string& what) const;
  std::string FieldPath(const std::string& key) const;

 private:
  const nlohmann::json& At(const std::string& key) const;
  std::shared_ptr<nlohmann::json> doc_;
  const nlohmann::json* j_;
  std::string file_, where_;
};

}  // namespace dm
