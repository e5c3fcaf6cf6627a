// The customisation categories ("Infos/CustomizeData"), index-matched to the screen's tiles.
#pragma once

#include <string>
#include <vector>

#include "platform/engine.h"

class CustomizeData {
 public:
  struct CustomizeCategory {
    std::string wordID;
  };
  std::vector<CustomizeCategory> categories;

  static CustomizeData FromData(const dm::DataReader& r);
  // Loads "Infos/CustomizeData" (the customisation screen loads it when its window is made).
  static CustomizeData Load();
};
