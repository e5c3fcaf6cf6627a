// The quests screen as the quest manager and the match reach it: its rows are built again when
// the quests renew, its free-money row turns ready, and the match's end puts its popup away. The
// screen stands on the quests, so the quests declare this and the screen fills it in.
#pragma once

#include "platform/engine.h"

class QuestsScreen : public dm::Component {
 public:
  // The scene's screen, set when it is created.
  static dm::Ref<QuestsScreen> Current;

  // The quests were renewed: every row is made again.
  virtual void UpdateAllQuests() = 0;
  // The free money can be taken.
  virtual void MakeFreeAgain() = 0;
  // The quests popup is hidden.
  virtual void HidePopup() = 0;
};
