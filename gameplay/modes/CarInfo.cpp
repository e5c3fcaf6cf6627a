/*
 * Keeps one car's race record and rescues offline bots that stop making progress. Each update
 * advances the clock and the leader mark, then runs two timers for a bot: one for getting no
 * nearer to the next gate, one for hardly moving. Either leads to HardResetPosition, which may
 * first bring the record up behind the player's and then asks the car for a manual reset.
 */
#include "gameplay/modes/CarInfo.h"

#include "gameplay/car/CarHealth.h"
#include "gameplay/car/CarHealthBar.h"
#include "gameplay/car/VehicleControllerMembers.h"
#include "gameplay/modes/CheckPointsContainer.h"
#include "gameplay/modes/MatchNotices.h"
#include "gameplay/modes/RaceManager.h"
#include "gameplay/modes/VehicleAiMembers.h"
#include "platform/localization.h"
#include "platform/vehicle.h"
#include "state/SessionData.h"

using namespace dm;

namespace {
// Squared lengths avoid a root, so limits compared with them are squared too.
float Sq(Vec3 v) {
  return Vec3::Dot(v, v);
}
bool Online() {
  return SessionData::Exists() && SessionData::Instance()->MultiplayerMode;
}
}  // namespace

void CarInfo::OnStart() {
  VehicleSceneManager* vsm = VehicleSceneManager::Instance();
  isMainPlayer = vsm && vsm->activePlayerVehicle.get() == GetComponent<VehicleController>();
  carHealth = GetComponent<CarHealth>();
  oldPos = transform()->position();
}

float CarInfo::distanceToNextPoint() const {
  GameObject* next = nextPoint.get();
  return next ? Sq(transform()->position() - next->transform().position()) : 0.0f;
}

void CarInfo::OnUpdate() {
  float dt = Time::deltaTime();
  if (isRaceStarted && !isFinished_) timerSinceStartRace += dt;
  RaceManager* rm = RaceManager::instance();
  if (CarHealth* h = carHealth.get())
    if (CarHealthBar* bar = h->CarHealthSlider.get(); bar && rm)
      bar->SetLeaderMark(rm->GetCurrentPosition(this) == 1);
  if (isMainPlayer || Online() || !isRaceStarted || isFinished_) return;
  // isMainPlayer is read once at start; this also exempts a car that the race manager treats as
  // the player's.
  if (rm && rm->GetPlayerInfo() == this) return;
  float d = distanceToNextPoint();
  // Only a new closest distance counts as progress. A bot that drives off and comes back gains
  // nothing until it beats its best.
  if (d < minDistance) {
    minDistance = d;
    resetTimer = 0;
  } else {
    resetTimer += dt;
    if (resetTimer >= 10) HardResetPosition();
  }
  CheckStuck();
}

void CarInfo::CheckStuck() {
  Vec3 pos = transform()->position();
  // 25 is 5 units squared. oldPos moves only when the car has gone that far from it, so rocking on
  // the spot does not clear the timer.
  if (Sq(pos - oldPos) > 25) {
    stuckTimer = 0;
    oldPos = pos;
    return;
  }
  stuckTimer += Time::deltaTime();
  if (stuckTimer >= 10) {
    HardResetPosition();
    stuckTimer = 0;
  }
}

void CarInfo::HardResetPosition() {
  RaceManager* rm = RaceManager::instance();
  CarInfo* player = rm ? rm->GetPlayerInfo() : nullptr;
  // A bot behind the player is moved to one gate behind: with the player at 7 and the bot at 3 it
  // gets 6, which is lap 1 on a track of 5 gates. The gate references shift back by one to match.
  if (player && player != this && checkPointsPassed < player->checkPointsPassed) {
    checkPointsPassed = player->checkPointsPassed - 1;
    currentPoint = player->prevPoint;
    nextPoint = player->currentPoint;
    respawnTransform = currentPoint ? currentPoint : nextPoint;
    int gates = rm->checkPointContainer ? rm->checkPointContainer->GateCount() : 0;
    lapsPassed = gates > 0 ? checkPointsPassed / gates : 0;
    if (auto* ai = GetComponent<VehicleAiController>())
      if (GameObject* r = respawnTransform.get())
        VehicleAiMembers::Of(ai)->FindClosestWP(r->transform().position());
  }
  // The record must be final by now, since the reset reads respawnTransform from it. The reset can
  // be refused during a cooldown; the timers restart all the same, so the next try waits its full
  // time.
  if (auto* car = GetComponent<VehicleController>())
    VehicleControllerMembers::Of(car)->CheckReset(this);
  resetTimer = 0;
  minDistance = 1e8f;
}

void CarInfo::ResetMinDistance() {
  resetTimer = 0;
  minDistance = 1e8f;
}

void CarInfo::ResetStuckTimer() {
  stuckTimer = 0;
}

void CarInfo::SetFinished(bool finished) {
  // The finish runs once, on the change to finished: a bot driving on, or a developer finish on
  // a finished record, never books it again.
  if (!finished) {
    isFinished_ = false;
    return;
  }
  if (isFinished_) return;
  isFinished_ = true;
  CheckFinishRace();
}

void CarInfo::CheckFinishRace() {
  RaceManager* rm = RaceManager::instance();
  // The player's finish is handed over whole; the place count and the notice below are for the
  // other cars.
  if (rm && rm->GetPlayerInfo() == this) {
    rm->PlayerCarFinishedRace(this);
    return;
  }
  if (SessionData::Exists()) SessionData::Instance()->place += 1;
  // Guards both the notice and the hiding, so each happens once per record.
  if (wasNotif) return;
  wasNotif = true;
  std::string nick = carHealth ? carHealth->tmpNickName : std::string();
  if (MatchNotices* n = MatchNotices::Current.get())
    n->ShowCommon(nick + " " + dm::Texts::Get("finished"));
  if (Online()) StartRoutine(HideCar());
}

Routine CarInfo::HideCar() {
  // Leaves the finish notice some time before an online car disappears.
  co_await WaitForRealSeconds(3.5f);
  gameObject()->SetActive(false);
}
