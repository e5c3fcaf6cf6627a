/*
 * Derives rewards and time limits per star count from totalReward and timeReq, and keeps them in
 * tables filled on first read unless authored.
 */
#include "state/ModeData.h"

int ModeData::GetRewardForStars(int stars) const {
  // The tenth is taken first, so 105 pays like 100.
  int tenth = totalReward / 10;
  // A total of 100 gives 20, 30 and 50, which together make the whole; below 10 each share is 0.
  switch (stars) {
    case 1:
      return tenth * 2;
    case 2:
      return tenth * 3;
    case 3:
      return tenth * 5;
    default:
      dm::Log::Error("WTF STARS");
      return totalReward;
  }
}

float ModeData::GetTimeForStars(int stars) const {
  // With timeReq 120 the limits are 9999, 240 and 120.
  switch (stars) {
    case 1:
      return 9999;
    case 2:
      return 2 * timeReq;
    case 3:
      return timeReq;
    default:
      dm::Log::Error("WTF STARS");
      return timeReq;
  }
}

void ModeData::SetRewards() {
  rewards = {GetRewardForStars(1), GetRewardForStars(2), GetRewardForStars(3)};
}

void ModeData::SetTimes() {
  times = {GetTimeForStars(1), GetTimeForStars(2), GetTimeForStars(3)};
}

const std::vector<int>& ModeData::GetRewards() {
  // A filled table stays as it is, so a later change of totalReward needs SetRewards again.
  if (rewards.empty()) SetRewards();
  return rewards;
}

const std::vector<float>& ModeData::GetTimes() {
  if (times.empty()) SetTimes();
  return times;
}

int ModeData::GetReward(int i) {
  auto& r = GetRewards();
  if (i < 0 || i >= static_cast<int>(r.size())) {
    dm::Log::Error("reward index " + std::to_string(i) + " outside the table of " + name);
    return 0;
  }
  return r[i];
}

float ModeData::GetTime(int i) {
  auto& t = GetTimes();
  // An authored table need not hold three entries, so its own size is the bound.
  if (i < 0 || i >= static_cast<int>(t.size())) {
    dm::Log::Error("time index " + std::to_string(i) + " outside the table of " + name);
    return 0;
  }
  return t[i];
}

int ModeData::GetRewardsCount() {
  return static_cast<int>(GetRewards().size());
}
