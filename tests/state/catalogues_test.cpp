// The authored catalogues the whole game stands on, and the defaults of their types.
#include <set>

#include "platform/data.h"
#include "platform/localization.h"
#include "state/GameConstants.h"
#include "state/GameData.h"
#include "tests/state/state_fixture.h"

namespace {

using dmtest::StateTest;

// Tests the shipped content as a whole, then how single catalogue types read small hand-made JSON.
// The content test gathers text keys from modes, targets and customisation categories while it
// checks them, and looks them all up in the localisation table at the end. The type tests cover
// defaults for absent fields and errors for bad ones, which must name the source and the field.
TEST_F(StateTest, AuthoredContentIsComplete) {
  ASSERT_NE(GameData::Instance(), nullptr);
  auto& cars = GameData::carInfos();
  ASSERT_GE(cars.size(), 9u);
  EXPECT_TRUE(cars[GameConstants::DefaultPlayerCar].isUnlocked) << "the starting car is owned";
  std::set<std::string> names;
  for (auto& c : cars) {
    EXPECT_FALSE(c.prefabName.empty()) << c.prefsName;
    EXPECT_FALSE(c.skins.empty()) << c.prefsName;
    EXPECT_GT(c.stats.OriginalEngineValue, 0) << c.prefsName;
    // The insert reports false when the name is already in the set, which exposes two cars sharing
    // one prefsName.
    EXPECT_TRUE(names.insert(c.prefsName).second) << "duplicate " << c.prefsName;
  }

  auto& modes = GameData::ModesData();
  ASSERT_EQ(modes.modes.size(), 3u);
  ASSERT_EQ(modes.modesOnline.size(), 3u);
  EXPECT_GE(modes.dailyTargets.size(), 5u);
  EXPECT_FALSE(modes.derbyTargets.empty());
  EXPECT_FALSE(modes.freerideTargets.empty());
  auto& scenes = GameData::SceneData();
  EXPECT_FALSE(scenes.sceneMenu.name.empty());
  // A set, so a key used by several maps or targets is looked up once.
  std::set<std::string> wordIDs;
  for (auto* list : {&modes.modes, &modes.modesOnline}) {
    for (auto& mode : *list) {
      ASSERT_FALSE(mode.stages.empty());
      for (auto& stage : mode.stages) {
        EXPECT_GE(stage.modesDatas.size(), 2u);
        for (auto& map : stage.modesDatas) {
          // mapIndex is a position in scenesInfos, so with 5 scenes the valid values are 0 to 4.
          EXPECT_GE(map.mapIndex, 0);
          EXPECT_LT(map.mapIndex, static_cast<int>(scenes.scenesInfos.size())) << map.name;
          wordIDs.insert(map.wordID);
          for (auto& t : map.targetsInfos) wordIDs.insert(t.wordID);
        }
      }
    }
  }
  // These pools stand apart from the targets listed under each map, so their keys are added
  // separately.
  for (auto* pool : {&modes.derbyTargets, &modes.freerideTargets, &modes.dailyTargets})
    for (auto& t : *pool) wordIDs.insert(t.wordID);
  EXPECT_GE(GameData::ProfileData().avasInfos.size(), 4u);
  EXPECT_GE(CustomizeData::Load().categories.size(), 1u);
  for (auto& c : CustomizeData::Load().categories) wordIDs.insert(c.wordID);

  auto namesList = dm::DataReader::FromResource("Texts/NamesList").StringArray("names");
  EXPECT_GE(namesList.size(), 15u);

  // Every key the game shows exists in every language.
  for (const char* k : {"min", "middle", "max", "ultra", "kmh", "mh", "not_enough",
                        "no_available_ads", "reward_not_received", "save_unreadable"})
    wordIDs.insert(k);
  auto doc = dm::Resources::LoadJson("Texts/Localization");
  for (auto& key : wordIDs) {
    // Fatal, because the language checks below index the table by this key. A missing language is
    // not fatal, so one run lists all the gaps for a key.
    ASSERT_TRUE(doc["texts"].contains(key)) << key;
    for (auto& lang : dm::Localization::Languages())
      EXPECT_TRUE(doc["texts"][key].contains(lang)) << key << " in " << lang;
  }
}

TEST_F(StateTest, CatalogueTypesKeepTheirDefaults) {
  // One stage with one map that has only a name. The level, reward and time expected below are
  // absent here, so they must come from the types' own defaults.
  nlohmann::json j = {{"modesDatas", {{{"name", "Bare"}}}}};
  StageData s = StageData::FromData(dm::DataReader(j, "test"));
  EXPECT_EQ(s.levelNeed, 1);
  ASSERT_EQ(s.modesDatas.size(), 1u);
  EXPECT_EQ(s.modesDatas[0].totalReward, 100);
  EXPECT_FLOAT_EQ(s.modesDatas[0].timeReq, 120);
  EXPECT_TRUE(s.modesDatas[0].rewards.empty());

  nlohmann::json bad = {{"prefsName", "X"}, {"prefabName", "X"}, {"price", "lots"}};
  // Caught by hand because the message is examined too: it must contain the source path given to
  // the reader and the name of the bad field.
  try {
    Quorvel::CarInfo::FromData(dm::DataReader(bad, "Infos/Cars/X"));
    FAIL() << "a text price was taken";
  } catch (const dm::ContentError& e) {
    EXPECT_NE(std::string(e.what()).find("Infos/Cars/X"), std::string::npos);
    EXPECT_NE(std::string(e.what()).find("price"), std::string::npos);
  }
}

TEST_F(StateTest, ABonusTargetNeedsAGoalAboveZero) {
  // A goal of 0 would be reached by the counter's first report, and its bar divides by it.
  struct Case {
    nlohmann::json goal;
    bool ok;
  } cases[] = {{1, true}, {0.5, true}, {0, false}, {-3, false}, {nullptr, false}};
  // The null entry stands for a missing goal, since the target key is then left out of the JSON.
  // The cases 1 and 0.5 show that whole and fractional goals are both accepted.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.goal.dump());
    nlohmann::json j = {{"name", "T"}, {"listener", "Listeners/AirListener"}};
    if (!c.goal.is_null()) j["target"] = c.goal;
    try {
      BonusTargetInfo t = BonusTargetInfo::FromData(dm::DataReader(j, "Infos/ModesData"));
      // Reached only when the goal was accepted, so a goal of 0 that got through would fail here.
      // The catch branch makes the opposite check for goals that should pass.
      EXPECT_TRUE(c.ok);
      EXPECT_FLOAT_EQ(t.target, c.goal.get<float>());
    } catch (const dm::ContentError& e) {
      EXPECT_FALSE(c.ok);
      EXPECT_NE(std::string(e.what()).find("Infos/ModesData"), std::string::npos);
      EXPECT_NE(std::string(e.what()).find("target"), std::string::npos) << e.what();
    }
  }
}

}  // namespace
