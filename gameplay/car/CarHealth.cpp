/*
 * Tracks one car's health from the hit to the wreck. OnStart subscribes to the car's damage
 * component, whose hits go to DamageCar; it lowers carHp_, raises OnDamageTaken and at zero calls
 * WreckCar if isEnableWreck allows. WreckCar books the kill, ends the match for the player or
 * takes a bot out of it, detonates and tells the room, while RPCWreck is the shorter path for a
 * wreck reported over the network. The flags wrecking_ and isWrecked keep a wreck to one run, and
 * lastVehicleTouch carries the attacker from the hit to the kill.
 */
#include "gameplay/car/CarHealth.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "gameplay/car/CarDeadVFX.h"
#include "gameplay/car/CarHealthBar.h"
#include "gameplay/car/CarManeken.h"
#include "gameplay/car/CarNetwork.h"
#include "gameplay/car/DetachablePart.h"
#include "gameplay/car/PaintScratches.h"
#include "gameplay/car/PlayerHealthBar.h"
#include "gameplay/car/VehicleDamageMembers.h"
#include "gameplay/modes/CarInfo.h"
#include "gameplay/modes/DerbyInfo.h"
#include "gameplay/modes/DerbyManager.h"
#include "gameplay/modes/GameModManager.h"
#include "gameplay/modes/MatchHud.h"
#include "gameplay/modes/MatchNotices.h"
#include "gameplay/modes/MatchPhotoMode.h"
#include "platform/audio.h"
#include "state/GameConstants.h"
#include "state/GameData.h"
#include "state/RoomState.h"
#include "state/SessionData.h"

using namespace dm;

dm::Event<float, VehicleController*, VehicleController*> CarHealth::OnDamageTaken;
dm::Event<> CarHealth::OnWrecked;

namespace {
void ForgetListeners() {
  CarHealth::OnDamageTaken.Clear();
  CarHealth::OnWrecked.Clear();
}
// A new engine starts with nobody listening to the last run's cars.
[[maybe_unused]] const bool kResetRegistered = (dm::RegisterEngineReset(&ForgetListeners), true);

VehicleController* PlayerVehicle() {
  VehicleSceneManager* vsm = VehicleSceneManager::Instance();
  return vsm ? vsm->activePlayerVehicle.get() : nullptr;
}
// Null when there is no session, which the callers treat as not being in multiplayer.
SessionData* Session() {
  return SessionData::Exists() ? SessionData::Instance() : nullptr;
}
bool OnlineDerby() {
  SessionData* s = Session();
  return s && s->MultiplayerMode && s->multiMode == SessionData::MultiMode::Derby;
}
void Notice(const std::string& who, const std::string& by) {
  if (MatchNotices* n = MatchNotices::Current.get()) n->ShowDestroyed(who, by);
}
}  // namespace

// A car without externalController counts as a player's, whichever client owns it; one with it
// counts only while it is the active player vehicle.
bool CarHealth::IsPlayerCar(const VehicleController* car) {
  return car && (!car->externalController || PlayerVehicle() == car);
}

bool CarHealth::Online() const {
  SessionData* s = Session();
  return s && s->MultiplayerMode;
}

bool CarHealth::IsOwnNetworked() const {
  CarNetwork* net = carNetworkView.get();
  return Online() && net && net->IsMine();
}

// Online, isPlayer_ can be true on another player's copy too, since IsPlayerCar accepts a car
// without externalController, so network ownership must agree.
bool CarHealth::IsOwnPlayer() const {
  return isPlayer_ && (!Online() || IsOwnNetworked());
}

// ---------------------------------------------------------------------------------------------

void CarHealth::OnStart() {
  if (!GameModManager::Instance) {
    // The showroom and other scenes without a match keep the car's looks, not its health.
    Destroy(this);
    return;
  }
  isImmuneDamage = false;
  isWrecked = false;
  time = 0;
  timer = 0.5f;
  carDeadVFX = GetComponentInChildren<CarDeadVFX>(true);
  carHp_ = originalCarHP;

  carControllerV3 = GetComponent<VehicleController>();
  VehicleController* car = carControllerV3.get();
  if (car) damage_ = car->damage.get() ? car->damage.get() : GetComponent<VehicleDamage>();
  if (VehicleDamageMembers* members = VehicleDamageMembers::Of(damage_.get())) {
    // The listener holds a Ref and tests it before use, because the event belongs to another
    // component and could fire after this one is gone.
    Ref<CarHealth> self(this);
    damageToken_ = members->OnDamageTaken.Add(this, [self](float imp, VehicleController* by) {
      if (self) self->DamageCar(imp, by);
    });
  }

  const bool online = Online();
  if (car && !IsPlayerCar(car)) {
    isPlayer_ = false;
    if (!online && isEnableWreck) {
      CreatePlate();
      if (GameModManager* gm = GameModManager::Instance.get()) tmpNickName = gm->GetName();
      if (CarHealthBar* bar = CarHealthSlider.get()) {
        bar->SetNickname(tmpNickName);
        bar->SetAvatar(
            Random::Range(0, static_cast<int>(GameData::ProfileData().avasInfos.size())));
        bar->SetLevel(GameData::Level() + Random::Range(0, 10));
      }
    }
  } else {
    isPlayer_ = true;
    tmpNickName = GameData::PlayerName();
  }

  if (online) {
    carNetworkView = GetComponent<CarNetwork>();
    CreatePlate();
    CarNetwork* net = carNetworkView.get();
    CarHealthBar* bar = CarHealthSlider.get();
    if (bar && net) bar->SetNickname(net->OwnerNickName());
    if (net && net->IsMine()) {
      if (GameObject* plate = BotCanvas.get()) plate->SetActive(false);
      if (bar) {
        bar->HideSlider();
        bar->SetLevel(GameData::Level());
        bar->SetAvatar(GameData::AvatarID());
      }
    } else {
      if (bar && net) {
        bar->SetLevel(net->OwnerInt("LEVEL", 0));
        bar->SetAvatar(net->OwnerInt("AVATAR", -1));
      }
      // Another player's copy is wrecked only by its owner's "RPCWreck".
      isEnableWreck = false;
    }
    // Comes after the plate and carNetworkView are set, as UpdateLeadermark does nothing without
    // them.
    if (OnlineDerby()) UpdateLeadermark();
  }
  UpdateUI();
}

void CarHealth::CreatePlate() {
  // A second call keeps the plate already there. Without the template both references stay empty,
  // so their users test them.
  if (BotCanvas || !Engine::Get().HasTemplate("BotCanvas")) return;
  TemplateRef t = Engine::Get().LoadTemplate("BotCanvas");
  GameObject* plate = t ? Instantiate(*t, transform()) : nullptr;
  if (!plate) return;
  BotCanvas = plate;
  CarHealthSlider = plate->GetComponentInChildren<CarHealthBar>(true);
}

void CarHealth::OnUpdate() {
  // Immunity after a hit lasts timer seconds, half a second as set in OnStart, and counts unscaled
  // time so that a paused or slowed match does not stretch it. The touch memory below counts
  // scaled time and stops with the match.
  if (isImmuneDamage) {
    time += Time::unscaledDeltaTime();
    if (timer <= time) isImmuneDamage = false;
  }
  touchTime -= Time::deltaTime();
  // An attacker is forgotten once DerbyTouchTime passes without a new hit, so a later wreck is
  // credited to nobody. The countdown then starts over, and DamageCar renews it on each hit by a
  // known enemy.
  if (touchTime <= 0) {
    lastPlayerTouch.clear();
    lastVehicleTouch.reset();
    touchTime = GameConstants::DerbyTouchTime;
  }
}

void CarHealth::OnCollisionEnter(const Collision& c) {
  CarHealth* other = c.gameObject ? c.gameObject->GetComponent<CarHealth>() : nullptr;
  if (!other || other == this) return;
  if (isPlayer_ && !other->isWrecked && DerbyManager::Instance) {
    if (!Online() || IsOwnNetworked())
      DerbyManager::Instance->lastCollisionTime = GameConstants::DerbyDeathTime;
    touchTime = GameConstants::DerbyTouchTime;
  }
  // Online the kill is credited by user id, so it is noted at the bump itself. WreckCar replaces
  // it with the owner of lastVehicleTouch when that vehicle is known and networked.
  if (IsOwnNetworked())
    if (CarNetwork* net = c.gameObject->GetComponent<CarNetwork>())
      lastPlayerTouch = net->OwnerUserId();
}

void CarHealth::OnDestroy() {
  if (VehicleDamage* d = damage_.get())
    if (auto* members = d->GetComponent<VehicleDamageMembers>())
      members->OnDamageTaken.Remove(damageToken_);
}

// ---------------------------------------------------------------------------------------------

void CarHealth::SetCarHp(float v) {
  // Written as a negation so that NaN, which fails every comparison with a number, becomes zero
  // along with negatives. Reaching zero this way does not wreck the car by itself.
  if (!(v >= 0)) {
    carHp_ = 0;
    return;
  }
  carHp_ = v;
  UpdateCarHealthSlider();
}

void CarHealth::DamageCar(float damage, VehicleController* enemy) {
  if (enemy) {
    // Remembered even while immune or wrecked: the kill goes to whoever touched it last.
    lastVehicleTouch = enemy;
    touchTime = GameConstants::DerbyTouchTime;
  }
  if (isImmuneDamage || isWrecked || wrecking_) return;
  float k = 1.5f;
  if (!Online() && enemy && enemy == PlayerVehicle()) k = 5;
  // One hit takes at most a third of full health, so a full car lasts through at least two. With
  // originalCarHP 300 and damage 30, the player's offline hit is 150 cut to 100, while another's
  // is 45. originalCarHP must not be negative, since std::clamp needs its lower bound not above
  // the upper.
  float loss = std::clamp(damage * k, 0.0f, originalCarHP / 3);
  // Catches NaN, which std::clamp lets through. Even a zero loss starts the immunity and raises
  // OnDamageTaken.
  if (!(loss > 0)) loss = 0;
  time = 0;
  isImmuneDamage = true;
  carHp_ = std::max(carHp_ - loss, 0.0f);
  OnDamageTaken.Invoke(loss, carControllerV3.get(), enemy);
  float p = originalCarHP > 0 ? carHp_ / originalCarHP * 100 : 0;
  if (CarDeadVFX* vfx = carDeadVFX.get()) {
    if (p <= 40) vfx->Smoke(true);
    if (p <= 20) vfx->Fire(true);
  }
  // The exact comparison holds because std::max above returns exactly 0 once the loss reaches what
  // was left.
  if (carHp_ == 0 && isEnableWreck) WreckCar();
  UpdateUI();
}

void CarHealth::EjectDriver() {
  if (CarManeken* driver = GetComponentInChildren<CarManeken>(true)) driver->EjectDriver();
}

void CarHealth::WreckCar() {
  if (isWrecked || wrecking_) return;
  // isWrecked turns true only after the kill is booked and the match told. Until then this flag
  // turns away a call that comes back here from a listener or the derby, which would otherwise
  // score the same wreck twice.
  wrecking_ = true;
  VehicleController* car = carControllerV3.get();
  VehicleController* player = PlayerVehicle();
  const bool online = Online();
  SessionData* session = Session();
  // The car's own sounds, taken before the detonation adds the explosion's.
  std::vector<Ref<AudioSource>> sounds;
  for (AudioSource* s : GetComponentsInChildren<AudioSource>(true)) sounds.push_back(s);

  // 4 and 6 first. Offline derby: the wrecked car's record, and the kill for its last attacker's;
  // then the player's kill is told. Both come before the match can end on this wreck (the last
  // bot's wreck wins the derby, the player's loses it), so the end pays and stores the last kill
  // and whatever the kill's listeners booked for it.
  VehicleController* killer = lastVehicleTouch.get();
  if (!online)
    if (DerbyInfo* record = GetComponent<DerbyInfo>()) {
      record->isWrecked = true;
      record->tmpNickName = tmpNickName;
      DerbyInfo* killerRecord = killer ? killer->GetComponent<DerbyInfo>() : nullptr;
      if (killerRecord) {
        if (CarHealth* kh = killer->GetComponent<CarHealth>())
          killerRecord->tmpNickName = kh->tmpNickName;
        killerRecord->AddScore();
        // A kill by the player gets no notice here; it is told through OnWrecked below.
        if (killerRecord->tmpNickName != GameData::PlayerName())
          Notice(record->tmpNickName, killerRecord->tmpNickName);
      } else {
        Notice(record->tmpNickName, "");
      }
    }
  if (killer && player && killer == player && car != player) OnWrecked.Invoke();

  // 1-2. The end of the match for the player; the others leave the fight.
  if (IsOwnPlayer()) {
    if (MatchPhotoMode* photo = MatchPhotoMode::Current.get()) photo->HidePanelAfterDeath();
    EjectDriver();
    bool deathmatch = session && session->derbyMode == SessionData::DerbyMode::Deathmatch;
    bool started = session && session->isGameStarted;
    // DerbyManager ends the match offline and in a started online match that is not a deathmatch.
    // In the other cases, or without a DerbyManager, the HUD shows the game over directly.
    if (!DerbyManager::Instance || (online && deathmatch) || (online && !deathmatch && !started)) {
      if (MatchHud* gui = MatchHud::Current.get()) gui->ShowGameOver(false, 1, 1);
    } else {
      DerbyManager::Instance->GameOver(false);
    }
  } else {
    gameObject()->SetLayerRecursively(0);
    gameObject()->tag = "Untagged";
    if (car) car->SetEnabled(false);
    EjectDriver();
    if (DerbyManager* derby = DerbyManager::Instance.get()) derby->KillThis(this);
    if (PaintScratches* paint = GetComponentInChildren<PaintScratches>(true))
      paint->gameObject()->SetActive(false);
    // The indicator may not have been looked up yet, as UpdateCarHealthSlider returns before its
    // lookup when the car has no plate bar.
    if (!hudElement) hudElement = GetComponentInChildren<ui::Indicator>(true);
    if (ui::Indicator* mark = hudElement.get()) mark->gameObject()->SetActive(false);
    StartRoutine(ShowBotDeath());
  }

  // 3, 5. The race's record and its notice.
  CarInfo* race = GetComponent<CarInfo>();
  if (race) race->SetEnabled(false);
  if (race) {
    CarNetwork* net = carNetworkView.get();
    Notice(online && net ? net->OwnerNickName() : tmpNickName, "");
  }

  // 7-9.
  if (GameObject* plate = BotCanvas.get()) Destroy(plate);
  isWrecked = true;
  Detonation();
  if (car) {
    car->KillEngine();
    car->canControl = false;
  }

  // 10. Online the wreck is this client's own car: the kill goes to the room, the wreck to the
  // others.
  if (online) {
    if (OnlineDerby() && session && session->isGameStarted) {
      // The last vehicle known to have done damage outranks the last one merely bumped into.
      if (killer)
        if (CarNetwork* net = killer->GetComponent<CarNetwork>())
          lastPlayerTouch = net->OwnerUserId();
      if (DerbyRoom* room = DerbyRoom::Current.get())
        room->AddPointToPlayer(lastPlayerTouch, RoomState::Current().localPlayer);
    }
    if (CarNetwork* net = carNetworkView.get()) net->SendWreck(gameObject()->name, "");
  }

  // 11. A bot's sounds stop; the explosion it just set off is heard all the same.
  if (!isPlayer_)
    for (auto& s : sounds)
      if (AudioSource* src = s.get()) src->mute = true;
}

void CarHealth::Detonation() {
  VehicleDamage* d = damage_.get();
  if (VehicleDamageMembers* members = VehicleDamageMembers::Of(d)) {
    // A copy, so the loop holds even if detaching changes the car's own list. An empty list falls
    // back to the controller's wheel colliders.
    std::vector<Ref<WheelCollider>> wheels = d->wheels;
    if (wheels.empty())
      if (VehicleController* car = carControllerV3.get()) wheels = car->allWheelColliders;
    for (auto& w : wheels)
      if (WheelCollider* wheel = w.get()) members->DetachWheel(wheel);
  }
  for (DetachablePart* part : GetComponentsInChildren<DetachablePart>(true)) {
    part->OnCollision(30);
    // Multiplied in place, so a second detonation would raise it again, from 2 to 20 to 200; the
    // wreck flags tested by WreckCar and RPCWreck keep it to one.
    part->addTorqueAfterLoose = part->addTorqueAfterLoose * 10;
  }
  if (Rigidbody* rb = GetComponent<Rigidbody>()) {
    VehicleController* car = carControllerV3.get();
    // The force grows with mass, so light and heavy cars get a like push. An externally controlled
    // car over 1000 gets factor 1 instead of power: if power were 8, a mass of 1500 would give
    // 1500 and a mass of 900 would give 7200.
    float factor = car && car->externalController && rb->mass() > 1000 ? 1.0f : power;
    rb->AddExplosionForce(rb->mass() * factor, transform()->position(), radius, 3);
  }
  if (CarDeadVFX* vfx = carDeadVFX.get()) vfx->Explosion(true);
}

void CarHealth::RepairCar() {
  // A wrecked car is done for: a heal pickup or the repair button must not bring it back to
  // life (the player gets a new car through the respawn).
  if (isWrecked || wrecking_) return;
  if (VehicleController* car = carControllerV3.get()) car->Repair();
  isWrecked = false;
  if (CarDeadVFX* vfx = carDeadVFX.get()) vfx->Reset();
  carHp_ = originalCarHP;
  UpdateUI();
  // Only the owner's repair is sent on. A copy repaired through RPCRepair also passes here but
  // fails this test, so the message does not echo.
  if (IsOwnNetworked())
    if (CarNetwork* net = carNetworkView.get()) net->SendRepair(gameObject()->name);
}

void CarHealth::RPCWreck(const std::string& carName, const std::string& /*who*/) {
  // The object's name picks the car, so a copy must bear the same name as the owner's car or the
  // wreck passes it by.
  if (gameObject()->name != carName || isWrecked || wrecking_) return;
  wrecking_ = true;
  // Set together with wrecking_, unlike in WreckCar, since no kill is booked here. It also comes
  // before CheckWin, so the car already stands as wrecked when the derby looks for a winner.
  isWrecked = true;
  if (GameObject* plate = BotCanvas.get()) plate->SetActive(false);
  Detonation();
  EjectDriver();
  if (VehicleController* car = carControllerV3.get()) {
    car->KillEngine();
    car->canControl = false;
  }
  if (DerbyManager* derby = DerbyManager::Instance.get()) derby->CheckWin();
}

void CarHealth::RPCRepair(const std::string& carName) {
  if (gameObject()->name != carName || IsOwnNetworked()) return;
  RepairCar();
}

void CarHealth::UpdateLeadermark() {
  if (!OnlineDerby() || isWrecked) return;
  DerbyRoom* room = DerbyRoom::Current.get();
  CarHealthBar* bar = CarHealthSlider.get();
  CarNetwork* net = carNetworkView.get();
  if (!room || !bar || !net) return;
  std::string leader = room->CurrentLeader();
  // With no leader yet, the mark stays as it was.
  if (leader.empty()) return;
  bar->SetLeaderMark(net->OwnerUserId() == leader);
}

void CarHealth::UpdateUI() {
  if (IsOwnPlayer())
    if (PlayerHealthBar* hud = PlayerHealthBar::Current.get())
      hud->ShowCarHealth(carHp_, originalCarHP);
  UpdateCarHealthSlider();
}

void CarHealth::UpdateCarHealthSlider() {
  CarHealthBar* bar = CarHealthSlider.get();
  if (!bar) return;
  // A fraction, 150 of 300 giving 0.5, and zero when full health is not above zero, which avoids
  // the division. The colour takes it clamped to 0 to 1, as SetCarHp sets no upper limit.
  float value = originalCarHP > 0 ? carHp_ / originalCarHP : 0;
  bar->UpdateSliderValue(value);
  if (!hudElement) hudElement = GetComponentInChildren<ui::Indicator>(true);
  if (ui::Indicator* mark = hudElement.get())
    mark->color = bar->HealthColor(std::clamp(value, 0.0f, 1.0f));
}

// On the scale of DamageCar's thresholds, where 40 brings smoke and 20 fire, not the 0 to 1
// fraction the plate bar takes.
float CarHealth::GetHPPercent() const {
  return originalCarHP > 0 ? carHp_ / originalCarHP * 100 : 0;
}

void CarHealth::HealCar(float /*amount*/) {
  Log::Info("TODO");
}

Routine CarHealth::ShowBotDeath() {
  co_return;
}
