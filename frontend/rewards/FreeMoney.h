// The free-money row of the quests screen: the time left until the free coins can be taken,
// and their collect button once they are ready.
#pragma once

#include "platform/engine.h"
#include "platform/ui.h"

class FreeMoney : public dm::Component {
 public:
  dm::Ref<dm::ui::Sprite> progressFill;
  dm::Ref<dm::ui::Label> progressTxt;
  dm::Ref<dm::ui::Label> reward;
  dm::Ref<dm::ui::Label> x1reward;
  dm::Ref<dm::ui::Label> x2reward;
  dm::Ref<dm::GameObject> groupUndone;
  dm::Ref<dm::GameObject> groupDone;
  dm::Ref<dm::GameObject> groupCollected;
  dm::Ref<dm::ui::Panel> w;
  bool isW = false;

  void ButtonX1(int mult);
  void MakeFreeAgain();
  void SetWidth(dm::ui::Panel* panel);

  void OnStart() override;
  void OnUpdate() override;

 private:
  void ShowState(bool ready);
  dm::Routine SizeNextFrame();
};
