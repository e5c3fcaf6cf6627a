// The scene catalogue ("Infos/ScenesData"): match scenes by map index and the menu scene.
#pragma once

#include <string>
#include <vector>

#include "platform/engine.h"

class SceneData {
 public:
  struct SceneInfo {
    std::string name;
  };
  std::vector<SceneInfo> scenesInfos;
  SceneInfo sceneMenu;

  static SceneData FromData(const dm::DataReader& r);
};
