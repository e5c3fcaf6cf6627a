// One race or map of a stage, with its star rules: rewards and time limits per star count.
#pragma once

#include <string>
#include <vector>

#include "platform/engine.h"
#include "state/BonusTargetInfo.h"

class ModeData {
 public:
  std::string name;  // the entry's own name (for messages)
  std::string icon;
  std::string wordID;
  int starReq = 0;
  int mapIndex = 0;
  std::vector<BonusTargetInfo> targetsInfos;
  std::string settingsPrefab;  // template path of the map's settings object
  int laps = 0;
  bool sprintMode = false;
  int levelNeed = 0;
  int botsCount = 0;
  int totalReward = 100;
  float timeReq = 120;
  std::vector<int> rewards;  // authored, or built by SetRewards on first use
  std::vector<float> times;  // authored, or built by SetTimes on first use

  // Star rules. Entry 0 of the tables belongs to one star.
  int GetRewardForStars(int stars) const;
  float GetTimeForStars(int stars) const;
  void SetRewards();
  void SetTimes();
  const std::vector<int>& GetRewards();
  const std::vector<float>& GetTimes();
  // An index outside the table gives 0 (and an error line) instead of reading past its end.
  int GetReward(int i);
  float GetTime(int i);
  int GetRewardsCount();

  static ModeData FromData(const dm::DataReader& r);
};

class StageData {
 public:
  int levelNeed = 1;
  std::string icon;
  std::vector<ModeData> modesDatas;

  static StageData FromData(const dm::DataReader& r);
};
