// The quests screen: one row per daily quest with its progress and collect buttons, the
// free-money row, the collect-all-doubled button, the time left until the quests renew and the
// alert mark of a quest done but not yet looked at. It reads the quest manager and calls its
// collection operations.
#pragma once

#include <vector>

#include "gameplay/scoring/QuestsScreen.h"
#include "platform/engine.h"
#include "platform/ui.h"

class ButtonCollectAllQuestsX2;
class FreeMoney;
class QuestItem;

class QuestsGUIManager : public QuestsScreen {
 public:
  static dm::Ref<QuestsGUIManager> Instance;

  dm::Ref<dm::GameObject> myPopup;
  dm::Ref<ButtonCollectAllQuestsX2> btnX2;
  dm::Ref<dm::GameObject> alertGO;
  dm::Ref<dm::ui::Label> questsUpdatedTxt;
  dm::Ref<dm::ui::ScrollView> dailyScroll;
  dm::Ref<dm::ui::Grid> dailyGrid;
  dm::TemplateRef dailyPrefab;
  dm::Ref<FreeMoney> btnFreeMoney;
  std::vector<dm::Ref<QuestItem>> dailyItems;
  bool itemsCreated = false;

  void CreateItems();
  void UpdateItems();
  void UpdateBtnX2();
  void ClearAll();
  // Quest slot i is done and not yet collected.
  static bool Collectable(int i);

  void UpdateAllQuests() override;
  void MakeFreeAgain() override;
  void HidePopup() override;

  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;
  void OnDestroy() override;
};
