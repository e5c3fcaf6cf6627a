// The customisation window of the garage: rims, camber, suspension and paint skins, previewed
// on the selected car's showroom copy, bought with coins priced from the car's catalogue price
// (or every coin held and a rewarded video when a little short), stored in the car's saved
// record, and reverted when the window closes without buying.
#pragma once

#include <string>
#include <vector>

#include "frontend/garage/CarItem.h"
#include "frontend/garage/CustomizeCategoryItem.h"
#include "frontend/garage/CustomizeItem.h"
#include "gameplay/car/CarStats.h"
#include "platform/engine.h"
#include "platform/ui.h"
#include "platform/vehicle.h"
#include "state/CustomizeData.h"
#include "state/SavedValues.h"

class CustomizeManager : public dm::Component {
 public:
  enum Category { Rims = 0, Camber = 1, Suspension = 2, Skins = 3 };
  static constexpr int kCategories = 4;

  static dm::Ref<CustomizeManager> Instance;
  dm::Ref<dm::ui::ScrollView> itemsScroll;
  dm::Ref<dm::ui::Grid> itemsGrid;
  dm::TemplateRef itemPrefab;
  dm::Ref<dm::GameObject> selector;
  dm::Ref<dm::GameObject> checker;
  dm::Ref<dm::GameObject> categoryWindow, customizeWindow;
  CustomizeData customizeData;
  std::vector<dm::Ref<CustomizeCategoryItem>> customizeCategories;
  std::vector<dm::Ref<dm::GameObject>> customizeWindows;
  std::vector<std::string> customizeIcons;   // sprite names, one per category
  std::vector<std::string> customizeSounds;  // UI sounds, one per category
  int selectedCategory = 0;
  std::vector<dm::Ref<CustomizeItem>> customizeItems;
  int selectedItem = 0;
  dm::Ref<dm::GameObject> buyGroup;
  dm::Ref<dm::GameObject> btnCoins;
  dm::Ref<dm::ui::Label> txtPrice;
  dm::Ref<dm::ui::Sprite> icPrice;
  dm::Ref<dm::GameObject> btnRequired;
  dm::Ref<dm::GameObject> btnAds;
  dm::Ref<dm::ui::Label> txtAdsPrice;
  dm::Ref<dm::VehicleController> theCar;
  dm::Ref<CarItem> theItem;
  dm::Ref<CarStats> theStats;
  SavedValues::CarInfo* carInfo = nullptr;  // re-read at each opening; the record owns it
  int price = 0;
  int oldSkin = 0, curSkin = 0, oldWheel = 0, curWheel = 0;
  dm::Ref<dm::ui::Slider> camberSlider;
  float oldCamber = 0, curCamber = 0;
  dm::Ref<dm::ui::Slider> susSlider;
  float oldSus = 0, curSus = 0;

  // The coin price of a category for a car of catalogue price `carPrice`: a share of it worked
  // in single precision and truncated (a skin of a car at 180 costs 63, not 62).
  static int CategoryPrice(int category, int carPrice);

  void OpenCustomizeWindow(int customizeCategoryIndex);
  void SelectCustomizeItem(int index);
  void UpdateBtns();
  void RefreshPrice();
  void ButtonCoins();
  void ButtonAds();
  void AdsWatched();
  void ResetCustomize();
  void ResetSkin();
  void ResetSuspension();
  void ResetCamber();
  void ResetWheel();
  void ApplyWheel(int v);
  void ApplySkin(int v);
  void ApplyCamber(float v);
  void ApplySuspension(float v);
  void SaveWheel();
  void SaveSkin();
  void SaveCamber();
  void SaveSuspension();

  void OnCreate() override;

 private:
  void ShowTiles(int count, const std::string& wordId, int category, const std::string& what);
  void StoreChoice();
  void PlayCategorySound();
  void ShowBuyGroup(bool f);
  CustomizeItem* TileAt(int i) const;
};
