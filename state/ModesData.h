// The mode catalogue ("Infos/ModesData"): offline modes by SessionData::SingleMode, online modes
// by SessionData::MultiMode, and the bonus-target and daily-quest pools.
#pragma once

#include <vector>

#include "state/BonusTargetInfo.h"
#include "state/ModeData.h"

class ModesData {
 public:
  struct Mode {
    std::vector<StageData> stages;
  };
  std::vector<Mode> modes;
  std::vector<Mode> modesOnline;
  std::vector<BonusTargetInfo> derbyTargets;
  std::vector<BonusTargetInfo> freerideTargets;
  std::vector<BonusTargetInfo> dailyTargets;

  // Throws dm::ContentError naming the file and field.
  static ModesData FromData(const dm::DataReader& r);
};
