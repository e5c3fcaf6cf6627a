// Content files as JSON: the loader and the typed reader, with files nobody checked.
#include "platform/data.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/engine_fixture.h"

using namespace dm;
namespace fs = std::filesystem;

namespace {

// Points the content root at a fresh folder for each test, which writes the files it needs.
// contentDir is set when the fixture is constructed, so it is ready before SetUp uses it.
class DataTest : public dmtest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    oldRoot_ = Resources::ContentRoot();
    Resources::SetContentRoot(contentDir);
  }
  // The root is process-wide, so it is put back before the folder it pointed to is removed.
  void TearDown() override {
    Resources::SetContentRoot(oldRoot_);
    fs::remove_all(contentDir);
    dmtest::EngineTest::TearDown();
  }
  // Makes missing parent folders first. The stream is a temporary that closes at the end of its
  // statement, so the file is complete when the reader opens it. Binary mode stores the bytes as
  // given, which the malformed files below depend on.
  void Write(const std::string& rel, const std::string& text) {
    fs::path p = fs::path(contentDir) / rel;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
  }
  std::string contentDir = dmtest::TempDir("content");
  std::string oldRoot_;
};

// One table covers faults found while opening a file and faults found only when a field is read,
// so both steps stand inside the try. Each message must contain the case's mustSay.
TEST_F(DataTest, ContentErrorsNameTheFileAndTheField) {
  Write("Infos/ModesData.json", R"({"stages": [{"name": "s1", "laps": "three"}]})");
  Write("Infos/Broken.json", R"({"stages": [)");
  struct Case {
    std::string path;
    std::function<void(DataReader&)> read;
    std::string mustSay;
  } cases[] = {
      {"Infos/ModesData",
       [](DataReader& r) { r.Each("stages", [](DataReader& s) { s.Int("laps"); }); },
       "stages[0].laps"},
      {"Infos/ModesData",
       [](DataReader& r) { r.Each("stages", [](DataReader& s) { s.Float("time"); }); },
       "stages[0].time' : is missing"},
      {"Infos/Broken", [](DataReader&) {}, "not valid JSON"},
      {"Infos/Missing", [](DataReader&) {}, "Infos/Missing"},
      {"../escape", [](DataReader&) {}, "../escape"},
  };
  for (auto& c : cases) {
    try {
      DataReader r = DataReader::FromResource(c.path);
      c.read(r);
      ADD_FAILURE() << c.path << " should have failed";
    } catch (const ContentError& e) {
      std::string msg = e.what();
      // For the missing field this turns "stages[0].time' : is missing" into "stages[0].time': is
      // missing".
      std::string want = c.mustSay;
      // Tolerate the spacing of the table above.
      if (auto p = want.find("' : "); p != std::string::npos) want.replace(p, 4, "': ");
      EXPECT_NE(msg.find(want), std::string::npos) << msg;
      // Only here is the file name with its extension required; the other cases look for the
      // resource path or the parser's complaint.
      if (c.path == "Infos/ModesData") {
        EXPECT_NE(msg.find("ModesData.json"), std::string::npos) << msg;
      }
    }
  }
}

TEST_F(DataTest, ReaderDefaultsAndFolderListing) {
  Write("Infos/Cars/b_car.json", R"({"name": "B", "speed": 1.5, "pos": [1, 2, 3]})");
  Write("Infos/Cars/a_car.json", R"({"name": "A"})");
  Write("Infos/Cars/sub/c_car.json", R"({"name": "C"})");
  // b_car is written first yet listed second, so the listing is sorted. Names come back without
  // their extension, ready for FromResource, and c_car in the subfolder appears only when the
  // second argument is true.
  EXPECT_EQ(Resources::ListFolder("Infos/Cars"),
            (std::vector<std::string>{"Infos/Cars/a_car", "Infos/Cars/b_car"}));
  EXPECT_EQ(Resources::ListFolder("Infos/Cars", true).size(), 3u);
  DataReader r = DataReader::FromResource("Infos/Cars/b_car");
  EXPECT_FLOAT_EQ(r.Float("speed"), 1.5f);
  // The file has no level, so the given default is returned. Without a default a missing field is
  // an error, as with time in the test above.
  EXPECT_EQ(r.Int("level", 4), 4);
  EXPECT_EQ(r.Vector("pos"), (Vec3{1, 2, 3}));
  EXPECT_EQ(r.String("name"), "B");
}

// A number the game's types can't hold is an error naming the field, never a different number.
TEST(DataReaderTest, NumbersOutsideTheGamesTypesAreErrorsNamingTheField) {
  struct Case {
    const char* json;
    std::function<void(const DataReader&)> read;
    const char* field;
  };
  // Each value would turn into another if simply converted. 4294967297 is 2^32 + 1 and would wrap
  // to 1 in a 32-bit int, 18446744073709551615 would become -1, and 1e39 fits a double but lies
  // beyond the largest float, about 3.4e38.
  const Case cases[] = {
      {R"({"laps": 18446744073709551615})", [](const DataReader& r) { r.Int("laps"); }, "laps"},
      {R"({"laps": 4294967297})", [](const DataReader& r) { r.Int("laps"); }, "laps"},
      {R"({"prices": [1, 4294967297]})", [](const DataReader& r) { r.IntArray("prices"); },
       "prices[1]"},
      {R"({"prices": [18446744073709551615]})", [](const DataReader& r) { r.IntArray("prices"); },
       "prices[0]"},
      {R"({"open": 4294967297})", [](const DataReader& r) { r.Bool("open"); }, "open"},
      {R"({"time": 1e39})", [](const DataReader& r) { r.Float("time"); }, "time"},
      {R"({"times": [1, 1e39]})", [](const DataReader& r) { r.FloatArray("times"); }, "times[1]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    nlohmann::json j = nlohmann::json::parse(c.json);
    // The reader is built straight from parsed JSON, with no file behind it; the second argument
    // is the name its errors must carry.
    DataReader r(j, "Infos/Edge");
    try {
      c.read(r);
      ADD_FAILURE() << "no error";
    } catch (const ContentError& e) {
      std::string what = e.what();
      EXPECT_NE(what.find("Infos/Edge"), std::string::npos) << what;
      // The quotes are part of the search, so the whole path must match: 'prices[1]' is not
      // satisfied by an error that names only prices.
      EXPECT_NE(what.find(std::string("'") + c.field + "'"), std::string::npos) << what;
    }
  }
  // What fits still reads.
  nlohmann::json ok = nlohmann::json::parse(
      R"({"laps": 2147483647, "low": -2147483648, "prices": [0, -5, 2147483647],
          "time": 3.4e38, "times": [0.5, -3.4e38]})");
  DataReader r(ok, "Infos/Edge");
  EXPECT_EQ(r.Int("laps"), 2147483647);
  // Written as a subtraction because 2147483648 doesn't fit an int, so -2147483648 would be a
  // constant of a wider type.
  EXPECT_EQ(r.Int("low"), -2147483647 - 1);
  EXPECT_EQ(r.IntArray("prices"), (std::vector<int>{0, -5, 2147483647}));
  EXPECT_FLOAT_EQ(r.Float("time"), 3.4e38f);
  EXPECT_EQ(r.FloatArray("times").size(), 2u);
}

// Nothing a content file holds ends the game: every fault is a ContentError naming the file and,
// where it is known, the field.
TEST_F(DataTest, HostileFilesAreContentErrorsNamingTheFileAndTheField) {
  struct Case {
    const char* what;
    std::string text;
    const char* field;  // null where no field is to blame
    const char* says;
  };
  // The field is where parsing stopped: "laps": [1, 2, breaks off while waiting for a third
  // element, hence laps[2]. 1e309 is beyond the largest double, about 1.8e308. The NUL case passes
  // its length, since a string built from the bare literal would end at the NUL.
  const Case cases[] = {
      {"a number beyond a double", R"({"laps": 3, "a": 1e309})", "a", "number overflow"},
      {"deep in a list", R"({"races": [{"time": 1}, {"time": -1e999}]})", "races[1].time",
       "number overflow"},
      {"in a list at the top of an object in a list", R"({"s": [[0, {"x": [1, 2, 9e9999]}]]})",
       "s[0][1].x[2]", "number overflow"},
      {"cut short", R"({"laps": [1, 2,)", "laps[2]", "unexpected end of input"},
      {"not UTF-8", "{\"name\": \"caf\xe9\"}", "name", "invalid string"},
      {"a NUL byte", std::string("{\"a\": \"x\0y\"}", 11), "a", "invalid string"},
      {"empty", "", nullptr, "unexpected end of input"},
      {"something after the end", R"({"a": 1} {"b": 2})", nullptr, "expected end of input"},
      {"a key that is not a text", R"({1: 2})", nullptr, "object key"},
      {"nested without end", std::string(10000, '['), "", "unexpected end of input"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case overwrites the same file, so a loader that kept an earlier result would fail from
    // the second case on.
    Write("Infos/Hostile.json", c.text);
    try {
      DataReader::FromResource("Infos/Hostile");
      ADD_FAILURE() << "no error";
    } catch (const ContentError& e) {
      std::string msg = e.what();
      EXPECT_NE(msg.find("Infos/Hostile.json'"), std::string::npos) << msg;
      EXPECT_NE(msg.find(c.says), std::string::npos) << msg;
      // The field has three states: a path must appear in the message, null means the message may
      // not mention a field at all, and the empty text of the deeply nested case leaves the matter
      // unchecked.
      if (c.field && *c.field) {
        EXPECT_NE(msg.find(std::string("field '") + c.field + "'"), std::string::npos) << msg;
      } else if (c.field == nullptr) {
        EXPECT_EQ(msg.find("field"), std::string::npos) << msg;
      }
    } catch (const std::exception& e) {
      // Catches what isn't a ContentError, such as the JSON library's own exceptions, so one bad
      // case is reported and the rest still run.
      ADD_FAILURE() << "not a content error: " << e.what();
    }
    // The plain loader must refuse the same text, not only the reader built on content files.
    EXPECT_THROW(Resources::LoadJson("Infos/Hostile"), ContentError);
  }
  // JSON, but not what a content file is; and a folder where a file should be.
  Write("Infos/List.json", "[1, 2]");
  // The list is valid JSON, but a content file must have an object at its top.
  EXPECT_THROW(DataReader::FromResource("Infos/List"), ContentError);
  fs::create_directories(fs::path(contentDir) / "Infos/Folder.json");
  EXPECT_THROW(DataReader::FromResource("Infos/Folder"), ContentError);
}

// A loader that reads an element's JSON itself and meets the wrong type gets a ContentError naming
// the element, not the JSON library's own exception.
TEST_F(DataTest, ATypeFaultInsideAnElementNamesTheElement) {
  Write("Infos/Cars.json", R"({"cars": [{"mass": 1200}, {"mass": "heavy"}]})");
  DataReader r = DataReader::FromResource("Infos/Cars");
  try {
    // The first element converts, and the second throws inside the callback because "heavy" is no
    // number. Each knows which element it was visiting, so the error can name cars[1] although the
    // callback never used the typed reader.
    r.Each("cars", [](DataReader& car) { (void)car.json().at("mass").get<int>(); });
    ADD_FAILURE() << "no error";
  } catch (const ContentError& e) {
    std::string msg = e.what();
    EXPECT_NE(msg.find("Infos/Cars.json'"), std::string::npos) << msg;
    EXPECT_NE(msg.find("field 'cars[1]'"), std::string::npos) << msg;
  }
}

}  // namespace
