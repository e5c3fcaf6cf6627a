/*
 * Builds the room catalogue by reading three places under the content root in turn. The scene
 * names come first because each mode's maps are stored as indexes into that list and are turned
 * into names while the modes are read. The car files are independent of both. Nothing is kept
 * between calls, and a failed read or check throws, so a caller gets a whole catalogue or none.
 */
#include "server/room_catalogue.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/data.h"

namespace rooms {

namespace {
// Reads one file of the content folder without touching the game's resource root.
nlohmann::json ReadJson(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw dm::ContentError("content file '" + file.string() + "' cannot be read");
  std::stringstream ss;
  ss << in.rdbuf();
  return dm::Resources::ParseJson(ss.str(), file.string());
}
}  // namespace

RoomCatalogue RoomCatalogue::Load(const std::string& contentRoot) {
  namespace fs = std::filesystem;
  const fs::path root(contentRoot);
  RoomCatalogue c;

  const fs::path scenesFile = root / "Infos" / "ScenesData.json";
  nlohmann::json scenesJson = ReadJson(scenesFile);
  dm::DataReader scenes(scenesJson, scenesFile.string());
  std::vector<std::string> sceneNames;
  scenes.Each("scenesInfos", [&](dm::DataReader& s) { sceneNames.push_back(s.String("name")); });

  const fs::path modesFile = root / "Infos" / "ModesData.json";
  nlohmann::json modesJson = ReadJson(modesFile);
  dm::DataReader modes(modesJson, modesFile.string());
  std::vector<std::vector<std::string>> online;
  modes.Each("modesOnline", [&](dm::DataReader& mode) {
    std::vector<std::string> maps;
    bool first = true;
    mode.Each("stages", [&](dm::DataReader& stage) {
      // Only the first stage counts; later ones are still visited but add nothing.
      if (!first) return;
      first = false;
      stage.Each("modesDatas", [&](dm::DataReader& map) {
        int index = map.Int("mapIndex");
        // Checked before indexing: with 5 scenes, 0 to 4 pass, while -1 and 5 fail with the field
        // named.
        if (index < 0 || index >= static_cast<int>(sceneNames.size()))
          map.Fail("mapIndex", "names no scene of " + scenesFile.string());
        maps.push_back(sceneNames[index]);
      });
    });
    online.push_back(std::move(maps));
  });
  // The RoomMode values index this list below, so its length has to be settled first.
  if (online.size() != 3)
    modes.Fail("modesOnline", "must list the three online modes (race, free ride, derby)");
  c.raceMaps = online[static_cast<int>(RoomMode::Race)];
  c.derbyMaps = online[static_cast<int>(RoomMode::Derby)];
  // An empty free-ride list is accepted and leaves freeRideMap an empty string.
  if (!online[static_cast<int>(RoomMode::FreeRide)].empty())
    c.freeRideMap = online[static_cast<int>(RoomMode::FreeRide)].front();

  const fs::path carsDir = root / "Infos" / "Cars";
  std::error_code ec;
  std::vector<fs::path> carFiles;
  for (auto& e : fs::directory_iterator(carsDir, ec))
    if (e.path().extension() == ".json") carFiles.push_back(e.path());
  // A folder that cannot be opened gives an end iterator, so the loop above does nothing; ec tells
  // that apart from a folder without cars.
  if (ec) throw dm::ContentError("content folder '" + carsDir.string() + "' cannot be read");
  for (auto& f : carFiles) {
    nlohmann::json j = ReadJson(f);
    dm::DataReader car(j, f.string());
    c.cars.insert(car.String("prefabName"));
  }
  return c;
}

}  // namespace rooms
