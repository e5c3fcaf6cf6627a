// The avatar catalogue ("Infos/ProfileData"): index = avatar number.
#pragma once

#include <vector>

#include "platform/engine.h"
#include "state/Info.h"

class ProfileData {
 public:
  std::vector<AvaInfo> avasInfos;

  static ProfileData FromData(const dm::DataReader& r);
};
