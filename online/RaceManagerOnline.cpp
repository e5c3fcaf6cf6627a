#include "online/RaceManagerOnline.h"

#include "gameplay/modes/CarInfo.h"
#include "gameplay/modes/CarSpawner.h"
#include "gameplay/modes/CheckPointsContainer.h"
#include "gameplay/modes/MatchHud.h"
#include "online/ButtonReadyOnlineRace.h"
#include "online/NetworkCarSync.h"
#include "online/OnlineStart.h"
#include "online/RaceHelper.h"
#include "platform/vehicle.h"
#include "state/SessionData.h"

using namespace dm;

void RaceManagerOnline::RefreshViews() {
  views = OnlineStart::AllViews();
}

void RaceManagerOnline::WaitPreparing() {
  if (!Network::IsMasterClient() || isStarted) return;
  RefreshViews();
  if (!Network::CurrentRoom()) {
    Log::Info("goto menu from racing online");
    return;
  }
  carViews = OnlineStart::CarViews(views);
  if (!OnlineStart::RoomReady(carViews)) return;
  // The start is taken only once it is on its way: a room object still to come keeps the rule
  // running instead of losing the start for good.
  RaceHelper* helper = RaceHelper::Instance.get();
  NetworkView* view = helper ? helper->view() : nullptr;
  if (!view || !view->RPC("StartRace", net::RpcTarget::AllViaServer)) return;
  isStarted = true;
}

void RaceManagerOnline::CheckReady() {
  NetworkCarSync* sync = OnlineStart::OwnSync();
  if (!sync) return;
  // The tap brings the car; while the race's ready toggle stands, it has to be on as well. So
  // the toggle and this step always write the same flag, and neither undoes the other.
  bool ready = isReady;
  if (!SessionData::Instance()->isGameStarted)
    if (auto* toggle = Engine::Get().FindObjectOfType<ButtonReadyOnlineRace>())
      ready = ready && toggle->isReady;
  if (sync->isReady != ready) sync->isReady = ready;
}

void RaceManagerOnline::StartRaceOnline() {
  // Every client marks the race started, so a master that takes over later never sends the
  // start again.
  isStarted = true;
  PrepareRace();
  StartCountDown();
  if (MatchHud* g = gui.get()) g->HideOnlineWaiting(true);
  OnlineStart::ShutRoom();
}

void RaceManagerOnline::UpdatePosInfo() {
  const net::Room* room = Network::CurrentRoom();
  if (MatchHud* g = gui.get()) g->SetRacePosition(newPos, room ? room->playerCount() : 1);
}

void RaceManagerOnline::PrepareRace() {
  CheckPointsContainer* cpc = checkPointContainer.get();
  if (!cpc) return;
  Transform* slot = cpc->StartPoint(CarSpawner::GetMyOnlineIndex());
  // A car spawned by a tap just now stays; any other is replaced by a fresh one at its slot.
  if (OnlineStart::RespawnDue(lastFrame)) CarSpawner::SpawnPlayerOnline(slot);
  VehicleController* car = VehicleSceneManager::Get().activePlayerVehicle.get();
  if (!car) return;
  for (WheelCollider* w : {car->RearLeftWheelCollider.get(), car->RearRightWheelCollider.get()})
    if (w) w->mass = 1;
  AddCarInfo(car);
  if (NetworkCarSync* sync = car->GetComponent<NetworkCarSync>()) sync->isReady = true;
  if (slot) {
    Quat rot = Quat::LookRotation(slot->forward());
    if (Rigidbody* rb = car->rigid()) {
      rb->SetPosition(slot->position());
      rb->SetRotation(rot);
    }
    car->transform()->SetPositionAndRotation(slot->position(), rot);
  }
  car->canControl = false;
  if (Rigidbody* rb = car->rigid()) {
    rb->SetVelocity(Vec3::Zero());
    rb->SetAngularVelocity(Vec3::Zero());
  }
  _playerCarInfo = car->GetComponent<CarInfo>();
}

void RaceManagerOnline::StartCountDown() {
  if (!gui) gui = MatchHud::Current;
  MatchHud* g = gui.get();
  // The race HUD comes with its countdown at "4".
  if (g) g->ShowRaceHud();
  SessionData* s = SessionData::Instance();
  s->isGameOn = true;
  s->isGameStarted = true;
  if (g) g->UpdateButtonRestartPause();
  countingTimer = 4;
  countingToStart = true;
}

void RaceManagerOnline::AddCarInfos() {
  RefreshViews();
  for (auto& v : views)
    if (NetworkView* view = v.get())
      if (auto* car = view->GetComponent<VehicleController>()) AddCarInfo(car);
}

void RaceManagerOnline::BrakeInputOnStart() {
  if (!countingToStart) return;
  RefreshViews();
  // Remote copies take their inputs from the stream again on their next physics step.
  for (auto& v : views)
    if (NetworkView* view = v.get())
      if (auto* car = view->GetComponent<VehicleController>()) {
        car->brakeInput = 1;
        car->handbrakeInput = 1;
      }
}
