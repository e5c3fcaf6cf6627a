/*
 * Builds one tile per catalogue car and keeps a showroom copy of each car once it has been shown.
 * The same index addresses infos, cars and carsGarage, whatever the order on the grid. Two
 * positions run side by side: showedCar is the car being looked at, currentCar the one the player
 * drives, and they part when a locked car is viewed. SetGarageCar is the centre: OnStart,
 * ClickGarageCar and SelectCurrentCarOnExit set showedCar and call it, and it swaps the copies,
 * informs the camera, refreshes buttons and bars, and selects the car if it is unlocked. OnCreate
 * must have filled the lists before that.
 */
#include "frontend/garage/GarageManager.h"

#include "frontend/garage/CarSpawnRoot.h"
#include "frontend/garage/GarageCameraManager.h"
#include "frontend/garage/GarageCameraPositions.h"
#include "frontend/widgets/PopupManager.h"
#include "gameplay/car/CarManeken.h"
#include "gameplay/car/CarNetwork.h"
#include "platform/audio.h"
#include "platform/localization.h"
#include "platform/network.h"
#include "state/CurrencyManager.h"
#include "state/GameConstants.h"
#include "state/GameData.h"
#include "state/SessionData.h"

using namespace dm;

Ref<GarageManager> GarageManager::Instance;

namespace {
void ForgetGarage() {
  GarageManager::Instance.reset();
}
// A new engine starts without the last run's garage.
[[maybe_unused]] const bool kResetRegistered = (RegisterEngineReset(&ForgetGarage), true);

// Moves a marker under a tile and centres it there, so a single marker object serves the whole
// grid. With no tile to go to, the marker stays where it was.
void PutOn(GameObject* marker, Component* on) {
  if (!marker || !on) return;
  marker->transform().SetParent(on->transform(), false);
  marker->transform().SetLocalPosition({});
}

// Calls SetActive just on a real change, and ignores a null reference so that callers need not
// test optional widgets.
void Show(const Ref<GameObject>& go, bool f) {
  if (GameObject* g = go.get(); g && g->activeSelf() != f) g->SetActive(f);
}
}  // namespace

bool GarageManager::IsPremium(const Quorvel::CarInfo& entry) {
  if (entry.isPremCar) return true;
  SavedValues::CarInfo* saved = GameData::GetCar(entry.prefsName);
  return saved && saved->IsPremium;
}

// Null means either an index out of range or a tile that could not be built, so callers have to
// test the result.
CarItem* GarageManager::Tile(int i) const {
  if (i < 0 || i >= static_cast<int>(cars.size())) return nullptr;
  return cars[static_cast<size_t>(i)].get();
}

void GarageManager::OnCreate() {
  Instance = this;
  infos = GameData::carInfos();
  currentCar = GameData::PlayerCar();
  // One empty slot per car, filled when the car is first shown. SetGarageCar checks its index
  // against infos alone, so this list must have the same length.
  carsGarage.assign(infos.size(), nullptr);
  cars.clear();
  BuildList();
}

void GarageManager::BuildList() {
  // Without the template or the grid, cars stays empty and Tile returns null throughout, but the
  // showroom can still show a car.
  if (!carItemPrefab || !carsGrid) return;
  for (size_t i = 0; i < infos.size(); ++i) {
    const Quorvel::CarInfo& entry = infos[i];
    GameObject* go = Instantiate(*carItemPrefab, carsGrid->transform());
    CarItem* tile = go ? go->GetComponent<CarItem>() : nullptr;
    if (!tile) {
      Log::Error("garage: the car tile template has no CarItem");
      // The null entry keeps cars in step with infos. Skipping it would shift later tiles onto the
      // wrong catalogue entries.
      cars.emplace_back(nullptr);
      continue;
    }
    go->name = entry.prefsName.empty() ? "Car" + std::to_string(i) : entry.prefsName;
    tile->what = "Car";
    // This is the catalogue position, not the place in the shop order set further down.
    tile->index = static_cast<int>(i);
    tile->myInfo = entry;
    if (tile->portrait) tile->portrait->spriteName = entry.shopIcon;
    if (tile->portrait2) tile->portrait2->spriteName = entry.shopIcon;
    if (tile->label) tile->label->text = entry.descriptionName;
    LockItem* lock = tile->myLockItem.get();
    if (lock) {
      lock->lockType = entry.priceType;
      lock->priceCoins = entry.price;
      lock->priceAds = entry.priceAds;
      lock->isFree = entry.isFree;
    }
    tile->isUnlocked = entry.isUnlocked;
    tile->analythicName = entry.analythicName;
    tile->prefsName = entry.prefsName;
    if (tile->premCarIcon) tile->premCarIcon->SetActive(IsPremium(entry));
    if (tile->unlocked) tile->unlocked->SetActive(false);
    if (lock) lock->UpdateUI();
    tile->ResetStart();
    // The level lock goes on after UpdateUI, as in UpdateLockItems. The comparison is strict: a
    // car that needs level 5 is locked at level 4 and not at level 5.
    if (lock && GameData::Level() < entry.levelNeed)
      lock->ActivateLevelLockerInsteadAny(entry.levelNeed);
    cars.emplace_back(tile);
  }
  // Shop order: each pass moves every tile to its shop position, last to first; as many passes
  // as tiles leave the grid ordered by shopIndex.
  for (size_t pass = 0; pass < cars.size(); ++pass)
    for (size_t k = cars.size(); k-- > 0;)
      if (CarItem* tile = cars[k].get()) tile->transform()->SetSiblingIndex(infos[k].shopIndex);
  // The grid is laid out after the sibling order is final; doing it earlier would place the tiles
  // in catalogue order.
  carsGrid->Reposition();
  if (carsScroll) carsScroll->ResetPosition();
}

void GarageManager::OnStart() {
  showedCar = currentCar;
  SetGarageCar();
}

// Viewing a locked car leaves the selection alone, while viewing an unlocked one also selects it,
// through SetGarageCar.
void GarageManager::ClickGarageCar(int index) {
  if (index < 0 || index >= static_cast<int>(infos.size())) return;
  showedCar = index;
  SetGarageCar();
}

void GarageManager::SetGarageCar() {
  if (showedCar < 0 || showedCar >= static_cast<int>(infos.size())) return;
  const size_t i = static_cast<size_t>(showedCar);
  // Every copy is hidden first, so at most one stands in the showroom. If spawning then fails, the
  // slot stays null, nothing is shown and the next visit to this car tries again.
  for (const Ref<GameObject>& copy : carsGarage) Show(copy, false);
  if (!carsGarage[i])
    SpawnAndActivateCar(showedCar);
  else
    Show(carsGarage[i], true);
  GameObject* copy = carsGarage[i].get();
  // The camera works on the car it is given here, so it has to be told at each change or it would
  // go on using the hidden copy. Both references become null if there is no copy.
  if (GarageCameraManager* cam = GarageCameraManager::Instance.get()) {
    cam->currentCar = copy;
    cam->currentCarCameras =
        copy ? copy->GetComponentInChildren<GarageCameraPositions>(true) : nullptr;
  }
  const Quorvel::CarInfo& entry = infos[i];
  const bool prem = IsPremium(entry);
  Show(premCarBadge, prem);
  SessionData* session = SessionData::Instance();
  session->isPrem = prem;
  if (TopPanel* top = TopPanel::Instance.get())
    if (CoinsCounter* counter = top->coins.get()) counter->SetPrem(prem || session->isX2cash);
  UpdateBtns();
  SavedValues::CarInfo* saved = GameData::GetCar(entry.prefsName);
  GameData::Save();
  // A car without a saved record takes its levels from this default record.
  SavedValues::CarInfo none;
  const SavedValues::CarInfo& levels = saved ? *saved : none;
  const Quorvel::Stats& base = entry.stats;
  // The order engine, brake, durability, nitro must match maxima and specBars, because the loop
  // below pairs the three by position.
  const std::array<std::pair<int, float>, 4> bars = {{
      {levels.EngineSaved, base.OriginalEngineValue},
      {levels.BrakeSaved, base.OriginalBrakeValue},
      {levels.DurabilitySaved, base.OriginalDurabilityValue},
      {levels.NitroSaved, base.OriginalNitroValue},
  }};
  const std::array<float, 4> maxima = {
      GameConstants::MaximumEngineValue, GameConstants::MaximumBrakeValue,
      GameConstants::MaximumDurabilityValue, GameConstants::MaximumNitroValue};
  for (size_t s = 0; s < specBars.size(); ++s)
    if (Spec* bar = specBars[s].get()) bar->InitMe(bars[s].first, bars[s].second, maxima[s]);
  if (mainName) mainName->text = entry.descriptionName;
  if (subName) subName->text = entry.subName;
  CarItem* tile = Tile(showedCar);
  PutOn(carSelector.get(), tile);
  // SelectCar moves the check mark and saves the choice. It does not call back into SetGarageCar,
  // so there is no loop. A locked car gets the selector alone.
  if (tile && tile->isUnlocked) SelectCar(showedCar);
}

void GarageManager::SpawnAndActivateCar(int i) {
  // The index is used unchecked on carsGarage below, so callers must pass one that is in range, as
  // SetGarageCar does.
  TemplateRef tpl = GameData::LoadCarPrefab(i);
  if (!tpl) return;
  Transform* root = CarSpawnRoot::Instance ? CarSpawnRoot::Instance->transform() : nullptr;
  GameObject* go = Instantiate(*tpl, root);
  if (!go) return;
  carPrefab = go;
  carsGarage[static_cast<size_t>(i)] = go;
  // A showroom car stands still and silent, and belongs to nobody online.
  if (VehicleController* car = go->GetComponent<VehicleController>()) {
    car->canControl = false;
    car->KillEngine();
  }
  for (CarNetwork* net : go->GetComponentsInChildren<CarNetwork>(true)) Destroy(net);
  for (NetworkView* view : go->GetComponentsInChildren<NetworkView>(true)) Destroy(view);
  for (AudioSource* source : go->GetComponentsInChildren<AudioSource>(true)) source->mute = true;
  if (CarManeken* holder = go->GetComponentInChildren<CarManeken>(true)) holder->HideDriver();
  // Switched on last, after the control, network, sound and driver steps above.
  go->SetActive(true);
}

// Makes the car the player's own choice and saves it at once. It does not test whether the car is
// unlocked; SetGarageCar does that before calling.
void GarageManager::SelectCar(int j) {
  if (j < 0 || j >= static_cast<int>(infos.size())) return;
  currentCar = j;
  GameData::SetPlayerCar(j);
  GameData::Save();
  showedCar = j;
  PutOn(carChecked.get(), Tile(j));
}

// Works on the shown car, not the selected one, and returns without touching any button if that
// car has no tile.
void GarageManager::UpdateBtns() {
  CarItem* tile = Tile(showedCar);
  if (!tile) return;
  const Quorvel::CarInfo& entry = infos[static_cast<size_t>(showedCar)];
  const bool locked = !tile->isUnlocked;
  Show(iconLock, locked);
  Show(btnsLock, locked);
  Show(btnsUnlock, !locked);
  const int coins = CurrencyManager::Instance()->coins;
  if (btnAds) {
    btnAds->SetLockItem(tile->myLockItem.get());
    // The balance is the default text here; a car priced in videos replaces it below with the
    // videos left, such as "x2".
    if (btnAds->priceTxt) btnAds->priceTxt->text = std::to_string(coins);
  }
  if (btnCoins) btnCoins->SetLockItem(tile->myLockItem.get());
  // All purchase buttons go off first, so the switch below just turns on the one that fits and
  // nothing lingers from the car shown before.
  for (LockItemBuy* b : {btnCoins.get(), btnAds.get(), btnRate.get()})
    if (b) b->gameObject()->SetActive(false);
  Show(btnDaily, false);
  // The level requirement comes before the price: until it is met, no purchase button appears,
  // whatever the price type.
  if (GameData::Level() < entry.levelNeed) {
    Show(btnRequired, true);
    if (btnRequiredTxt)
      btnRequiredTxt->text = std::to_string(entry.levelNeed) + " " + Texts::Get("lvl");
  } else {
    Show(btnRequired, false);
    switch (entry.priceType) {
      case PriceType::Coins: {
        // A coin price can lead to either button: OffersCoins weighs the balance against the
        // price, and when it declines, the video button takes the place of the coin one.
        LockItemBuy* b = LockItem::OffersCoins(coins, entry.price) ? btnCoins.get() : btnAds.get();
        if (b) b->gameObject()->SetActive(true);
        break;
      }
      case PriceType::Ads:
        // A car priced in videos is bought one video per tap through its lock; without this
        // button its price would show with nothing to pay it.
        if (LockItem* lock = tile->myLockItem.get(); lock && btnAds) {
          btnAds->gameObject()->SetActive(true);
          if (btnAds->priceTxt) btnAds->priceTxt->text = "x" + std::to_string(lock->adsLeft);
        }
        break;
      case PriceType::Rate:
        if (btnRate) {
          btnRate->gameObject()->SetActive(true);
          btnRate->SetLockItem(tile->myLockItem.get());
        }
        break;
      case PriceType::Daily:
        Show(btnDaily, true);
        break;
      default:
        break;
    }
  }
  // A tile that failed to build counts in the total but not as owned: 3 unlocked among 20 entries
  // reads "3/20".
  int owned = 0;
  for (const Ref<CarItem>& c : cars)
    if (c && c->isUnlocked) ++owned;
  if (txtUnlockedCars)
    txtUnlockedCars->text = std::to_string(owned) + "/" + std::to_string(cars.size());
}

// Stops at the first tile with this name; a name that no tile has is logged and changes nothing.
void GarageManager::UnlockTheCar(const std::string& name) {
  for (const Ref<CarItem>& c : cars)
    if (CarItem* tile = c.get(); tile && tile->GetName() == name) {
      tile->Unlock();
      return;
    }
  Log::Error("NO CAR");
}

void GarageManager::UpdateLockItems() {
  for (const Ref<CarItem>& c : cars) {
    CarItem* tile = c.get();
    LockItem* lock = tile ? tile->myLockItem.get() : nullptr;
    if (!lock) continue;
    lock->UpdateUI();
    if (GameData::Level() < tile->myInfo.levelNeed)
      lock->ActivateLevelLockerInsteadAny(tile->myInfo.levelNeed);
  }
}

// The old handlers are cleared first, so a tap runs just the last action given. An empty action
// leaves the button with none.
void GarageManager::SendListenerToDriveToGame(std::function<void()> action) {
  if (!btnDriveToGame) return;
  btnDriveToGame->myClickEvent.Clear();
  if (action) btnDriveToGame->myClickEvent.Add(std::move(action));
}

// Copies are made when a car is first shown, so this is null until the selected car has stood in
// the showroom. Callers must allow for that.
VehicleController* GarageManager::GetCurrentCar() const {
  if (currentCar < 0 || currentCar >= static_cast<int>(carsGarage.size())) return nullptr;
  GameObject* copy = carsGarage[static_cast<size_t>(currentCar)].get();
  return copy ? copy->GetComponent<VehicleController>() : nullptr;
}

// This is the selected car's tile, so a locked car that is merely being viewed is not returned.
CarItem* GarageManager::GetCurrentItem() const {
  return Tile(currentCar);
}

// Ends the viewing of a locked car by bringing the showroom, badge, bars and buttons back to the
// selected one.
void GarageManager::SelectCurrentCarOnExit() {
  showedCar = currentCar;
  SetGarageCar();
}
