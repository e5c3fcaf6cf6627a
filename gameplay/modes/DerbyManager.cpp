/*
 * Drives a derby from a per-frame update in which flags decide what runs. Creation loads the arena
 * settings and, offline, spawns the player; StartCountDown adds the bots and starts the count.
 * Once the expected number of cars exists, they get records and places and lose control until
 * StartDerby returns it. Wrecked bots lead to a win or a replacement, and GameOver closes the
 * match once. The list of records is shared by the start of play, the idle timer and the ranking.
 */
#include "gameplay/modes/DerbyManager.h"

#include <algorithm>

#include "gameplay/car/CarHealth.h"
#include "gameplay/modes/CarSpawner.h"
#include "gameplay/modes/DerbyInfo.h"
#include "gameplay/modes/DerbySettings.h"
#include "gameplay/modes/GameModManager.h"
#include "gameplay/modes/MatchHud.h"
#include "platform/localization.h"
#include "platform/network.h"
#include "platform/sound.h"
#include "state/AnalyticsManager.h"
#include "state/CurrencyManager.h"
#include "state/GameConstants.h"
#include "state/GameData.h"
#include "state/RoomState.h"
#include "state/SessionData.h"

using namespace dm;

dm::Ref<DerbyManager> DerbyManager::Instance;
dm::Event<float> DerbyManager::OnDerbyWin;

namespace {
void ForgetManager() {
  DerbyManager::Instance.reset();
  DerbyManager::OnDerbyWin.Clear();
}
// A new engine starts with no derby and nobody listening to the last one.
[[maybe_unused]] const bool kResetRegistered = (dm::RegisterEngineReset(&ForgetManager), true);

bool Online() {
  return SessionData::Instance()->MultiplayerMode;
}
int Whole(float t) {
  return static_cast<int>(t);
}
// Puts a car on a spawn point, turned to look at the point's parent.
void PlaceAt(VehicleController* car, Transform* point, Transform* facing) {
  if (!car || !point) return;
  Vec3 pos = point->position();
  Quat rot = point->rotation();
  if (facing) {
    Vec3 to = facing->position() - pos;
    // Height is dropped so the car stays level. If the facing point is straight above, below or at
    // the same place, no direction is left and the spawn point's own rotation is kept.
    to.y = 0;
    if (Vec3::Dot(to, to) > 1e-6f) rot = Quat::LookRotation(to);
  }
  // Body and transform are both moved, and the velocities are cleared so the car doesn't carry its
  // old motion to the new place.
  if (Rigidbody* rb = car->rigid()) {
    rb->SetPosition(pos);
    rb->SetRotation(rot);
    rb->SetVelocity(Vec3::Zero());
    rb->SetAngularVelocity(Vec3::Zero());
  }
  car->transform()->SetPositionAndRotation(pos, rot);
}
}  // namespace

bool DerbyManager::Deathmatch() const {
  return SessionData::Instance()->derbyMode == SessionData::DerbyMode::Deathmatch;
}

void DerbyManager::SetChase(VehicleAiController* ai) {
  // Null is accepted because StartCountDown passes the result of SpawnBot straight in.
  if (!ai) return;
  ai->navigationMode = VehicleAiController::NavigationMode::ChaseTarget;
  ai->waypointsContainer = nullptr;
  ai->obstacleLayers = static_cast<int>(GameData::GameSettings().obstacleLayerMask);
  ai->ResetNavigator();
}

// ---------------------------------------------------------------------------------------------

void DerbyManager::OnCreate() {
  Instance = this;
  SessionData* session = SessionData::Instance();
  ModeData* mode = session->currentModeData;
  TemplateRef settings = mode && !mode->settingsPrefab.empty()
                             ? Engine::Get().LoadTemplate(mode->settingsPrefab)
                             : nullptr;
  if (settings) {
    GameObject* so = Instantiate(*settings, transform());
    so->SetActive(true);
    currentSettings = so->GetComponentInChildren<DerbySettings>(true);
  }
  // Without spawn points the manager stays alive but no player is spawned. Otherwise the offline
  // player takes point 0, which is why the bots start at point 1.
  if (!currentSettings || currentSettings->spawnPoints.empty()) {
    // Content the derby cannot run without: told even with the game's log off.
    Log::Alert("DerbyManager: no derby settings for this map" +
               (mode ? " ('" + mode->settingsPrefab + "' of " + mode->name + ")" : std::string()));
  } else if (!Online()) {
    CarSpawner::SpawnPlayerOffline(currentSettings->SpawnPoint(0));
  }
  lastCollisionTime = 9999;
}

void DerbyManager::OnStart() {
  gui = MatchHud::Current;
  SessionData* s = SessionData::Instance();
  if (MatchHud* g = gui.get()) {
    if (Deathmatch()) {
      g->SetEnemyCaption(Texts::Get("enemies_destroyed"));
      botCount = 0;
    } else {
      g->SetEnemyCaption(Texts::Get("enemies_left"));
      botCount = s->botsCount;
    }
  } else {
    botCount = Deathmatch() ? 0 : s->botsCount;
  }
  // The derby's room object belongs to online play, which registers it as a template; it is
  // the room's, so every client hears the start and the kills through it.
  if (Online() && RoomState::Current().isMasterClient)
    Network::InstantiateRoomObject("DerbyHelper", Vec3::Zero(), Quat::Identity());
  s->kills = 0;
}

void DerbyManager::OnEnable() {
  spawnedToken_ = VehicleSceneManager::OnVehicleSpawned().Add(this, [this](VehicleController*) {
    if (!Online() || Deathmatch()) UpdateDerbyInfos();
  });
  aiSpawnedToken_ = VehicleSceneManager::OnAIVehicleSpawned().Add(
      this, [this](VehicleAiController*) { UpdateDerbyInfos(); });
  destroyedToken_ =
      VehicleSceneManager::OnVehicleDestroyed().Add(this, [this](VehicleController* car) {
        // A car that had no record changes nothing: neither the idle time nor the win is looked
        // at. Offline wins come through KillThis, so only online play checks for one here.
        if (!ForgetRecordOf(car ? car->gameObject() : nullptr)) return;
        UpdateDerbyInfos();
        // The match's end switched the timer off for good.
        if (!gameOverShowed) lastCollisionTime = GameConstants::DerbyDeathTime;
        if (Online()) CheckWin();
      });
  aiDestroyedToken_ =
      VehicleSceneManager::OnAIVehicleDestroyed().Add(this, [this](VehicleAiController* ai) {
        if (!ForgetRecordOf(ai ? ai->gameObject() : nullptr)) return;
        UpdateDerbyInfos();
      });
}

bool DerbyManager::ForgetRecordOf(GameObject* car) {
  // The car's components may be on their way out with it: its record is found by its object.
  size_t before = _derbyInfos.size();
  std::erase_if(_derbyInfos, [car](const Ref<DerbyInfo>& r) {
    DerbyInfo* record = r.get();
    return !record || (car && record->gameObject() == car);
  });
  // True also when only a stale record was swept out, even if the given car had none or is null.
  return _derbyInfos.size() != before;
}

void DerbyManager::OnDisable() {
  VehicleSceneManager::OnVehicleSpawned().Remove(spawnedToken_);
  VehicleSceneManager::OnAIVehicleSpawned().Remove(aiSpawnedToken_);
  VehicleSceneManager::OnVehicleDestroyed().Remove(destroyedToken_);
  VehicleSceneManager::OnAIVehicleDestroyed().Remove(aiDestroyedToken_);
}

void DerbyManager::OnUpdate() {
  // The order matters. Cars must be prepared before the count can end, since preparing takes
  // control away and StartDerby gives it back through the records. The brake step follows the
  // count, so it no longer applies in the frame play starts, and the HUD comes after both timers
  // to show this frame's values.
  WaitPreparing();
  CountdownTimer();
  BrakeInputOnStart();
  LastCollisionTimer();
  UpdateUI();
  CheckReady();
}

// ---------------------------------------------------------------------------------------------
// The eight steps

void DerbyManager::CheckReady() {}

void DerbyManager::StartDerbyClassicOnline() {}

void DerbyManager::WaitPreparing() {
  VehicleSceneManager* vsm = VehicleSceneManager::Instance();
  if (isStarted || !vsm) return;
  // Waits for an exact match, the bots plus the player's car. The flag set below makes preparation
  // a one-time step, so replacement bots that change the count later don't trigger it again.
  if (static_cast<int>(vsm->allVehicles().size()) != SessionData::Instance()->botsCount + 1)
    return;
  isStarted = true;
  PrepareDerby();
}

void DerbyManager::PrepareDerby() {
  VehicleSceneManager& vsm = VehicleSceneManager::Get();
  std::vector<VehicleController*> cars = vsm.allVehicles();
  for (size_t i = 0; i < cars.size(); ++i) {
    VehicleController* car = cars[i];
    AddDerbyInfo(car);
    if (currentSettings)
      if (Transform* point = currentSettings->SpawnPoint(static_cast<int>(i)))
        PlaceAt(car, point, point->parent());
    car->canControl = false;
    if (auto* ai = car->GetComponent<VehicleAiController>()) SetChase(ai);
    car->gameObject()->tag = "Player";
  }
  if (VehicleController* player = vsm.activePlayerVehicle.get()) {
    player->gameObject()->tag = "Player";
    // Read after the loop because the loop is what creates the player's record. UpdateUI shows no
    // enemy count until this is set.
    _playerCarInfo = player->GetComponent<DerbyInfo>();
  }
}

void DerbyManager::StartCountDown() {
  SessionData* s = SessionData::Instance();
  if (currentSettings) {
    // The start panel allows 1 to 7 bots; an arena with fewer points takes fewer.
    int bots = std::clamp(s->botsCount, 0,
                          static_cast<int>(currentSettings->spawnPoints.size()) - 1);
    if (bots != s->botsCount) {
      Log::Error("DerbyManager: the arena has spawn points for " + std::to_string(bots) +
                 " bots, not " + std::to_string(s->botsCount));
      // Written back because WaitPreparing compares with this number. With 7 bots asked for and 6
      // points, 5 bots fit beside the player; without the change it would wait for 8 cars when
      // only 6 exist.
      s->botsCount = bots;
    }
    for (int i = 1; i <= bots; ++i) SetChase(CarSpawner::SpawnBot(currentSettings->SpawnPoint(i)));
  }
  // A tap in the manager's first frame finds the HUD before the first frame has taken it.
  if (!gui) gui = MatchHud::Current;
  if (MatchHud* g = gui.get()) {
    g->ShowDerbyCountdown();
    g->ShowEnemyCounter(true);
  }
  // The game counts as started while the countdown still runs, so code that needs real play, such
  // as the bots' stuck check, must also look at countingToStart.
  s->isGameOn = true;
  s->isGameStarted = true;
  countingTimer = 4;
  countingToStart = true;
  // Taken again after the clamp, as the number stored in OnStart may have been too high.
  botCount = s->botsCount;
}

// Offline, records are added directly by PrepareDerby and SpawnNewBot, so the vehicle events need
// no further work here.
void DerbyManager::UpdateDerbyInfos() {}

void DerbyManager::AddDerbyInfos() {}

void DerbyManager::BrakeInputOnStart() {
  if (!countingToStart) return;
  VehicleSceneManager* vsm = VehicleSceneManager::Instance();
  if (!vsm) return;
  for (VehicleController* car : vsm->allVehicles()) car->brakeInput = 1;
}

// ---------------------------------------------------------------------------------------------

void DerbyManager::CountdownTimer() {
  if (!countingToStart) return;
  // The count runs from 4 down to 0.8, about 3.2 seconds. Its whole part reads 3, 2, 1 and then 0
  // for the last fifth of a second, which is when the go sound plays.
  if (countingTimer > 0.8f) countingTimer -= Time::deltaTime();
  if (countingTimer > 0.8f) return;
  countingTimer = 0;
  oldCounting = 0;
  countingToStart = false;
  AddDerbyInfos();
  StartDerby();
}

void DerbyManager::StartDerby() {
  // Control returns through the records, so a car without one stays locked.
  for (auto& r : _derbyInfos)
    if (DerbyInfo* record = r.get())
      if (auto* car = record->GetComponent<VehicleController>()) car->canControl = true;
  if (MatchHud* g = gui.get()) {
    g->HideCountdown();
    g->StartDerby();
  }
  // Starts the idle time afresh, because LastCollisionTimer has already been running it down since
  // the second record was added during the countdown.
  lastCollisionTime = GameConstants::DerbyDeathTime;
}

void DerbyManager::LastCollisionTimer() {
  // After the end of the match the timer stays off.
  if (gameOverShowed) return;
  lastCollisionTime -= Time::deltaTime();
  // With one record or none there is nobody to hit, so the time is held at its full value.
  if (_derbyInfos.size() <= 1) lastCollisionTime = GameConstants::DerbyDeathTime;
  MatchHud* g = gui.get();
  // The warning covers the second half only: a limit of 60 would show from 30 down.
  if (lastCollisionTime <= GameConstants::DerbyDeathTime / 2) {
    if (g) g->ShowDeathTimer(std::max(0.0f, lastCollisionTime));
  } else if (g) {
    g->HideDeathTimer();
  }
  if (lastCollisionTime <= 0) {
    // Moved far away before the wreck, so the following frames don't wreck the car again.
    lastCollisionTime = 9999;
    if (g) g->HideDeathTimer();
    if (VehicleSceneManager* vsm = VehicleSceneManager::Instance())
      if (VehicleController* player = vsm->activePlayerVehicle.get())
        if (auto* health = player->GetComponent<CarHealth>()) health->WreckCar();
  }
}

void DerbyManager::UpdateUI() {
  MatchHud* g = gui.get();
  if (!g) return;
  if (g->EnemyCounterShown() && _playerCarInfo) {
    // Deathmatch shows the player's kills, classic the bots left. The HUD is written only on a
    // change, and oldPos starts at -1 so that a first value of 0 is drawn too.
    newPos = Deathmatch() ? _playerCarInfo->score : botCount;
    if (newPos != oldPos) {
      g->SetEnemyCount(newPos);
      oldPos = newPos;
    }
  }
  if (g->CountdownShown() && Whole(countingTimer) != Whole(oldCounting)) {
    int shown = Whole(countingTimer);
    g->SetCountDownText(shown);
    oldCounting = countingTimer;
    const auto& gs = GameData::GameSettings();
    const std::string& clip = shown != 0 ? gs.soundTick : gs.soundGo;
    if (!clip.empty()) Sound::PlayUISound(clip, 1);
  }
}

// ---------------------------------------------------------------------------------------------

void DerbyManager::SpawnPlayerOnline() {
  if (!currentSettings) return;
  CarSpawner::SpawnPlayerOnline(currentSettings->SpawnPoint(CarSpawner::GetMyOnlineIndex()));
  lastFrame = Time::frameCount();
}

void DerbyManager::KillThis(CarHealth* /*car*/) {
  // In classic, 3 bots go 3, 2, 1, 0 and the last one wins the match. In deathmatch the number may
  // fall below zero without effect, since the HUD shows the score instead.
  botCount -= 1;
  if (!Deathmatch()) {
    if (botCount <= 0) GameOver(true);
    return;
  }
  if (Online() || gameOverShowed) return;
  SpawnNewBot();
}

VehicleAiController* DerbyManager::SpawnNewBot() {
  if (!currentSettings || currentSettings->spawnPoints.empty()) return nullptr;
  // The bot appears at point 0 first and is then moved to a randomly chosen point, turned towards
  // the parent of a second random pick, which may be the same point.
  CarSpawner::SpawnBot(currentSettings->SpawnPoint(0));
  VehicleAiController* ai = CarSpawner::GetLastBot();
  VehicleController* car = ai ? ai->car() : nullptr;
  if (!car) return nullptr;
  AddDerbyInfo(car);
  const int n = static_cast<int>(currentSettings->spawnPoints.size());
  Transform* at = currentSettings->SpawnPoint(Random::Range(0, n));
  Transform* look = currentSettings->SpawnPoint(Random::Range(0, n));
  PlaceAt(car, at, look ? look->parent() : nullptr);
  car->canControl = false;
  SetChase(ai);
  car->gameObject()->tag = "Player";
  // A replacement joins after StartDerby has run, so it must get control here.
  car->canControl = true;
  return ai;
}

void DerbyManager::CheckWin() {
  SessionData* s = SessionData::Instance();
  if (Deathmatch() || !s->isGameStarted) return;
  VehicleSceneManager* vsm = VehicleSceneManager::Instance();
  if (!vsm) return;
  VehicleController* player = vsm->activePlayerVehicle.get();
  for (VehicleController* car : vsm->allVehicles()) {
    // One other car that is not wrecked, or has no health component, is enough to stop the win. If
    // no other cars are left at all, the loop finds nothing and the match is won.
    if (car == player) continue;
    auto* health = car->GetComponent<CarHealth>();
    if (!health || !health->isWrecked) return;
  }
  GameOver(true);
}

void DerbyManager::GameOver(bool isWin) {
  if (gameOverShowed) return;
  // Set before anything else, so a second call, even from a win listener, returns at once. It also
  // stops the idle timer and the deathmatch replacements.
  gameOverShowed = true;
  SessionData* s = SessionData::Instance();
  CarHealth* health = nullptr;
  if (VehicleSceneManager* vsm = VehicleSceneManager::Instance())
    if (VehicleController* player = vsm->activePlayerVehicle.get()) {
      player->KillEngine();
      player->canControl = false;
      health = player->GetComponent<CarHealth>();
      // The finished player's car can no longer be wrecked, so the result stands.
      if (health) health->isEnableWreck = false;
    }
  // Only a won derby is a derby win: its listeners count wins.
  if (isWin) {
    float fraction =
        health && health->originalCarHP > 0 ? health->CarHp() / health->originalCarHP : 0;
    // 300 of 400 health gives 0.75; no health component or a zero maximum gives 0. Raised before
    // the unpaid coins are worked out, so a reward a listener adds to currentCoinReward is still
    // paid below.
    OnDerbyWin.Invoke(fraction);
  }
  // The match rewards show the bonus targets' cash with the kills'; the kills paid theirs at
  // once, the rest is paid here, as it is shown.
  int unpaid = s->currentCoinReward - killCoinsPaid;
  // If the rewards total 80 and kills have already paid 50, 30 is paid here and killCoinsPaid ends
  // at 80.
  if (unpaid > 0) {
    CurrencyManager::Instance()->AddCoins(unpaid);
    killCoinsPaid += unpaid;
  }
  lastCollisionTime = 9999;
  if (MatchHud* g = gui.get()) {
    g->ShowEnemyCounter(false);
    g->HideDeathTimer();
    g->ShowGameOver(isWin, stars, 1);
  }
  AnalyticsManager::GameModeFinished(GameModManager::ModeName(), isWin ? "win" : "lose");
}

void DerbyManager::AddDerbyInfo(VehicleController* car) {
  // Safe to repeat for the same car: a second record would make it count twice in the ranking and
  // in the idle timer's check for opponents.
  if (!car || car->GetComponent<DerbyInfo>()) return;
  auto* record = car->gameObject()->AddComponent<DerbyInfo>();
  VehicleSceneManager* vsm = VehicleSceneManager::Instance();
  bool isPlayer = vsm && vsm->activePlayerVehicle.get() == car;
  const std::string& indicator = GameData::GameSettings().derbyIndicatorPrefab;
  if (!isPlayer && !indicator.empty() && Engine::Get().HasTemplate(indicator))
    if (TemplateRef t = Engine::Get().LoadTemplate(indicator)) Instantiate(*t, car->transform());
  _derbyInfos.push_back(record);
}

int DerbyManager::GetCurrentPosition(const DerbyInfo* record) const {
  if (!record) return 0;
  int ahead = 0;
  for (auto& r : _derbyInfos) {
    const DerbyInfo* other = r.get();
    if (!other || other == record) continue;
    // Equal scores count as ahead, so a tie has no leader: with 3, 3 and 1 the places are 2, 2 and
    // 3. Only a car strictly in front gets place 1 and the leader mark; a null record gets 0.
    if (other->score >= record->score) ++ahead;
  }
  return 1 + ahead;
}
