/*
 * Takes an online derby from waiting to countdown. WaitPreparing starts a deathmatch locally,
 * while in a classic derby the master waits for a ready room and sends StartDerbyClassic, which
 * brings every client, itself included, to StartDerbyClassicOnline. Both ways run PrepareDerby,
 * which places the car, and then StartCountDown. isStarted keeps WaitPreparing from starting the
 * derby twice.
 */
#include "online/DerbyManagerOnline.h"

#include "gameplay/modes/CarSpawner.h"
#include "gameplay/modes/DerbyInfo.h"
#include "gameplay/modes/DerbySettings.h"
#include "gameplay/modes/MatchHud.h"
#include "online/DerbyHelper.h"
#include "online/NetworkCarSync.h"
#include "online/OnlineStart.h"
#include "platform/vehicle.h"
#include "state/SessionData.h"

using namespace dm;

void DerbyManagerOnline::RefreshViews() {
  views = OnlineStart::AllViews();
}

void DerbyManagerOnline::CheckReady() {
  if (NetworkCarSync* sync = OnlineStart::OwnSync())
    if (sync->isReady != isReady) sync->isReady = isReady;
}

void DerbyManagerOnline::StartDerbyClassicOnline() {
  // Every client marks the derby started, so a master that takes over later never sends the
  // start again.
  isStarted = true;
  PrepareDerby();
  StartCountDown();
  // StartCountDown has just set the text and the timer to 1, which a deathmatch keeps; the classic
  // derby's 4 must come after it or be overwritten.
  if (MatchHud* g = gui.get()) g->SetCountDownText(4);
  countingTimer = 4;
  if (MatchHud* g = gui.get()) g->HideOnlineWaiting(false);
  OnlineStart::ShutRoom();
}

void DerbyManagerOnline::WaitPreparing() {
  if (Deathmatch()) {
    if (isStarted) return;
    isStarted = true;
    PrepareDerby();
    StartCountDown();
    return;
  }
  if (!Network::IsMasterClient() || isStarted) return;
  RefreshViews();
  if (!Network::CurrentRoom()) {
    Log::Info("goto menu from derby online");
    return;
  }
  carViews = OnlineStart::CarViews(views);
  if (!OnlineStart::RoomReady(carViews)) return;
  // Taken only once the call is on its way, as the race does.
  DerbyHelper* helper = DerbyHelper::Instance.get();
  NetworkView* view = helper ? helper->view() : nullptr;
  // A failed send leaves isStarted false, so the next call tries again.
  if (!view || !view->RPC("StartDerbyClassic", net::RpcTarget::AllViaServer)) return;
  isStarted = true;
}

void DerbyManagerOnline::PrepareDerby() {
  DerbySettings* settings = currentSettings.get();
  Transform* slot = settings ? settings->SpawnPoint(CarSpawner::GetMyOnlineIndex()) : nullptr;
  if (OnlineStart::RespawnDue(lastFrame)) {
    preparing_ = true;
    CarSpawner::SpawnPlayerOnline(slot);
    preparing_ = false;
  }
  VehicleController* car = VehicleSceneManager::Get().activePlayerVehicle.get();
  if (!car) return;
  AddDerbyInfo(car);
  if (NetworkCarSync* sync = car->GetComponent<NetworkCarSync>()) sync->isReady = true;
  if (slot) {
    Vec3 pos = slot->position();
    Quat rot = slot->rotation();
    Transform* first = settings->SpawnPoint(0);
    // Turns the car level towards the parent of spawn point 0: from (10, 0, 0) to a parent at (0,
    // 5, 0) the direction is (-10, 0, 0). Within about 1 mm of it, measured flat, there is no
    // direction to take and the slot's own rotation stays.
    if (Transform* facing = first ? first->parent() : nullptr) {
      Vec3 to = facing->position() - pos;
      to.y = 0;
      if (Vec3::Dot(to, to) > 1e-6f) rot = Quat::LookRotation(to);
    }
    // Body and transform are both moved, so neither is left at the old pose.
    if (Rigidbody* rb = car->rigid()) {
      rb->SetPosition(pos);
      rb->SetRotation(rot);
    }
    car->transform()->SetPositionAndRotation(pos, rot);
  }
  // A classic derby takes control away here; a deathmatch leaves it as it is.
  if (!Deathmatch()) car->canControl = false;
  if (Rigidbody* rb = car->rigid()) {
    rb->SetVelocity(Vec3::Zero());
    rb->SetAngularVelocity(Vec3::Zero());
  }
  _playerCarInfo = car->GetComponent<DerbyInfo>();
}

void DerbyManagerOnline::StartCountDown() {
  if (!gui) gui = MatchHud::Current;
  MatchHud* g = gui.get();
  if (g) {
    g->ShowDerbyCountdown();
    g->SetCountDownText(1);
  }
  SessionData* s = SessionData::Instance();
  s->isGameOn = true;
  s->isGameStarted = true;
  if (g) g->UpdateButtonRestartPause();
  countingTimer = 1;
  countingToStart = true;
  botCount = 0;
}

void DerbyManagerOnline::UpdateDerbyInfos() {
  AddDerbyInfos();
  if (_playerCarInfo) return;
  // A car respawned by a tap already has its record; and the spawn inside PrepareDerby itself
  // announces a car, which must not start another spawn.
  if (VehicleSceneManager* vsm = VehicleSceneManager::Instance())
    if (VehicleController* car = vsm->activePlayerVehicle.get())
      if (DerbyInfo* record = car->GetComponent<DerbyInfo>()) {
        _playerCarInfo = record;
        return;
      }
  if (!preparing_) PrepareDerby();
}

// Goes over all networked cars each time, so AddDerbyInfo also meets cars that have a record
// already.
void DerbyManagerOnline::AddDerbyInfos() {
  RefreshViews();
  for (auto& v : views)
    if (NetworkView* view = v.get())
      if (auto* car = view->GetComponent<VehicleController>()) AddDerbyInfo(car);
}

// Online this step does nothing; PrepareDerby stops the car by zeroing its velocities.
void DerbyManagerOnline::BrakeInputOnStart() {}
