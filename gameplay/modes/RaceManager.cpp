/*
 * Runs the race from loading the map's settings to paying the player at the finish. OnCreate
 * spawns the offline cars and sets checkPointContainer last; until then OnUpdate does nothing.
 * Each frame then waits for the full grid, runs the countdown and refreshes the HUD, while gate
 * passages and the player's finish come in through CarInfoEnteredCheckpoint and
 * PlayerCarFinishedRace. Both sides share the CarInfo records: PrepareRace fills _carInfos and
 * _playerCarInfo, and places, laps and warnings are read from them. The countdown runs once
 * StartCountDown has set countingToStart.
 */
#include "gameplay/modes/RaceManager.h"

#include <algorithm>
#include <cmath>

#include "gameplay/car/CarHealth.h"
#include "gameplay/modes/CarInfo.h"
#include "gameplay/modes/CarSpawner.h"
#include "gameplay/modes/CheckPointsContainer.h"
#include "gameplay/modes/GameModManager.h"
#include "gameplay/modes/MatchHud.h"
#include "gameplay/modes/MatchNotices.h"
#include "gameplay/modes/RaceSettings.h"
#include "platform/localization.h"
#include "platform/network.h"
#include "platform/ui.h"
#include "state/AnalyticsManager.h"
#include "state/CurrencyManager.h"
#include "state/GameConstants.h"
#include "state/GameData.h"
#include "state/RoomState.h"
#include "state/SessionData.h"

using namespace dm;

// Static, so a listener is not tied to one race object and stays subscribed after it is gone. That
// is why an engine reset has to clear the lists.
dm::Event<> RaceManager::OnLapLeader;
dm::Event<> RaceManager::OnFirst;
dm::Event<> RaceManager::OnRaceComplete;
dm::Ref<RaceManager> RaceManager::instance_;
const bool RaceManager::engineResetRegistered_ =
    (dm::RegisterEngineReset([] { instance_.reset(); }), true);

namespace {
void ForgetListeners() {
  RaceManager::OnLapLeader.Clear();
  RaceManager::OnFirst.Clear();
  RaceManager::OnRaceComplete.Clear();
}
// A new engine starts with nobody listening to the last run's race.
[[maybe_unused]] const bool kResetRegistered = (dm::RegisterEngineReset(&ForgetListeners), true);

bool Online() {
  return SessionData::Instance()->MultiplayerMode;
}
// Cuts towards zero, so 2.98 gives 2. The countdown compares whole parts to see when its number
// changes.
int Whole(float t) {
  return static_cast<int>(t);
}
// A missing rear wheel is skipped. The grid sets mass 1 and the start a fifteenth of the body's
// mass, so a body of 1500 gets rear wheels of 100.
void SetRearWheelMass(VehicleController* car, float mass) {
  for (WheelCollider* w : {car->RearLeftWheelCollider.get(), car->RearRightWheelCollider.get()})
    if (w) w->mass = mass;
}
}  // namespace

RaceManager* RaceManager::instance() {
  return instance_.get();
}

// With limits {120, 100, 80} a time of 150 earns one star, 100 earns two and 80 earns three. The
// limit at index 0 is not compared: a time above 0 and below 9000 has one star already.
int RaceManager::StarsForTime(float time, const std::vector<float>& timeReqs) {
  // One rule for the finish and for the stars of a saved best time: a time on a limit earns
  // that limit's star.
  if (time <= 0 || time >= 9000) return 0;
  int stars = 1;
  if (timeReqs.size() > 1 && time <= timeReqs[1]) stars = 2;
  // Overrides the two-star result, so the limits must fall from index 1 to index 2. A shorter list
  // just caps the stars.
  if (timeReqs.size() > 2 && time <= timeReqs[2]) stars = 3;
  return stars;
}

// Each index is checked against its own list before it is used, so an unknown mode, stage or race
// gives 0 stars instead of reading past the end.
int RaceManager::SavedStars(int mode, int stage, int race) {
  auto& modes = GameData::ModesData().modes;
  if (mode < 0 || mode >= static_cast<int>(modes.size())) return 0;
  auto& stages = modes[mode].stages;
  if (stage < 0 || stage >= static_cast<int>(stages.size())) return 0;
  auto& races = stages[stage].modesDatas;
  if (race < 0 || race >= static_cast<int>(races.size())) return 0;
  float t = GameData::SavedValues().GetRace(mode, stage, race).time;
  return StarsForTime(t, races[race].GetTimes());
}

// Gives 0 without a track, so callers that divide by the count or compare with it must test it
// first.
int RaceManager::GateCount() const {
  return checkPointContainer ? checkPointContainer->GateCount() : 0;
}

int RaceManager::ExpectedBots() const {
  // Offline the grid waits for the bots that were really spawned: one that failed never comes.
  if (!Online()) return spawnedBots_;
  // At most MaxRaceBots + 1 bots take part, so the grid waits for no more than that.
  int bots = currentSettings ? currentSettings->botsCount() : 0;
  return std::clamp(bots, 0, GameConstants::MaxRaceBots + 1);
}

// ---------------------------------------------------------------------------------------------

void RaceManager::OnCreate() {
  // Set before the early returns below, so instance() finds this manager even when its settings
  // could not be loaded.
  instance_ = this;
  SessionData* session = SessionData::Instance();
  ModeData* mode = session->currentModeData;
  TemplateRef settings = mode && !mode->settingsPrefab.empty()
                             ? Engine::Get().LoadTemplate(mode->settingsPrefab)
                             : nullptr;
  if (!settings) {
    // Content the race cannot run without: told even with the game's log off.
    Log::Alert("RaceManager: no race settings for this map" +
               (mode ? " ('" + mode->settingsPrefab + "' of " + mode->name + ")" : std::string()));
    return;
  }
  // Created under this object so that the child searches further down, for brake zones and for the
  // start and finish sign, also reach what the template brought along.
  GameObject* so = Instantiate(*settings, transform());
  so->SetActive(true);
  currentSettings = so->GetComponentInChildren<RaceSettings>(true);
  RaceSettings* rs = currentSettings.get();
  if (!rs || !rs->checkPointContainer) {
    Log::Alert("RaceManager: the race settings '" + mode->settingsPrefab + "' hold no track");
    return;
  }
  sprintMode = rs->sprintMode();
  brakeZones.clear();
  // Kept for the bots: VehicleAiMembers::CheckTargets hands this list to each driver.
  for (BrakeZone* z : GetComponentsInChildren<BrakeZone>(true)) brakeZones.push_back(z);
  if (Online()) {
    lapsToFinish = RoomState::Current().GetInt("Laps", 1);
    // A sprint completes its one lap at the last gate; a room asking it for more laps keeps one.
    if (sprintMode) lapsToFinish = 1;
  } else {
    lapsToFinish = rs->lapsToFinish();
  }
  // A count of 0 or less becomes 1, so the total in the gate notice, laps times gates, cannot drop
  // to zero on a track that has gates.
  lapsToFinish = std::max(lapsToFinish, 1);

  auto& gs = GameData::GameSettings();
  if (!gs.hudIndicatorPrefab.empty())
    if (TemplateRef t = Engine::Get().LoadTemplate(gs.hudIndicatorPrefab)) {
      navigationGO = Instantiate(*t);
      // Hidden until UpdateNextGateMarker has a gate to hang it on.
      navigationGO->SetActive(false);
    }
  startFin = GetComponentInChildren<StartFinObject>(true);

  CheckPointsContainer* cpc = rs->checkPointContainer.get();
  auto slot = [cpc](int i) { return cpc->StartPoint(i); };
  if (!Online()) {
    int botsCount = rs->botsCount();
    int tried = 0;
    spawnedBots_ = 0;
    // i goes up before the slot is taken, so bots stand from start point 1 and point 0 stays free
    // for the player: three bots use 1, 2 and 3. A failed spawn still uses up its slot. The bound
    // lets at most MaxRaceBots + 1 bots in, the same limit as in ExpectedBots.
    for (int i = 0; i < botsCount && i <= GameConstants::MaxRaceBots;) {
      ++i;
      ++tried;
      VehicleAiController* bot = CarSpawner::SpawnBot(slot(i));
      if (!bot) continue;
      ++spawnedBots_;
      bot->navigationMode = VehicleAiController::NavigationMode::FollowWaypoints;
      bot->waypointsContainer = rs->waypointsContainer;
      bot->useRaycasts = gs.raceUseRaycast;
      bot->obstacleLayers = static_cast<int>(gs.raceObstacleMask);
      bot->raycastLength = gs.raceRayDistance;
      bot->raycastAngle = gs.raceRayAngle;
    }
    bool player = CarSpawner::SpawnPlayerOffline(slot(0)) != nullptr;
    // The grid waits for the cars that are there; a car that is not is told, once for the race.
    if (spawnedBots_ < tried || !player) {
      std::string what;
      if (spawnedBots_ < tried)
        what = std::to_string(tried - spawnedBots_) + " of " + std::to_string(tried) +
               " bots could not be spawned; the race runs with " + std::to_string(spawnedBots_);
      if (!player)
        what += std::string(what.empty() ? "" : "; ") +
                "the player's car could not be spawned, so the race cannot start";
      Log::Alert("RaceManager: " + what);
    }
  }
  // This switches OnUpdate on. The early returns above leave it null, and a race without settings
  // or track stays idle.
  checkPointContainer = rs->checkPointContainer;
}

void RaceManager::OnStart() {
  // There may be no HUD, so each use of gui tests it first.
  gui = MatchHud::Current;
  // The race's room object belongs to online play, which registers it as a template; it is
  // the room's, so every client hears the start through it.
  if (Online() && RoomState::Current().isMasterClient)
    Network::InstantiateRoomObject("RaceHelper", Vec3::Zero(), Quat::Identity());
}

void RaceManager::OnEnable() {
  // The listener captures this object, so the token is kept for OnDisable to remove it with.
  destroyedToken_ =
      VehicleSceneManager::OnVehicleDestroyed().Add(this, [this](VehicleController* car) {
        if (!car) return;
        CarInfo* record = car->GetComponent<CarInfo>();
        if (!record) return;
        // A destroyed car leaves the place count: if one of two cars ahead of the player is
        // destroyed, the player moves from third to second.
        std::erase_if(_carInfos, [record](const Ref<CarInfo>& r) { return r.get() == record; });
        Log::Info("car destroyed player");
      });
  aiDestroyedToken_ =
      VehicleSceneManager::OnAIVehicleDestroyed().Add(this, [](VehicleAiController*) {});
}

void RaceManager::OnDisable() {
  VehicleSceneManager::OnVehicleDestroyed().Remove(destroyedToken_);
  VehicleSceneManager::OnAIVehicleDestroyed().Remove(aiDestroyedToken_);
}

void RaceManager::OnDestroy() {}

void RaceManager::OnUpdate() {
  if (!checkPointContainer) return;
  // The order matters. CountdownTimer comes before BrakeInputOnStart, so the brakes are not
  // pressed again in the frame play starts. UpdateHud comes after it, because its launch phase
  // replaces the brake input with full throttle.
  WaitPreparing();
  CountdownTimer();
  BrakeInputOnStart();
  UpdateHud();
  CheckReady();
  CheckWrongDirection();
  UpdateNextGateMarker();
}

// ---------------------------------------------------------------------------------------------
// The eight steps

void RaceManager::WaitPreparing() {
  VehicleSceneManager* vsm = VehicleSceneManager::Instance();
  if (isStarted || !vsm) return;
  // The count must match exactly: with three bots the grid waits for four cars, and a fifth would
  // hold it up as well.
  if (static_cast<int>(vsm->allVehicles().size()) != ExpectedBots() + 1) return;
  // Latched so that the grid is set up only once, even if the number of cars matches again later.
  isStarted = true;
  PrepareRace();
}

void RaceManager::CheckReady() {}

void RaceManager::StartRaceOnline() {}

void RaceManager::UpdatePosInfo() {
  if (MatchHud* g = gui.get()) g->SetRacePosition(newPos, ExpectedBots() + 1);
}

void RaceManager::PrepareRace() {
  VehicleSceneManager& vsm = VehicleSceneManager::Get();
  // The scene manager lists the player's car first, so the player takes slot 0.
  std::vector<VehicleController*> cars = vsm.allVehicles();
  for (size_t i = 0; i < cars.size(); ++i) {
    VehicleController* car = cars[i];
    AddCarInfo(car);
    // A car without a start point of its own stays where it is, but still gets its record and
    // loses control like the others.
    if (Transform* s = checkPointContainer->StartPoint(static_cast<int>(i))) {
      if (Rigidbody* rb = car->rigid()) {
        rb->SetPosition(s->position());
        rb->SetRotation(Quat::LookRotation(s->forward()));
        // Without this a car would carry the motion it had from spawning onto the grid.
        rb->SetVelocity(Vec3::Zero());
        rb->SetAngularVelocity(Vec3::Zero());
      }
    }
    // Control comes back in StartPlay, or for the player already when the countdown reaches 2.
    car->canControl = false;
    SetRearWheelMass(car, 1);
  }
  // Must follow the loop, since AddCarInfo is what puts the CarInfo on the player's car.
  if (VehicleController* player = vsm.activePlayerVehicle.get())
    _playerCarInfo = player->GetComponent<CarInfo>();
}

void RaceManager::StartCountDown() {
  if (MatchHud* g = gui.get()) g->ShowRaceHud();
  SessionData* s = SessionData::Instance();
  s->isGameOn = true;
  // Raised together with a non-zero timer. BrakeInputOnStart reads a started game with the timer
  // at 0 as the start of play, and would otherwise let go of the brakes too early.
  s->isGameStarted = true;
  // Play starts at 0.8, so the countdown lasts about 3.2 seconds, passing through 3, 2, 1 and
  // briefly 0 as whole numbers.
  countingTimer = 4;
  countingToStart = true;
}

void RaceManager::AddCarInfos() {}

void RaceManager::BrakeInputOnStart() {
  SessionData* s = SessionData::Instance();
  // Brakes hold before the countdown, when the game is not started, and during it, when the timer
  // is not 0. The exact comparison works because CountdownTimer assigns 0 at the end instead of
  // counting down to it.
  if (s->isGameStarted && countingTimer == 0) return;
  VehicleSceneManager* vsm = VehicleSceneManager::Instance();
  if (!vsm) return;
  for (VehicleController* car : vsm->allVehicles()) {
    car->brakeInput = 1;
    car->handbrakeInput = 1;
    car->direction = 1;
  }
}

// ---------------------------------------------------------------------------------------------

void RaceManager::CountdownTimer() {
  if (!countingToStart) return;
  // The limit is tested again after the subtraction, so play starts in the same frame that crosses
  // it: 0.81 less 0.02 is 0.79. A long frame that overshoots does no harm, as the timer is then
  // set to 0.
  if (countingTimer > 0.8f) countingTimer -= Time::deltaTime();
  if (countingTimer > 0.8f) return;
  countingTimer = 0;
  // Equal to the timer's 0, so UpdateHud sees no change of number after the start.
  oldCounting = 0;
  // Cleared before StartPlay, which therefore runs once per countdown.
  countingToStart = false;
  AddCarInfos();
  StartPlay();
}

void RaceManager::StartPlay() {
  if (CheckPointsContainer* cpc = checkPointContainer.get()) cpc->gameObject()->SetActive(true);
  for (auto& r : _carInfos) {
    CarInfo* record = r.get();
    if (!record) continue;
    record->isRaceStarted = true;
    if (auto* car = record->GetComponent<VehicleController>()) {
      car->canControl = true;
      if (Rigidbody* rb = car->rigid()) {
        // Undoes the freeze from the launch phase in UpdateHud; without it the cars would stay on
        // the grid under full throttle.
        rb->SetKinematic(false);
        SetRearWheelMass(car, rb->mass() / 15);
      }
    }
  }
  if (MatchHud* g = gui.get()) {
    g->HideCountdown();
    g->StartRace();
  }
}

void RaceManager::UpdateHud() {
  MatchHud* g = gui.get();
  CarInfo* player = _playerCarInfo.get();
  if (g && g->RacePositionShown() && player) {
    newPos = GetCurrentPosition(player);
    // Text is rewritten only on a change. oldPos begins at -1, which no place equals, so the first
    // one is always written.
    if (newPos != oldPos) {
      UpdatePosInfo();
      oldPos = newPos;
    }
  }
  if (g && g->CountdownShown()) {
    // Going from 3.02 to 2.98 changes the number from 3 to 2, while 2.98 to 2.96 writes nothing.
    // oldCounting begins at 11, so the first number differs.
    if (Whole(countingTimer) != Whole(oldCounting)) {
      int shown = Whole(countingTimer);
      g->SetCountDownText(shown);
      oldCounting = countingTimer;
      // From 2 on the player has control, but the body is kinematic: the engine can be revved
      // while the car stays in place.
      if (shown == 2)
        if (VehicleController* pc = VehicleSceneManager::Get().activePlayerVehicle.get()) {
          if (pc->rigid()) pc->rigid()->SetKinematic(true);
          pc->canControl = true;
        }
    }
    if (!Online()) {
      // Offline, below 3 every car gets full throttle on a frozen body, and above that the brakes
      // are held. oldCounting was brought up to date just above, so its whole part is this frame's
      // number.
      bool launch = Whole(oldCounting) < 3;
      for (VehicleController* car : VehicleSceneManager::Get().allVehicles()) {
        if (launch) {
          if (car->rigid()) car->rigid()->SetKinematic(true);
          car->throttleInput = 1;
          car->brakeInput = 0;
          car->handbrakeInput = 0;
        } else {
          car->brakeInput = 1;
          car->handbrakeInput = 1;
        }
      }
    }
  }
  if (g && g->RaceLapsShown() && player) {
    // The lap being driven, not the laps done: with none passed the HUD shows lap 1.
    newLaps = player->lapsPassed + 1;
    if (newLaps != oldLaps) {
      g->SetRaceLaps(newLaps, lapsToFinish);
      oldLaps = newLaps;
    }
  }
  int gates = GateCount();
  // The sign changes halfway round, before the player sees it again. With 8 gates and one lap
  // passed that is at 8 + 4 = 12 gates; 7 gates halve to 3. In a race of three laps the first two
  // show a lap and the last shows the finish.
  if (player && startFin && gates > 0 &&
      player->checkPointsPassed == gates * player->lapsPassed + gates / 2) {
    if (player->lapsPassed + 1 < lapsToFinish)
      startFin->ShowLap(player->lapsPassed + 1, lapsToFinish);
    else
      startFin->ShowFinish();
  }
  if (g && player) g->SetRaceTime(player->timerSinceStartRace, SessionData::Instance()->timeReqs);
}

void RaceManager::CheckWrongDirection() {
  CarInfo* player = _playerCarInfo.get();
  if (!player || player->isFinished()) return;
  float a = player->distanceToNextPoint();
  curDistance = a;
  // The closest the player has been to the next gate. The warning measures how far the car has
  // moved back from there, so a far gate alone does not trigger it.
  minDistance = std::min(minDistance, a);
  // oldDistance holds the largest distance seen while going the wrong way. A fall from 1500 to 400
  // is a jump, not driving, so the measurement starts afresh and the warning goes away in this
  // frame.
  if (oldDistance - a > 1000) ResetMinDistance();
  MatchHud* g = gui.get();
  if (a - minDistance <= GameConstants::WrongDirDistance) {
    wrongDirection_time = 0;
    if (g) g->HideWrongDirection();
  } else {
    wrongDirection_time += Time::deltaTime();
    oldDistance = std::max(oldDistance, curDistance);
    // Counts down what is left of wrongDirection_timer: after 2 of 5 seconds it shows 3, and it
    // stops at 0.
    if (g) g->ShowWrongDirection(std::max(0.0f, wrongDirection_timer - wrongDirection_time));
  }
}

void RaceManager::UpdateNextGateMarker() {
  CarInfo* player = _playerCarInfo.get();
  GameObject* marker = navigationGO.get();
  if (!player || !marker) return;
  GameObject* next = player->nextPoint.get();
  // Nothing to do while the gate is the same. With no next gate the marker stays at the last one.
  if (!next || next == oldParent.get()) return;
  marker->SetActive(true);
  marker->transform().SetParent(&next->transform(), false);
  marker->transform().SetLocalPosition({0, 1, 0});
  oldParent = next;
  ui::Indicator* mark = marker->GetComponentInChildren<ui::Indicator>(true);
  CheckPointsContainer* cpc = checkPointContainer.get();
  if (!mark || !mark->showOnScreen || !cpc || cpc->checkpoints.empty()) return;
  const Color green{0, 1, 0, 1};
  // The finish is the last gate of a sprint but the first gate of a lap race. Laps reuse one
  // marker, so the normal colour has to be put back after the green one.
  if (sprintMode) {
    if (cpc->checkpoints.back().get() == next) mark->color = green;
  } else {
    mark->color =
        cpc->checkpoints.front().get() == next ? green : GameData::GameSettings().hudIndicatorColor;
  }
}

// ---------------------------------------------------------------------------------------------

void RaceManager::SpawnPlayerOnline() {
  CheckPointsContainer* cpc = checkPointContainer.get();
  if (!cpc) return;
  VehicleController* car =
      CarSpawner::SpawnPlayerOnline(cpc->StartPoint(CarSpawner::GetMyOnlineIndex()));
  if (car && cpc->GetFirstNextPoint()) {
    Vec3 to = cpc->GetFirstNextPoint()->position() - car->transform()->position();
    // The height is dropped so that the car turns towards the first gate without pitching up or
    // down. If nothing is left of the vector it has no direction, and the rotation is skipped.
    to.y = 0;
    if (Vec3::Dot(to, to) > 0 && car->rigid()) car->rigid()->SetRotation(Quat::LookRotation(to));
  }
  lastFrame = Time::frameCount();
}

// Needed whenever the next gate changes. If the closest distance to the old gate was 5 and the new
// gate is 300 away, the old minimum would make that look like 295 in the wrong direction.
void RaceManager::ResetMinDistance() {
  minDistance = 9999999;
  oldDistance = 0;
}

CarInfo* RaceManager::GetPlayerInfo() const {
  return _playerCarInfo.get();
}

// A value other than 0 replaces the stars an offline finish would work out from the time; an
// online finish overwrites it with the place.
void RaceManager::CheatWin(int s) {
  stars = s;
}

// Needs checkPointContainer. A car that already has a record is left alone, so a second call
// neither resets its progress nor lists it twice.
void RaceManager::AddCarInfo(VehicleController* car) {
  if (!car || car->GetComponent<CarInfo>()) return;
  CheckPointsContainer* cpc = checkPointContainer.get();
  auto* record = car->gameObject()->AddComponent<CarInfo>();
  Transform* first = cpc->GetFirstNextPoint();
  if (first) {
    record->nextPoint = first->gameObject();
    if (auto* gate = first->gameObject()->GetComponent<CheckPointTrigger>())
      gate->ShowCheckPoint(false);
  }
  if (Transform* rp = cpc->GetFirstRespawnPoint()) record->respawnTransform = rp->gameObject();
  record->prevPoint = record->nextPoint;
  _carInfos.push_back(record);
}

// Finished cars count as ahead, then cars with more gates, then on equal gates those as near or
// nearer to their next gate. With 5 gates and 40 to go, a finished rival, one with 6 gates and one
// with 5 gates and 30 to go make the place fourth. A null record gives 0.
int RaceManager::GetCurrentPosition(const CarInfo* record) const {
  if (!record) return 0;
  int ahead = 0;
  float mine = record->distanceToNextPoint();
  for (auto& r : _carInfos) {
    const CarInfo* other = r.get();
    if (!other || other == record) continue;
    if (other->isFinished())
      ++ahead;
    else if (other->checkPointsPassed != record->checkPointsPassed) {
      if (other->checkPointsPassed > record->checkPointsPassed) ++ahead;
    } else if (mine >= other->distanceToNextPoint())
      ++ahead;
  }
  return 1 + ahead;
}

void RaceManager::CarInfoEnteredCheckpoint(CarInfo* record, Transform* nextPoint) {
  if (!record) return;
  CheckPointsContainer* cpc = checkPointContainer.get();
  const int gates = GateCount();
  // Read before nextPoint is replaced below: this gate becomes the current point and the place to
  // respawn.
  GameObject* passed = record->nextPoint.get();
  bool isPlayer = record == _playerCarInfo.get();
  if (isPlayer) {
    if (passed)
      if (auto* gate = passed->GetComponent<CheckPointTrigger>()) gate->HideCheckPoint();
    // A sprint is done at its last gate, so it counts one gate less than a lap race.
    int total = sprintMode ? gates - 1 : lapsToFinish * gates;
    if (MatchNotices* n = MatchNotices::Current.get())
      n->ShowCommon(dm::Texts::Get("checkpoint") + " " +
                    std::to_string(record->checkPointsPassed + 1) + "/" + std::to_string(total));
  }
  record->prevPoint = record->currentPoint;
  record->currentPoint = passed;
  record->respawnTransform = passed;
  record->nextPoint = nextPoint ? nextPoint->gameObject() : nullptr;
  record->ResetMinDistance();
  record->checkPointsPassed += 1;
  // This is the manager's own minimum for the wrong-way warning, separate from the one in the
  // record just reset.
  if (isPlayer) ResetMinDistance();

  int G = nextPoint && nextPoint->parent() ? nextPoint->parent()->childCount() : gates;
  int P = record->checkPointsPassed;
  // With 8 gates the first lap ends at 8 and the second at 16. The factor lapsPassed + 1 moves the
  // target on after each lap, so 8 no longer counts once one lap is passed. A sprint ends at 7.
  bool lap = G > 0 && (sprintMode ? P == G - 1 : P % (G * (record->lapsPassed + 1)) == 0);
  if (lap) {
    record->lapsPassed += 1;
    // Heard before the finish pays: a lap-leader bonus booked on the last lap is in the payment
    // the results show. (The place does not depend on the record's own finish.)
    if (isPlayer && GetCurrentPosition(record) == 1) OnLapLeader.Invoke();
    if (record->lapsPassed >= lapsToFinish) record->SetFinished(true);
  }
  if (isPlayer && !record->isFinished() && nextPoint && cpc && !cpc->checkpoints.empty()) {
    GameObject* next = nextPoint->gameObject();
    bool finishGate =
        sprintMode ? cpc->checkpoints.back() == next : cpc->checkpoints.front() == next;
    if (auto* gate = nextPoint->gameObject()->GetComponent<CheckPointTrigger>())
      gate->ShowCheckPoint(finishGate);
  }
}

void RaceManager::PlayerCarFinishedRace(CarInfo* record) {
  if (!record) return;
  CarHealth* health = record->GetComponent<CarHealth>();
  // A wrecked car gets no finish: no events, stars or payment.
  if (health && health->isWrecked) return;
  if (auto* car = record->GetComponent<VehicleController>()) {
    car->KillEngine();
    car->canControl = false;
  }
  if (health) health->isEnableWreck = false;

  // Both events come before the rewards are summed, so what a listener adds to the session here is
  // still paid below.
  if (GetCurrentPosition(record) == 1) OnFirst.Invoke();
  OnRaceComplete.Invoke();

  SessionData* s = SessionData::Instance();
  const float time = record->timerSinceStartRace;
  int oldStars = 0;
  // The two lists are checked separately because their lengths may differ; an index beyond a list
  // adds nothing from it.
  auto pay = [s](int k) {
    if (k >= 0 && k < static_cast<int>(s->rewards.size())) s->currentCoinReward += s->rewards[k];
    if (k >= 0 && k < static_cast<int>(s->expRewards.size()))
      s->currentExpReward += s->expRewards[k];
  };
  if (Online()) {
    // Online, stars carries the place counted from 0, so the winner is paid the first entry of
    // each reward list.
    stars = s->place;
    pay(stars);
  } else {
    // Must be read before the new best time is stored below, or the stars just earned would count
    // as old and show as such.
    oldStars = SavedStars(0, s->currentStage, s->currentRace);
    // A finish is worth at least one star, even with a time that StarsForTime values at 0.
    if (stars == 0) stars = std::max(1, StarsForTime(time, s->timeReqs));
    // Pays only stars not earned before: going from one to three pays entries 1 and 2, and
    // repeating an old result pays none.
    for (int k = oldStars; k < stars; ++k) pay(k);
  }
  s->timeSinceStart = time;
  s->timeTarget = s->timeReqs.size() > 2 ? s->timeReqs[2] : 0;

  GameData::AddExp(s->currentExpReward);
  // The experience of the bonus targets reached in the race is paid with it; their coins are in
  // currentCoinReward already.
  GameData::AddExp(s->currentTargetsRewards);
  CurrencyManager::Instance()->AddCoins(s->currentCoinReward);

  MatchHud* g = gui.get();
  if (!Online()) {
    // A reference, so the assignment below changes the saved values themselves.
    auto& saved = GameData::SavedValues().GetRace(0, s->currentStage, s->currentRace);
    if (saved.time > time) {
      saved.time = time;
      if (g) g->ShowNewRecord();
    }
  }
  if (g) {
    g->HideRaceHud();
    g->ShowGameOver(true, stars, oldStars);
  }
  // Counted from 1 for the report: stage 0 and race 2 give 1_3, and place 0 gives place1.
  std::string result =
      Online() ? "place" + std::to_string(s->place + 1)
               : std::to_string(s->currentStage + 1) + "_" + std::to_string(s->currentRace + 1);
  AnalyticsManager::GameModeFinished(GameModManager::ModeName(), result);
}
