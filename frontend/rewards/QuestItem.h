// One daily quest row of the quests screen: title, progress bar and text, and the buttons that
// collect its reward once or, after a video, twice.
#pragma once

#include <string>

#include "platform/engine.h"
#include "platform/ui.h"

class QuestItem : public dm::Component {
 public:
  int index = 0;
  int cashReward = 0;
  float expReward = 0;
  dm::Ref<dm::ui::Label> description;
  dm::Ref<dm::ui::Sprite> progressFill;
  dm::Ref<dm::ui::Label> progressTxt;
  dm::Ref<dm::ui::Label> reward;
  dm::Ref<dm::ui::Label> x1reward;
  dm::Ref<dm::ui::Label> x2reward;
  dm::Ref<dm::GameObject> groupUndone;
  dm::Ref<dm::GameObject> groupDone;
  dm::Ref<dm::GameObject> groupCollected;
  std::string wordID;
  dm::Ref<dm::ui::Panel> w;
  bool isW = false;

  // Collects the quest's reward mult times (the single-collect button passes 1).
  void ButtonX1(int mult);
  void ButtonX2() { WatchAds(); }
  void WatchAds();
  void AdsWatched() { ButtonX1(2); }
  void CollectX2();
  void CheatComplete();
  void SetWidth(dm::ui::Panel* panel);

  void OnEnable() override;
  void OnStart() override;

 private:
  dm::Routine SizeNextFrame();
};

// Sizes a row to its panel: the panel's width less 30, truncated.
namespace QuestRows {
float RowWidth(const dm::ui::Panel& panel);
}
