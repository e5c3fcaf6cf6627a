// A car of the catalogue: one data file under "Infos/Cars"; its position in the sorted folder
// is its catalogue index.
#pragma once

#include <string>
#include <vector>

#include "platform/engine.h"
#include "state/Info.h"

namespace Quorvel {

struct Stats {
  float OriginalEngineValue = 0;
  float OriginalNitroValue = 0;
  float OriginalBrakeValue = 0;
  float OriginalDurabilityValue = 0;
};

struct CarInfo : Info {
  std::string prefabName;  // template "ReadyCars/" + prefabName
  dm::TemplateRef prefab;  // filled on first use by GameData::LoadCarPrefab
  Stats stats;
  int shopIndex = 0;
  std::string subName;
  int levelNeed = 0;
  bool isPremCar = false;
  std::vector<std::string> skins;  // paint skin textures, index = skin number

  // Throws dm::ContentError naming the file and field.
  static CarInfo FromData(const dm::DataReader& r);
};

}  // namespace Quorvel
