// One bonus target or daily quest: which counter measures it, its goal and its rewards.
#pragma once

#include <string>

#include "platform/engine.h"

struct BonusTargetInfo {
  std::string name;      // the entry's own name; identifies a daily quest in the saved keys
  std::string listener;  // template path of the counter ("Listeners/" + kind)
  std::string description = "description";
  std::string wordID;  // localisation key of the title
  float target = 0;
  std::string targetFormat = "0.0";
  int rewardCash = 10;
  float rewardExp = 10;

  static BonusTargetInfo FromData(const dm::DataReader& r);
};
