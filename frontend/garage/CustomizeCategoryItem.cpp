/*
 * A tap passes the button's index to the customisation window as the category; enabling it looks
 * its title up again.
 */
#include "frontend/garage/CustomizeCategoryItem.h"

#include "frontend/garage/CustomizeManager.h"
#include "platform/localization.h"

void CustomizeCategoryItem::OnClick() {
  if (CustomizeManager::Instance) CustomizeManager::Instance->OpenCustomizeWindow(index);
}

void CustomizeCategoryItem::OnEnable() {
  if (title && !WordID.empty()) title->text = dm::Texts::Get(WordID);
}
