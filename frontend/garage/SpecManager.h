// The upgrade window of the garage: four stats of the selected car, ten levels each, paid in
// coins or, when the player is a little short, with every coin held and a rewarded video.
#pragma once

#include <array>
#include <vector>

#include "frontend/garage/Spec.h"
#include "frontend/garage/SpecItem.h"
#include "platform/engine.h"
#include "platform/ui.h"
#include "state/SavedValues.h"

class CarItem;

class SpecManager : public dm::Component {
 public:
  static constexpr int kStats = 4;  // engine, brake, durability, nitro
  static constexpr int kMaxLevel = 10;

  static dm::Ref<SpecManager> Instance;
  std::array<dm::Ref<Spec>, kStats> specBars;
  std::array<dm::Ref<SpecItem>, kStats> specItems;
  dm::Ref<dm::GameObject> specItemSelector;
  int selectedSpec = 0;
  dm::Color colLvlEmpty{0.5f, 0.5f, 0.5f, 1};
  dm::Color colLvlGot{0, 1, 0, 1};
  dm::Color colLvlNew{1, 0.92156863f, 0.015686275f, 1};
  dm::Ref<dm::GameObject> upgradeGroup;
  dm::Ref<dm::ui::Label> levelTxt;
  std::vector<dm::Ref<dm::ui::Sprite>> levelDots;
  dm::Ref<dm::GameObject> btnCoins;
  dm::Ref<dm::ui::Sprite> icCoins;
  dm::Ref<dm::ui::Label> priceCoins;
  dm::Ref<dm::GameObject> btnAds;
  dm::Ref<dm::ui::Label> priceAds;
  dm::Ref<CarItem> theItem;
  SavedValues::CarInfo* theInfo = nullptr;  // re-read before each use; the record owns it
  int priceUpgrade = 0;

  // The price of reaching `upgradeLevel` for a car of catalogue price `price`: worked in single
  // precision, as the prices were always shown, and rounded half to even before the factor 10.
  static int UpgradeCost(int price, int upgradeLevel);
  int GetUpgradeCost(int upgradeLevel) const;

  void OpenSpecWindow();
  void CloseSpecWindow();
  void SelectSpecItem(int index);
  void UpdateBtns();
  void BuyTheStatByCoins();
  void BuyTheStatByAds();
  void BuyForAds();

  void OnCreate() override;

 private:
  void ReadSelection();
  int SelectedLevel() const;
  void LevelUpTheStat();
};
