/*
 * Writes a stat's level on its button and passes a tap to SpecManager with the index set there.
 */
#include "frontend/garage/SpecItem.h"

#include "frontend/garage/SpecManager.h"

std::string SpecItem::LevelText(int level) {
  return level > 9 ? "MAX" : std::to_string(level) + "/10";
}

void SpecItem::SetLevel(int level) {
  if (levelTxt) levelTxt->text = LevelText(level);
}

void SpecItem::OnClick() {
  if (SpecManager::Instance) SpecManager::Instance->SelectSpecItem(index);
}
