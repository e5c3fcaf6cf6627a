/*
 * Gathers the scene and template paths named by the scene, car, mode and settings catalogues, then
 * asks the engine about each distinct path and logs one alert for every one it does not have.
 * Gathering is finished before anything is told, so a path named in several places gives a single
 * line that quotes the first place met. The order of the walk therefore decides which field an
 * alert shows. Nothing is registered or changed here; the answer reflects what the engine holds at
 * the moment of the call.
 */
#include "content/catalogue_check.h"

#include <map>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "state/GameData.h"
#include "state/GameSettings.h"
#include "state/ModesData.h"
#include "state/SceneData.h"

namespace content {

namespace {

// A path and the catalogue fields that name it, in the order they were met.
struct Naming {
  // Sticky: once one place names the path as a scene, it is looked up as a scene for all its
  // places.
  bool scene = false;
  std::vector<std::string> places;  // "file', field 'path"
};

// The map finds a path's record quickly, while order_ keeps the order of first meeting; walking
// the map instead would tell the paths alphabetically.
class Collector {
 public:
  void Add(const std::string& path, bool scene, const std::string& file, const std::string& field) {
    // An empty path names nothing, so a field left blank raises no alert.
    if (path.empty()) return;
    // try_emplace leaves an existing record alone and reports whether it was new, so order_ holds
    // each path once however often it is named.
    auto [it, added] = names_.try_emplace(path);
    if (added) order_.push_back(path);
    it->second.scene |= scene;
    it->second.places.push_back("content file '" + File(file) + "', field '" + field + "'");
  }
  int Report(const dm::Engine& engine) const {
    int told = 0;
    for (const std::string& path : order_) {
      const Naming& n = names_.at(path);
      if (n.scene ? engine.HasScene(path) : engine.HasTemplate(path)) continue;
      std::string line = n.places.front() + ": names " + (n.scene ? "scene" : "template") + " '" +
                         path + "', which no content registers";
      // Hints at the data file that would supply the path. rfind from position 0 is a prefix test:
      // "ReadyCars/x" gets the car sheet hint, "Rims/x" gets none.
      if (n.scene)
        line += " (no map file 'Maps/" + path + ".json')";
      else if (path.rfind("ReadyCars/", 0) == 0)
        line += " (no car sheet '" + path + ".json')";
      // The first place is already quoted in full, so a path with 3 places ends in "named in 2
      // more place(s)".
      if (n.places.size() > 1)
        line += "; named in " + std::to_string(n.places.size() - 1) + " more place(s)";
      dm::Log::Alert(line);
      ++told;
    }
    return told;
  }

 private:
  // Falls back to the resource name when it resolves to no file, so an alert still says where to
  // look.
  static std::string File(const std::string& resource) {
    std::string file = dm::Resources::Resolve(resource);
    return file.empty() ? resource : file;
  }
  std::map<std::string, Naming> names_;
  std::vector<std::string> order_;
};

std::string At(const std::string& list, size_t i) {
  return list + "[" + std::to_string(i) + "]";
}

}  // namespace

int ReportUnregisteredCataloguePaths(const dm::Engine& engine) {
  Collector c;
  const auto& scenes = GameData::SceneData();
  for (size_t i = 0; i < scenes.scenesInfos.size(); ++i)
    c.Add(scenes.scenesInfos[i].name, true, "Infos/ScenesData", At("scenesInfos", i) + ".name");
  c.Add(scenes.sceneMenu.name, true, "Infos/ScenesData", "sceneMenu.name");

  // The cars' catalogue files are read in folder order, so index i is the i-th file.
  const auto& cars = GameData::carInfos();
  // This listing has to keep the order in which carInfos was read, or an alert would blame the
  // wrong file; an index past its end names the folder instead.
  std::vector<std::string> carFiles = dm::Resources::ListFolder("Infos/Cars");
  for (size_t i = 0; i < cars.size(); ++i)
    c.Add("ReadyCars/" + cars[i].prefabName, false,
          i < carFiles.size() ? carFiles[i] : "Infos/Cars", "prefabName");

  const std::string modesFile = "Infos/ModesData";
  const auto& modes = GameData::ModesData();
  auto targets = [&](const std::vector<BonusTargetInfo>& pool, const std::string& field) {
    for (size_t i = 0; i < pool.size(); ++i)
      c.Add(pool[i].listener, false, modesFile, At(field, i) + ".listener");
  };
  // The first entry spells out std::pair so that the element type can be deduced. The lists are
  // held by pointer, which avoids copying them.
  for (auto [list, name] : {std::pair{&modes.modes, "modes"}, {&modes.modesOnline, "modesOnline"}})
    for (size_t m = 0; m < list->size(); ++m)
      for (size_t s = 0; s < (*list)[m].stages.size(); ++s) {
        const auto& maps = (*list)[m].stages[s].modesDatas;
        for (size_t k = 0; k < maps.size(); ++k) {
          // Nested calls build the full field name, for example
          // "modes[0].stages[1].modesDatas[2]".
          std::string field = At(At(At(name, m) + ".stages", s) + ".modesDatas", k);
          c.Add(maps[k].settingsPrefab, false, modesFile, field + ".settingsPrefab");
          targets(maps[k].targetsInfos, field + ".targetsInfos");
        }
      }
  targets(modes.derbyTargets, "derbyTargets");
  targets(modes.freerideTargets, "freerideTargets");
  targets(modes.dailyTargets, "dailyTargets");

  const auto& gs = GameData::GameSettings();
  for (auto [path, field] : {std::pair{&gs.manekenPrefab, "manekenPrefab"},
                             {&gs.checkpointPrefab, "checkpointPrefab"},
                             {&gs.hudIndicatorPrefab, "hudIndicatorPrefab"},
                             {&gs.freemodeIndicatorPrefab, "freemodeIndicatorPrefab"},
                             {&gs.derbyIndicatorPrefab, "derbyIndicatorPrefab"}})
    c.Add(*path, false, "Infos/GameSettings", field);
  return c.Report(engine);
}

}  // namespace content
