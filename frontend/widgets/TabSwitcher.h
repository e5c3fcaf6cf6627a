// Tab pages with one highlighted button state per page.
#pragma once

#include <vector>

#include "platform/engine.h"

class TabSwitcher : public dm::Component {
 public:
  std::vector<dm::Ref<dm::GameObject>> btnsOn;
  std::vector<dm::Ref<dm::GameObject>> tabs;
  int currentTab = 0;

  // Screen handler of the tab buttons.
  void SelectTab(int i);
  void OnCreate() override { SelectTab(0); }
};
