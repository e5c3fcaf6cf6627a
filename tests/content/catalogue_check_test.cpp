// A scene or template path a catalogue names that no content registers is told at start-up, one
// line naming the catalogue file and the field, and nothing stands in for it.
#include "content/catalogue_check.h"

#include "content/content.h"
#include "tests/content/content_copy.h"
#include "tests/state/state_fixture.h"

using nlohmann::json;

namespace {

class CatalogueCheck : public dmtest::StateTest {
 protected:
  dmtest::ContentCopy content;
  int LinesWith(const dmtest::LogCapture& log, const std::string& needle) const {
    int n = 0;
    for (const std::string& l : log.lines()) n += l.find(needle) != std::string::npos;
    return n;
  }
};

TEST_F(CatalogueCheck, EachUnregisteredPathIsToldOnceAndNotStoodInFor) {
  // A scene the catalogue names that has no map file.
  json scenes = content.Read("Infos/ScenesData");
  scenes["scenesInfos"].push_back({{"name", "Freeride_Nowhere"}});
  content.Write("Infos/ScenesData", scenes);
  const std::string lastScene =
      "scenesInfos[" + std::to_string(scenes["scenesInfos"].size() - 1) + "].name";
  dmtest::LogCapture log;
  RegisterContent(engine());
  struct Case {
    std::string path;
    bool scene;
    std::string file, field;
  } cases[] = {
      {"Freeride_Nowhere", true, "Infos/ScenesData", lastScene},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(LinesWith(log, "'" + c.path + "'"), 1);
    EXPECT_EQ(
        LinesWith(log, "content file '" + content.File(c.file) + "', field '" + c.field +
                           "': names " + (c.scene ? "scene" : "template") + " '" + c.path + "'"),
        1);
    if (c.scene) {
      EXPECT_FALSE(engine().HasScene(c.path));
    } else {
      EXPECT_FALSE(engine().HasTemplate(c.path));
    }
  }
  // Paths with content are not told: the maps, their settings, the cars, the gate effect, the
  // listeners, the standing driver, the HUD marks.
  for (const char* path :
       {"'Race_Circuit'", "'MapSettings/Race_Sprint_Long'", "'ReadyCars/Bolt'", "'Race/Checkpoint'",
        "'Derby_Arena'", "'MapSettings/Derby_Arena'", "'Freeride_City'",
        "'MapSettings/Freeride_Industrial'", "'Listeners/DriftListener'", "'Characters/Maneken'",
        "'UI/RaceIndicator'", "'UI/FreemodeIndicator'", "'UI/DerbyIndicator'"})
    EXPECT_EQ(LinesWith(log, path), 0) << path;
  // The count it gives is the lines it told.
  dmtest::LogCapture again;
  int told = content::ReportUnregisteredCataloguePaths(engine());
  EXPECT_EQ(static_cast<size_t>(told), again.lines().size());
  EXPECT_GT(told, 0);
}

TEST_F(CatalogueCheck, AMissingCarSheetOrAMisspeltPathIsNamedWhereTheCatalogueSaysIt) {
  content.Remove("ReadyCars/Tarn");
  content.Patch("Infos/GameSettings", [](json& j) { j["checkpointPrefab"] = "Race/Checkpiont"; });
  content.Patch("Infos/ModesData",
                [](json& j) { j["dailyTargets"][1]["listener"] = "Listeners/AirListner"; });
  dmtest::LogCapture log;
  RegisterContent(engine());
  EXPECT_EQ(LinesWith(log, "content file '" + content.File("Infos/Cars/Car07_Tarn") +
                               "', field 'prefabName': names template 'ReadyCars/Tarn', which no "
                               "content registers (no car sheet 'ReadyCars/Tarn.json')"),
            1);
  EXPECT_EQ(engine().LoadTemplate("ReadyCars/Tarn"), nullptr);
  EXPECT_EQ(LinesWith(log, "field 'checkpointPrefab': names template 'Race/Checkpiont'"), 1);
  EXPECT_EQ(LinesWith(log,
                      "field 'dailyTargets[1].listener': names template "
                      "'Listeners/AirListner'"),
            1);
}

}  // namespace
