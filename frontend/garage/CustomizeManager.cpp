/*
 * Runs the customisation window as a preview-then-store cycle. Opening a category loads the
 * selected car's saved values into old/cur pairs: cur follows what the player tries on the
 * showroom car, old is what was last stored. The Apply methods change the car and cur, the Save
 * methods copy cur to old and write the record, and the Reset methods put old back. The price
 * depends on the car and the category, so it is refreshed before tiles or buttons use it.
 * OpenCustomizeWindow must run first, because it sets the car, the record and the category the
 * other methods work on.
 */
#include "frontend/garage/CustomizeManager.h"

#include "frontend/garage/GarageCameraManager.h"
#include "frontend/garage/GarageManager.h"
#include "frontend/widgets/Item.h"
#include "frontend/widgets/PopupManager.h"
#include "platform/localization.h"
#include "platform/sound.h"
#include "state/AdsManager.h"
#include "state/CurrencyManager.h"
#include "state/GameData.h"

using namespace dm;

Ref<CustomizeManager> CustomizeManager::Instance;

namespace {
void ForgetWindow() {
  CustomizeManager::Instance.reset();
}
[[maybe_unused]] const bool kResetRegistered = (RegisterEngineReset(&ForgetWindow), true);

// Moves a marker onto a tile by reparenting it and zeroing its local position; with no tile to go
// to, the marker stays where it was.
void PutOn(GameObject* marker, Component* on) {
  if (!marker || !on) return;
  marker->transform().SetParent(on->transform(), false);
  marker->transform().SetLocalPosition({});
}
}  // namespace

int CustomizeManager::CategoryPrice(int category, int carPrice) {
  // Indexed by Category, so the order must match the enum. Camber for a car at 155 comes to 15.5
  // and is cut to 15; a category out of range costs 0.
  static constexpr float kShare[kCategories] = {0.2f, 0.1f, 0.1f, 0.35f};
  if (category < 0 || category >= kCategories) return 0;
  return static_cast<int>(kShare[category] * static_cast<float>(carPrice));
}

void CustomizeManager::OnCreate() {
  Instance = this;
  customizeData = CustomizeData::Load();
  // A button's index is its place in the list and becomes the category it opens, so the list order
  // must follow the enum too. Buttons beyond the loaded data keep the title they had.
  for (size_t i = 0; i < customizeCategories.size(); ++i) {
    CustomizeCategoryItem* button = customizeCategories[i].get();
    if (!button) continue;
    button->index = static_cast<int>(i);
    if (i < customizeData.categories.size()) {
      button->WordID = customizeData.categories[i].wordID;
      if (button->title) button->title->text = Texts::Get(button->WordID);
    }
  }
  for (size_t i = 0; i < customizeItems.size(); ++i)
    if (CustomizeItem* tile = customizeItems[i].get()) tile->index = static_cast<int>(i);
}

CustomizeItem* CustomizeManager::TileAt(int i) const {
  if (i < 0 || i >= static_cast<int>(customizeItems.size())) return nullptr;
  return customizeItems[static_cast<size_t>(i)].get();
}

void CustomizeManager::ShowBuyGroup(bool f) {
  if (buyGroup) buyGroup->SetActive(f);
}

void CustomizeManager::OpenCustomizeWindow(int c) {
  if (c < 0 || c >= kCategories) return;
  if (categoryWindow) categoryWindow->SetActive(false);
  if (customizeWindow) customizeWindow->SetActive(true);
  // One category's controls at a time: the tile list serves rims and skins only.
  for (size_t w = 0; w < customizeWindows.size(); ++w)
    if (GameObject* win = customizeWindows[w].get()) win->SetActive(static_cast<int>(w) == c);
  if (itemsScroll) itemsScroll->gameObject()->SetActive(c == Rims || c == Skins);
  if (GarageCameraManager* cam = GarageCameraManager::Instance.get()) {
    if (c == Skins)
      cam->TweenToRotation();
    else
      cam->TweenToCustomization(c);
  }
  selectedCategory = c;
  GarageManager* garage = GarageManager::Instance.get();
  theCar = garage ? garage->GetCurrentCar() : nullptr;
  theItem = garage ? garage->GetCurrentItem() : nullptr;
  theStats = theCar ? theCar->GetComponent<CarStats>() : nullptr;
  // Points into the saved record, so writes through carInfo change the player's data directly and
  // GameData::Save then stores them.
  carInfo = theItem ? GameData::GetCar(theItem->GetName()) : nullptr;
  // carInfo stays null here, and selecting a tile or saving a part then does nothing.
  if (!carInfo) {
    Log::Error("customize: no saved record for the selected car");
    return;
  }
  // Set as code: moving a slider here is no change the player asked for, so nothing is offered
  // for sale.
  oldCamber = curCamber = carInfo->Camber;
  if (camberSlider) camberSlider->SetValue(oldCamber);
  oldSus = curSus = carInfo->Suspension;
  if (susSlider) susSlider->SetValue(oldSus);
  oldWheel = curWheel = carInfo->RimNum;
  oldSkin = curSkin = carInfo->SkinNum;
  ShowBuyGroup(false);
  // Has to come before ShowTiles: it works out the price for this category, which ShowTiles copies
  // into each tile's lock.
  UpdateBtns();
  if (c == Rims)
    ShowTiles(static_cast<int>(VehicleSettings::Instance().wheels.size()), "wheel", Rims, "Wheel");
  else if (c == Skins)
    ShowTiles(theItem ? static_cast<int>(theItem->myInfo.skins.size()) : 0, "skin", Skins, "Skin");
  if (itemsGrid) itemsGrid->Reposition();
  if (itemsScroll) itemsScroll->ResetPosition();
  // Selecting the fitted rim moves the selector to it; if the record counts it as owned, this also
  // runs SaveWheel, which places the checker. No sound plays, since cur and old are equal.
  if (c == Rims) SelectCustomizeItem(oldWheel);
  if (c == Skins) SelectCustomizeItem(oldSkin);
}

// Fills one shared pool of tiles for rims or skins: existing tiles are relabelled, absent ones are
// created from the template, and the surplus is hidden. It reads carInfo and price, so both must
// be set beforehand.
void CustomizeManager::ShowTiles(int count, const std::string& wordId, int category,
                                 const std::string& what) {
  for (int i = 0; i < count; ++i) {
    CustomizeItem* tile = TileAt(i);
    if (!tile) {
      if (!itemPrefab || !itemsGrid) break;
      GameObject* go = Instantiate(*itemPrefab, itemsGrid->transform());
      tile = go ? go->GetComponent<CustomizeItem>() : nullptr;
      if (!tile) {
        Log::Error("customize: the tile template has no CustomizeItem");
        break;
      }
      go->name = "Item" + std::to_string(i);
      customizeItems.emplace_back(tile);
    }
    tile->index = i;
    tile->gameObject()->SetActive(true);
    // Tile numbers start at 1 for the player while the saved index starts at 0: tile 0 reads as
    // number 1.
    if (tile->title) tile->title->text = Texts::Get(wordId) + " " + std::to_string(i + 1);
    if (tile->portrait && category < static_cast<int>(customizeIcons.size()))
      tile->portrait->spriteName = customizeIcons[static_cast<size_t>(category)];
    tile->what = what;
    // Ownership and the lock's price are set before ResetStart is called on the tile.
    tile->isUnlocked = category == Rims ? carInfo->LoadRim(i) : carInfo->LoadSkin(i);
    if (LockItem* lock = tile->myLockItem.get()) {
      lock->lockType = PriceType::Coins;
      lock->priceCoins = price;
      lock->UpdateUI();
    }
    tile->ResetStart();
  }
  // With 8 tiles in the pool and a count of 5, tiles 5 to 7 are hidden and kept for a longer
  // category.
  for (int i = count; i < static_cast<int>(customizeItems.size()); ++i)
    if (CustomizeItem* tile = TileAt(i)) tile->gameObject()->SetActive(false);
}

void CustomizeManager::RefreshPrice() {
  // Fetches the selected tile again if the reference is empty; if there is still none, the last
  // price stands.
  if (!theItem && GarageManager::Instance) theItem = GarageManager::Instance->GetCurrentItem();
  if (CarItem* item = theItem.get()) price = CategoryPrice(selectedCategory, item->myInfo.price);
}

void CustomizeManager::UpdateBtns() {
  RefreshPrice();
  if (txtPrice) txtPrice->text = std::to_string(price);
  if (icPrice && selectedCategory < static_cast<int>(customizeIcons.size()))
    icPrice->spriteName = customizeIcons[static_cast<size_t>(selectedCategory)];
  if (btnRequired) btnRequired->SetActive(false);
  const int coins = CurrencyManager::Instance()->coins;
  const bool byCoins = LockItem::OffersCoins(coins, price);
  // Exactly one of the two ways to pay is on show. The video button is labelled with the coins
  // held rather than the price, as those are what the player gives up along with watching.
  if (btnCoins) btnCoins->SetActive(byCoins);
  if (btnAds) btnAds->SetActive(!byCoins);
  if (txtAdsPrice) txtAdsPrice->text = std::to_string(coins);
}

// An owned part is fitted and stored at once. One not owned is only previewed, with the buy group
// shown, so old still names the part to go back to.
void CustomizeManager::SelectCustomizeItem(int i) {
  if (!carInfo) return;
  selectedItem = i;
  PutOn(selector.get(), TileAt(i));
  ShowBuyGroup(false);
  if (selectedCategory == Rims) {
    curWheel = i;
    if (carInfo->LoadRim(i)) {
      SaveWheel();
    } else {
      ApplyWheel(i);
      ShowBuyGroup(true);
    }
  } else if (selectedCategory == Skins) {
    curSkin = i;
    if (carInfo->LoadSkin(i)) {
      SaveSkin();
    } else {
      ApplySkin(i);
      ShowBuyGroup(true);
    }
  }
  UpdateBtns();
}

void CustomizeManager::ApplyWheel(int v) {
  curWheel = v;
  if (theStats) theStats->SetRims(v);
}

void CustomizeManager::ApplySkin(int v) {
  curSkin = v;
  if (theStats) theStats->SetSkin(v);
}

void CustomizeManager::ApplyCamber(float v) {
  curCamber = v;
  // The car gets the value times 15, so a slider at 0.4 sends 6; curCamber and the record keep the
  // unscaled slider value.
  if (theStats) theStats->SetCamber(v * 15);
  // Exact comparison works because old is a plain copy of an earlier value: moving the slider back
  // to precisely that value withdraws the offer.
  ShowBuyGroup(curCamber != oldCamber);
}

void CustomizeManager::ApplySuspension(float v) {
  curSus = v;
  if (theStats) theStats->SetSuspension(v);
  ShowBuyGroup(curSus != oldSus);
}

void CustomizeManager::PlayCategorySound() {
  if (selectedCategory >= 0 && selectedCategory < static_cast<int>(customizeSounds.size()))
    Sound::PlayUISound(customizeSounds[static_cast<size_t>(selectedCategory)], 1);
}

void CustomizeManager::SaveWheel() {
  if (!carInfo) return;
  ShowBuyGroup(false);
  // Must precede the copy into old, or the two would always match and the sound would never play.
  // Choosing the part already fitted stays silent.
  if (curWheel != oldWheel) PlayCategorySound();
  oldWheel = curWheel;
  ApplyWheel(oldWheel);
  carInfo->SaveRim(oldWheel);
  // RimNum is the fitted rim that the next opening reads back; SaveRim above records this rim
  // separately.
  carInfo->RimNum = oldWheel;
  GameData::Save();
  CustomizeItem* tile = TileAt(oldWheel);
  PutOn(checker.get(), tile);
  if (tile) tile->Unlock();
}

void CustomizeManager::SaveSkin() {
  if (!carInfo) return;
  ShowBuyGroup(false);
  // As with rims, compared before old is overwritten, so only a change of skin is heard.
  if (curSkin != oldSkin) PlayCategorySound();
  oldSkin = curSkin;
  ApplySkin(oldSkin);
  carInfo->SaveSkin(oldSkin);
  carInfo->SkinNum = oldSkin;
  GameData::Save();
  CustomizeItem* tile = TileAt(oldSkin);
  PutOn(checker.get(), tile);
  if (tile) tile->Unlock();
}

void CustomizeManager::SaveCamber() {
  if (!carInfo) return;
  // Copied first so that ApplyCamber finds cur equal to old and hides the buy group.
  oldCamber = curCamber;
  ApplyCamber(oldCamber);
  carInfo->Camber = oldCamber;
  GameData::Save();
  PlayCategorySound();
}

void CustomizeManager::SaveSuspension() {
  if (!carInfo) return;
  // The same order as for camber: once old matches, ApplySuspension hides the buy group.
  oldSus = curSus;
  ApplySuspension(oldSus);
  carInfo->Suspension = oldSus;
  GameData::Save();
  PlayCategorySound();
}

void CustomizeManager::StoreChoice() {
  switch (selectedCategory) {
    case Rims:
      SaveWheel();
      break;
    case Camber:
      SaveCamber();
      break;
    case Suspension:
      SaveSuspension();
      break;
    case Skins:
      SaveSkin();
      break;
    default:
      break;
  }
}

void CustomizeManager::ButtonCoins() {
  CurrencyManager* wallet = CurrencyManager::Instance();
  // If the wallet refuses the price, nothing is stored and nothing is spent.
  if (!wallet->CheckCoins(price)) return;
  StoreChoice();
  wallet->SpendCoins(price);
  if ((selectedCategory == Rims || selectedCategory == Skins) && PopupManager::Instance)
    PopupManager::Instance->ShowBuySuccess();
}

void CustomizeManager::ButtonAds() {
  // The video may outlast the window, so the callback holds a Ref and tests it before use instead
  // of capturing a bare `this`.
  Ref<CustomizeManager> self(this);
  AdsManager::ShowRewarded(
      [self] {
        if (self) self->AdsWatched();
      },
      AdsManager::BuyCustomize);
}

void CustomizeManager::AdsWatched() {
  CurrencyManager* wallet = CurrencyManager::Instance();
  // With 50 coins against a price of 63, the wallet is reset and the choice is then stored.
  if (!wallet->CanBuy(price)) wallet->ResetCoins();
  StoreChoice();
}

// Reverts the open category to its old values. Every save moves old forward, so closing after a
// purchase keeps the bought part.
void CustomizeManager::ResetCustomize() {
  if (GarageCameraManager* cam = GarageCameraManager::Instance.get()) {
    cam->TweenToBase();
    cam->ResetTransforms();
  }
  if (customizeWindow) customizeWindow->SetActive(false);
  switch (selectedCategory) {
    case Rims:
      ResetWheel();
      break;
    case Camber:
      ResetCamber();
      break;
    case Suspension:
      ResetSuspension();
      break;
    case Skins:
      ResetSkin();
      break;
    default:
      break;
  }
}

void CustomizeManager::ResetSkin() {
  ApplySkin(oldSkin);
}

void CustomizeManager::ResetWheel() {
  ApplyWheel(oldWheel);
}

void CustomizeManager::ResetCamber() {
  if (camberSlider) camberSlider->SetValue(oldCamber);
  // Makes cur equal to old again, which also hides the buy group.
  ApplyCamber(oldCamber);
}

void CustomizeManager::ResetSuspension() {
  if (susSlider) susSlider->SetValue(oldSus);
  ApplySuspension(oldSus);
}
