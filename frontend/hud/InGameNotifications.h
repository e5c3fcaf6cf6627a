// The match's pop-up notices: daily quest, bonus target, kills, coins and a common text line.
#pragma once

#include <string>

#include "gameplay/modes/MatchNotices.h"
#include "platform/engine.h"
#include "platform/ui.h"

class InGameNotifications : public MatchNotices {
 public:
  static dm::Ref<InGameNotifications> Instance;

  dm::Ref<dm::GameObject> daily;
  dm::Ref<dm::GameObject> bonus;
  dm::Ref<dm::GameObject> yourKills;
  dm::Ref<dm::GameObject> coins;
  dm::Ref<dm::GameObject> common;
  dm::Ref<dm::ui::Label> yourKillsReward;
  dm::Ref<dm::ui::Label> yourKillsText;
  dm::Ref<dm::ui::Label> coinsReward;
  dm::Ref<dm::ui::Label> coinsText;
  dm::Ref<dm::ui::Label> commonText;

  void ShowDaily();
  void ShowBonus();
  void ShowKills(int amount, int reward) override;
  void ShowCoins(const std::string& total, int reward) override;
  void ShowCommon(const std::string& s) override;
  void ShowDestroyed(const std::string& who, const std::string& by) override;

  // Shows a notice object and replays its alpha, position and scale tweens from the start.
  static void Replay(dm::GameObject* notice);

  void OnCreate() override;
};
