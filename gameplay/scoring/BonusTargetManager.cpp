#include "gameplay/scoring/BonusTargetManager.h"

#include "gameplay/scoring/Listener.h"

dm::Ref<BonusTargetManager> BonusTargetManager::Instance;

namespace {
void ForgetManager() {
  BonusTargetManager::Instance.reset();
}
// A new engine starts with no bonus targets drawn.
[[maybe_unused]] const bool kResetRegistered = (dm::RegisterEngineReset(&ForgetManager), true);
}  // namespace

void BonusTargetManager::OnCreate() {
  Instance = this;
}

// The draw of the match's targets, their rows and their rewards come with the bonus targets.
void BonusTargetManager::InitNew() {}
void BonusTargetManager::CheckTarget(Listener* /*listener*/, float /*val*/) {}
void BonusTargetManager::Collect(BonusTargetItem* /*item*/) {}
void BonusTargetManager::TryCollectX2ByAds() {}
void BonusTargetManager::CollectRewards() {}

int BonusTargetManager::GetRewardCash(int index) const {
  return index >= 0 && index < static_cast<int>(currentTargets.size())
             ? currentTargets[index].rewardCash
             : 0;
}

float BonusTargetManager::GetRewardExp(int index) const {
  return index >= 0 && index < static_cast<int>(currentTargets.size())
             ? currentTargets[index].rewardExp
             : 0.0f;
}
