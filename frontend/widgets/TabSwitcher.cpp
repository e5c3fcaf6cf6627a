#include "frontend/widgets/TabSwitcher.h"

#include <string>

namespace {
void Show(std::vector<dm::Ref<dm::GameObject>>& list, int i, bool f) {
  if (i >= 0 && i < static_cast<int>(list.size()) && list[i]) list[i]->SetActive(f);
}
}  // namespace

void TabSwitcher::SelectTab(int i) {
  // A tab the layout does not have is refused, so the shown page never goes missing.
  if (i < 0 || i >= static_cast<int>(tabs.size())) {
    dm::Log::Error("TabSwitcher on " + name() + ": no tab " + std::to_string(i));
    return;
  }
  Show(btnsOn, currentTab, false);
  Show(tabs, currentTab, false);
  currentTab = i;
  Show(btnsOn, i, true);
  Show(tabs, i, true);
}
