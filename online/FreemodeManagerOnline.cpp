/*
 * Runs the free ride as a sequence spread over frames: OnCreate loads the map's settings and
 * gathers the coin spots, the first OnUpdate prepares the player's car and starts the countdown,
 * and its end gives the cars control. Car spawn and destroy events mark the records stale, and the
 * next OnUpdate prunes and refills the list that GetCurrentPosition ranks by. SpawnCoin draws from
 * the spots OnCreate gathered, so it depends on that having run. The local count in coinsCollected
 * outlives the player's car and is written back to each new one.
 */
#include "online/FreemodeManagerOnline.h"

#include <string>

#include "gameplay/modes/CarSpawner.h"
#include "gameplay/modes/Coin.h"
#include "gameplay/modes/FreemodeSettings.h"
#include "gameplay/modes/MatchHud.h"
#include "online/CoinOnline.h"
#include "online/FreemodeInfo.h"
#include "online/NetworkCarSync.h"
#include "state/GameConstants.h"
#include "state/SessionData.h"

using namespace dm;

Ref<FreemodeManagerOnline> FreemodeManagerOnline::Instance;

namespace {
void ForgetManager() {
  FreemodeManagerOnline::Instance.reset();
}
// A new engine starts without the last run's manager.
[[maybe_unused]] const bool kResetRegistered = (RegisterEngineReset(&ForgetManager), true);

// Drops the fraction, so 0.98 and 0 both give 0, while the -1 that oldCounting starts with stays
// -1 and makes the first comparison in ShowCountdown differ.
int Whole(float t) {
  return static_cast<int>(t);
}

// Depth first, each object ahead of its own children and without the root itself. The order
// matters: SpawnPlayerOnline picks a player's spot by its index in this list.
void Descendants(Transform& t, std::vector<Ref<GameObject>>& out) {
  for (int i = 0; i < t.childCount(); ++i) {
    Transform* c = t.GetChild(i);
    out.push_back(c->gameObject());
    Descendants(*c, out);
  }
}
}  // namespace

void FreemodeManagerOnline::OnCreate() {
  // Set before the settings are looked up, so the manager can be found even when the early return
  // below leaves it without coin spots.
  Instance = this;
  Current = this;
  ModeData* mode = SessionData::Instance()->CurrentModeData();
  TemplateRef settings = mode && !mode->settingsPrefab.empty()
                             ? Engine::Get().LoadTemplate(mode->settingsPrefab)
                             : nullptr;
  if (settings) {
    GameObject* so = Instantiate(*settings, transform());
    so->SetActive(true);
    currentSettings = so->GetComponentInChildren<FreemodeSettings>(true);
  }
  FreemodeSettings* fs = currentSettings.get();
  if (!fs) {
    Log::Alert("FreemodeManagerOnline: no free-ride settings for this map" +
               (mode ? " ('" + mode->settingsPrefab + "' of " + mode->name + ")" : std::string()));
    return;
  }
  // The offline coins mark where the online coin may stand; they are never collected here.
  if (GameObject* container = fs->coinsContainer.get())
    for (Coin* c : container->GetComponentsInChildren<Coin>(true)) {
      // A Coin on the container itself is no spot, and switching the container off would take
      // every spot beneath it along.
      if (c->gameObject() == container) continue;
      c->gameObject()->SetActive(false);
      coinsSpawnPositions.push_back(c->gameObject());
    }
}

// The handlers capture this, so each is registered under the manager as owner and OnDisable must
// remove it from the same four events.
void FreemodeManagerOnline::OnEnable() {
  auto& spawned = VehicleSceneManager::OnVehicleSpawned();
  spawned.Add(this, [this](VehicleController*) { CarSpawned(); });
  VehicleSceneManager::OnAIVehicleSpawned().Add(this,
                                                [this](VehicleAiController*) { CarSpawned(); });
  VehicleSceneManager::OnVehicleDestroyed().Add(
      this, [this](VehicleController* car) { CarDestroyed(car); });
  VehicleSceneManager::OnAIVehicleDestroyed().Add(this, [this](VehicleAiController* ai) {
    CarDestroyed(ai ? ai->GetComponent<VehicleController>() : nullptr);
  });
}

void FreemodeManagerOnline::OnDisable() {
  VehicleSceneManager::OnVehicleSpawned().RemoveOwner(this);
  VehicleSceneManager::OnAIVehicleSpawned().RemoveOwner(this);
  VehicleSceneManager::OnVehicleDestroyed().RemoveOwner(this);
  VehicleSceneManager::OnAIVehicleDestroyed().RemoveOwner(this);
}

void FreemodeManagerOnline::OnStart() {
  gui = MatchHud::Current;
  if (MatchHud* g = gui.get()) g->SetCoinsCollected(std::to_string(coinsCollected));
  // The coin is a room object, so one client places it for everybody; a second caller would
  // replace the first one's coin.
  if (Network::IsMasterClient()) SpawnCoin(true);
}

void FreemodeManagerOnline::OnUpdate() {
  if (infosPending_) {
    // Cleared before the refresh, so that a car event raised during it is kept for the next frame.
    infosPending_ = false;
    UpdateFreemodeInfos();
  }
  WaitPreparing();
  Countdown();
  ShowCountdown();
}

void FreemodeManagerOnline::WaitPreparing() {
  if (isStarted) return;
  // Latched even when there is no player car yet: the countdown runs regardless, and the car's
  // later spawn reaches PrepareFreemode through UpdateFreemodeInfos.
  isStarted = true;
  PrepareFreemode();
  StartCountDown();
}

void FreemodeManagerOnline::PrepareFreemode() {
  VehicleSceneManager* vsm = VehicleSceneManager::Instance();
  VehicleController* car = vsm ? vsm->activePlayerVehicle.get() : nullptr;
  if (!car) {
    Log::Info("FreemodeManagerOnline: no player car yet");
    return;
  }
  FreemodeInfo* info = AddFreemodeInfo(car);
  _playerCarInfo = info;
  // A respawned car carries the match's count on.
  if (info) info->score = coinsCollected;
  // The stream's copy is set too, since that is the value NetworkCarSync sends to the other
  // clients.
  if (auto* sync = car->GetComponent<NetworkCarSync>()) sync->score = coinsCollected;
}

void FreemodeManagerOnline::StartCountDown() {
  if (!gui) gui = MatchHud::Current;
  if (MatchHud* g = gui.get()) {
    g->ShowDerbyCountdown();
    g->SetCountDownText(1);
  }
  SessionData* s = SessionData::Instance();
  s->isGameOn = true;
  s->isGameStarted = true;
  countingTimer = 1;
  countingToStart = true;
}

// The call that brings the timer to zero still returns, and the next one starts play. With frames
// of 0.25 s, four calls take it from 1 to 0 and the fifth starts.
void FreemodeManagerOnline::Countdown() {
  if (!countingToStart) return;
  if (countingTimer > 0) {
    countingTimer -= Time::deltaTime();
    return;
  }
  countingTimer = 0;
  countingToStart = false;
  // Must precede StartFreemode, which gives control only to cars that have a record.
  AddFreemodeInfos();
  StartFreemode();
}

void FreemodeManagerOnline::ShowCountdown() {
  MatchHud* g = gui.get();
  if (!g || !g->CountdownShown() || Whole(countingTimer) == Whole(oldCounting)) return;
  g->SetCountDownText(Whole(countingTimer));
  oldCounting = countingTimer;
}

void FreemodeManagerOnline::AddFreemodeInfos() {
  views.clear();
  for (NetworkView* v : Network::Views()) views.push_back(v);
  for (NetworkView* v : Network::Views())
    if (auto* car = v->GetComponent<VehicleController>()) AddFreemodeInfo(car);
}

FreemodeInfo* FreemodeManagerOnline::AddFreemodeInfo(VehicleController* car) {
  if (!car) {
    Log::Error("WTF NO CAR");
    return nullptr;
  }
  // An existing record is returned without being listed again, so the views can be walked
  // repeatedly and GetCurrentPosition still counts a car once.
  if (FreemodeInfo* had = car->GetComponent<FreemodeInfo>()) return had;
  FreemodeInfo* info = car->gameObject()->AddComponent<FreemodeInfo>();
  _freemodeInfos.push_back(info);
  return info;
}

void FreemodeManagerOnline::UpdateFreemodeInfos() {
  std::erase_if(_freemodeInfos, [](const Ref<FreemodeInfo>& r) { return !r; });
  AddFreemodeInfos();
  // The player's record is empty after its car was destroyed or while none had spawned; preparing
  // again puts the match's count on the new car.
  if (!_playerCarInfo) PrepareFreemode();
}

void FreemodeManagerOnline::CarSpawned() {
  infosPending_ = true;
}

void FreemodeManagerOnline::CarDestroyed(VehicleController* car) {
  if (!car) return;
  // The car's record may have gone before the car tells of its end: a record that reads empty
  // is the car's too.
  GameObject* go = car->gameObject();
  auto ofCar = [go](const Ref<FreemodeInfo>& r) { return !r || r->gameObject() == go; };
  bool had = std::erase_if(_freemodeInfos, ofCar) > 0;
  if (_playerCarInfo && ofCar(_playerCarInfo)) {
    // Emptying the reference is what makes the next refresh prepare the player's replacement car.
    _playerCarInfo.reset();
    had = true;
  }
  if (had) infosPending_ = true;
}

void FreemodeManagerOnline::StartFreemode() {
  // This includes the copies of other players' cars; where the view's ownership is fixed,
  // NetworkCarSync::OnFixedStep takes control from those copies again.
  for (auto& r : _freemodeInfos)
    if (FreemodeInfo* info = r.get())
      if (auto* car = info->GetComponent<VehicleController>()) car->canControl = true;
  if (MatchHud* g = gui.get()) {
    g->HideCountdown();
    g->StartFreemode();
  }
}

// With scores 5, 3 and 3 the leader gets 1 and both others 3, because each counts the leader and
// the car it ties with. A null record gives 0, which is no place.
int FreemodeManagerOnline::GetCurrentPosition(const FreemodeInfo* info) const {
  if (!info) return 0;
  int place = 1;
  for (auto& r : _freemodeInfos) {
    const FreemodeInfo* other = r.get();
    if (!other || other == info) continue;
    if (other->score >= info->score) ++place;
  }
  return place;
}

void FreemodeManagerOnline::SpawnPlayerOnline() {
  FreemodeSettings* fs = currentSettings.get();
  if (!fs) return;
  biomPoints.clear();
  const int zone = SessionData::Instance()->currentBiom;
  if (zone >= 0 && zone < static_cast<int>(fs->bioms.size()))
    if (GameObject* z = fs->bioms[static_cast<size_t>(zone)].get())
      Descendants(z->transform(), biomPoints);
  // The same index serves both lists: with four zone points, player 5 takes spawnPointsOnline[5],
  // not its second entry. An index beyond both lists, or an empty reference, passes null to
  // CarSpawner.
  const size_t i = static_cast<size_t>(CarSpawner::GetMyOnlineIndex());
  GameObject* spot = nullptr;
  if (i < biomPoints.size())
    spot = biomPoints[i].get();
  else if (i < fs->spawnPointsOnline.size())
    spot = fs->spawnPointsOnline[i].get();
  CarSpawner::SpawnPlayerOnline(spot ? &spot->transform() : nullptr);
}

void FreemodeManagerOnline::SpawnCoin(bool first) {
  const int n = static_cast<int>(coinsSpawnPositions.size());
  // A map without coin spots runs its free ride without a coin.
  if (n == 0) return;
  auto spotAt = [this](int i) {
    GameObject* go = coinsSpawnPositions[static_cast<size_t>(i)].get();
    return go ? go->transform().position() : Vec3::Zero();
  };
  if (first) {
    SpawnPosIndex = Random::Range(0, n);
  } else {
    CoinOnline* current = CoinOnline::Instance.get();
    // The standing coin's own index comes first, as SpawnPosIndex is updated here only when this
    // client picks a spot.
    int from = current ? current->SpawnCheckpointIndex : SpawnPosIndex;
    if (from < 0 || from >= n) from = 0;
    const Vec3 at = spotAt(from);
    // A spot near the last one keeps the coin within reach; after 50 misses any spot will do.
    int taken = from;
    // Draws 1 to 50 must land on another spot within the radius; draw 51 is kept whatever it is.
    // With a single spot every draw is that spot, so the loop runs out and reuses it.
    for (int draw = 1; draw <= 51; ++draw) {
      taken = Random::Range(0, n);
      if (draw < 51 && taken != from &&
          Vec3::Distance(spotAt(taken), at) <= GameConstants::OnlineCoinMaxRadius)
        break;
    }
    SpawnPosIndex = taken;
  }
  if (!Network::InRoom()) return;
  // The old coin goes before the new one is made, which keeps one on the map at a time.
  if (CoinOnline* old = CoinOnline::Instance.get()) Network::Destroy(old->gameObject());
  GameObject* go =
      Network::InstantiateRoomObject("CoinOnline", spotAt(SpawnPosIndex), Quat::Identity());
  if (CoinOnline* coin = go ? go->GetComponent<CoinOnline>() : nullptr)
    coin->SpawnCheckpointIndex = SpawnPosIndex;
}

// Updates the local count, the HUD and the listeners; the car's record and stream are not touched
// here.
void FreemodeManagerOnline::CollectCoin() {
  coinsCollected += 1;
  if (MatchHud* g = gui.get()) g->SetCoinsCollected(std::to_string(coinsCollected));
  OnOnlineCoinCollected.Invoke();
}
