// The daily-rewards popup: the calendar's day tiles, today's collect buttons once the waiting
// time has run out (once, or twice after a video), and the countdown to the next reward. The
// calendar kit opens it (Shown) and moves it on (Advanced).
#pragma once

#include <vector>

#include "platform/engine.h"
#include "platform/ui.h"

class DailyRewardItem;

class DailyRewardPopup : public dm::Component {
 public:
  dm::Ref<dm::GameObject> timerObject;
  dm::Ref<dm::ui::Label> timerText;
  dm::Ref<dm::GameObject> btnX1;
  dm::Ref<dm::ui::Label> btnX1title;
  dm::Ref<dm::ui::Label> btnX1info;
  dm::Ref<dm::GameObject> btnX1icon;
  dm::Ref<dm::GameObject> btnX2;
  dm::Ref<dm::ui::Label> btnX2title;
  dm::Ref<dm::ui::Label> btnX2info;
  dm::Ref<dm::GameObject> btnX2icon;
  std::vector<dm::Ref<DailyRewardItem>> allDays;
  float currentTime = 0;
  int currentDay = 0;
  bool initialized = false;
  bool allBonusesCollected = false;

  static constexpr float kCountdownStep = 0.3f;  // game seconds between countdown refreshes

  void Initialize(int currentDay, bool timeExpired);
  void Refresh(int currentDay, bool timeExpired);
  void PressX1();
  void PressX2();
  void ClosePopup();
  void ScrollTo();
  void RefreshText();
  // Today's tile: the day clamped to the last tile; null without tiles.
  DailyRewardItem* Today() const;

  void OnEnable() override;
  void OnDisable() override;
  void OnUpdate() override;

 private:
  int Clamp(int day) const;
  dm::EventToken shownToken_ = 0;
  dm::EventToken advancedToken_ = 0;
};
