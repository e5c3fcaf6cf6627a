// The garage of the menu scene: the list of every catalogue car in shop order, the showroom in
// which the shown car stands as an inert copy of its template, its name, premium badge and stat
// bars, the buttons that unlock or select it, and the drive button that other screens bind to
// the match they start. The car selected here is the player's car for every match.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "frontend/garage/CarItem.h"
#include "frontend/garage/Spec.h"
#include "frontend/widgets/CustomButton.h"
#include "frontend/widgets/Item.h"
#include "platform/engine.h"
#include "platform/ui.h"
#include "platform/vehicle.h"
#include "state/CarInfo.h"

class GarageManager : public dm::Component {
 public:
  static dm::Ref<GarageManager> Instance;

  dm::Ref<dm::ui::Label> txtUnlockedCars;
  dm::Ref<dm::ui::ScrollView> carsScroll;
  dm::Ref<dm::ui::Grid> carsGrid;
  std::vector<dm::Ref<CarItem>> cars;  // catalogue order
  std::vector<Quorvel::CarInfo> infos;
  dm::TemplateRef carItemPrefab;
  dm::Ref<dm::GameObject> carSelector;  // on the shown car's tile
  dm::Ref<dm::GameObject> carChecked;   // on the selected car's tile
  int currentCar = 0;
  dm::Ref<dm::ui::Label> mainName, subName;
  dm::Ref<dm::GameObject> premCarBadge;
  std::array<dm::Ref<Spec>, 4> specBars;  // engine, brake, durability, nitro
  dm::Ref<dm::GameObject> garageGui;
  std::vector<dm::Ref<dm::GameObject>> carsGarage;  // showroom copies, one slot per car
  int showedCar = 0;
  dm::Ref<dm::GameObject> iconLock;
  dm::Ref<dm::GameObject> btnsLock, btnsUnlock;
  dm::Ref<dm::GameObject> btnRequired;
  dm::Ref<dm::ui::Label> btnRequiredTxt;
  dm::Ref<LockItemBuy> btnCoins, btnAds, btnRate;
  dm::Ref<dm::GameObject> btnDaily;
  dm::Ref<CustomButton> btnDriveToSelect, btnDriveToGame;
  dm::Ref<CustomButton> btnBackToMain, btnBackToPrev;
  dm::Ref<dm::GameObject> carPrefab;

  // A car of the catalogue entry or its saved record marked premium.
  static bool IsPremium(const Quorvel::CarInfo& entry);

  void ClickGarageCar(int index);
  void SetGarageCar();
  void SpawnAndActivateCar(int i);
  void UpdateBtns();
  void SelectCar(int j);
  void UnlockTheCar(const std::string& name);
  void UpdateLockItems();
  void SendListenerToDriveToGame(std::function<void()> action);
  dm::VehicleController* GetCurrentCar() const;
  CarItem* GetCurrentItem() const;
  void SelectCurrentCarOnExit();

  void OnCreate() override;
  void OnStart() override;

 private:
  CarItem* Tile(int i) const;
  void BuildList();
};
