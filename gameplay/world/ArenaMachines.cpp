/*
 * Runs the arena machines as timed cycles of tweens and applies what the hazard volumes do to cars
 * and bots. In the excavator and the basin a countdown in OnUpdate starts a move, isTweening holds
 * the countdown until the move's callback clears it, and isUp picks the next move. The crane has
 * no countdown: the end of one trip starts the next. Each machine saves its pose in OnCreate,
 * which must come before any movement, because ResetMe eases back to it. The volumes find a car or
 * bot through the collider's rigidbody.
 */
#include "gameplay/world/ArenaMachines.h"

#include <cmath>

#include "gameplay/car/CarHealth.h"
#include "gameplay/world/CameraPostProcessEffect.h"
#include "platform/camera.h"
#include "platform/network.h"
#include "state/SessionData.h"

using namespace dm;

namespace {
VehicleController* CarOf(Collider* c) {
  Rigidbody* rb = c ? c->attachedRigidbody() : nullptr;
  return rb ? rb->GetComponent<VehicleController>() : nullptr;
}
VehicleAiController* BotOf(Collider* c) {
  Rigidbody* rb = c ? c->attachedRigidbody() : nullptr;
  return rb ? rb->GetComponent<VehicleAiController>() : nullptr;
}
// Brings a yaw into (-180, 180].
float Wrap(float yaw) {
  // fmod keeps the sign of its input and stays within one turn, so a single correction is enough:
  // 270 becomes -90, and -180 becomes 180.
  float y = std::fmod(yaw, 360.0f);
  if (y <= -180) y += 360;
  if (y > 180) y -= 360;
  return y;
}
bool Blocked(float yaw) {
  float y = Wrap(yaw);
  // Both ends of the sector are free. A yaw of 250 wraps to -110 and is blocked; 262 wraps to -98
  // and is not.
  return y > -155 && y < -98;
}
int RandomSign() {
  return Random::Range(0, 100) < 50 ? 1 : -1;
}
}  // namespace

CarHealth* DamageableCar(Collider* c) {
  Rigidbody* rb = c ? c->attachedRigidbody() : nullptr;
  CarHealth* h = rb ? rb->GetComponent<CarHealth>() : nullptr;
  if (!h || h->isWrecked || !h->isEnableWreck) return nullptr;
  return h;
}

// ---------------------------------------------------------------------------------------------

void DerbyObject::OnCreate() {
  // In multiplayer nothing is put to sleep: isEnabled keeps its value, true by default, and
  // OnTriggerEnter then returns at once.
  if (SessionData::Instance()->MultiplayerMode) return;
  // IDerbyObject is not a component type, so the machine is found by casting each component; the
  // first match is the one switched.
  for (Component* c : gameObject()->GetComponents<Component>())
    if (auto* d = dynamic_cast<IDerbyObject*>(c)) {
      hideable = d;
      break;
    }
  if (hideable) hideable->EnableMe(false);
  isEnabled = false;
  auto* sphere = gameObject()->AddComponent<SphereCollider>();
  sphere->SetRadius(hideDistanceMeters);
  sphere->SetTrigger(true);
  // Offline the machine is this client's alone: its networked side (the online arena object
  // and its view) goes.
  for (Component* c : gameObject()->GetComponents<Component>())
    if (dynamic_cast<NetworkCallbacks*>(c) || dynamic_cast<NetworkView*>(c)) Destroy(c);
}

void DerbyObject::OnTriggerEnter(Collider* other) {
  if (isEnabled) return;
  VehicleController* car = CarOf(other);
  VehicleSceneManager* vsm = VehicleSceneManager::Instance();
  // Bots and other players' cars cross the sphere without waking the machine.
  if (!car || !vsm || vsm->activePlayerVehicle.get() != car) return;
  if (hideable) hideable->EnableMe(true);
  isEnabled = true;
}

// ---------------------------------------------------------------------------------------------

float KruppBagger::SwingYaw(float yaw, int s) {
  float target = yaw + 25.0f * static_cast<float>(s);
  // From -90 with s = -1 the target -115 is blocked, so the tower turns to -65 instead. For a
  // start outside the sector the opposite side is free, which is why it is not tested again.
  if (Blocked(target)) target = yaw - 25.0f * static_cast<float>(s);
  return target;
}

float KruppBagger::RaiseYaw(float yaw, int s, int b, float fallback) {
  float target = yaw + static_cast<float>(s * b);
  // Raise draws the fallback from -90 to 180, a range that misses the blocked sector. From yaw 0 a
  // turn of -120 is blocked and gives way to it, while +120 stands.
  if (Blocked(target)) target = fallback;
  return target;
}

void KruppBagger::OnCreate() {
  workTimer = workTimerMax;
  waitTimer = waitTimerMax;
  if (sawScript) sawRB = sawScript->GetComponent<Rigidbody>();
  if (tower) cachedTowerRot = tower->transform().localEulerAngles();
  if (arm) cachedArmRot = arm->transform().localEulerAngles();
}

void KruppBagger::OnStart() {
  SetEmission(false);
  crumblePlaying = false;
}

void KruppBagger::SetEmission(bool on) {
  emission = on;
  if (ParticlesFX) ParticlesFX->SetActive(on);
  if (ParticlesStones) ParticlesStones->SetActive(on);
}

void KruppBagger::OnUpdate() {
  // The timers measure only the rests between moves. With the defaults a cycle is 5 s up, 3 s
  // lowering, 5 s digging and 5.5 s raising.
  if (isTweening) return;
  if (isUp) {
    waitTimer -= Time::deltaTime();
    if (waitTimer <= 0) {
      Lower();
      waitTimer = waitTimerMax;
    }
  } else {
    workTimer -= Time::deltaTime();
    if (workTimer <= 0) {
      Raise();
      workTimer = workTimerMax;
    }
  }
}

void KruppBagger::Lower() {
  isTweening = true;
  Tween::Value(this, sawSpeed, maxSawSpeed, tweenTime, [this](float v) { sawSpeed = v; });
  // The flag stays set until Raise has faded the volume out, so a fade-in is not started on top of
  // a running one.
  if (!crumblePlaying) {
    crumblePlaying = true;
    Tween::Value(this, 0, 0.5f, tweenTime, [this](float v) { crumbleVolume = v; });
  }
  auto arrived = [this] {
    isTweening = false;
    isUp = false;
    // Dust and stones start only once the arm is down, and Raise stops them before it lifts.
    SetEmission(true);
    if (!tower) return;
    Vec3 e = tower->transform().localEulerAngles();
    float yaw = SwingYaw(e.y, RandomSign());
    // workTimer is still full here: it was refilled when the last raise began and runs only while
    // the arm is down. The swing therefore lasts as long as the digging.
    Tween::Rotate(&tower->transform(), Vec3(e.x, yaw, e.z), workTimer, Space::Local)
        .SetEase(Ease::InOutSine);
  };
  // Without an arm an empty tween of the same length calls arrived, so the cycle keeps its timing
  // and isTweening is still cleared.
  if (arm)
    Tween::Rotate(&arm->transform(), Vec3(0, 0, 18), tweenTime, Space::Local)
        .OnComplete(arrived);
  else
    Tween::Value(this, 0, 1, tweenTime, [](float) {}).OnComplete(arrived);
}

void KruppBagger::Raise() {
  SetEmission(false);
  isTweening = true;
  Tween::Value(this, sawSpeed, 0, 1.5f, [this](float v) { sawSpeed = v; });
  auto arrived = [this] {
    isTweening = false;
    isUp = true;
    if (!tower) return;
    Vec3 e = tower->transform().localEulerAngles();
    float yaw = RaiseYaw(e.y, RandomSign(), Random::Range(90, 180), Random::Range(-90.0f, 180.0f));
    // The turn ends half a second before waitTimer runs out, so the next lowering reads a yaw that
    // has settled.
    Tween::Rotate(&tower->transform(), Vec3(e.x, yaw, e.z), waitTimerMax - 0.5f, Space::Local)
        .SetEase(Ease::InOutSine);
  };
  Sequence s = Tween::MakeSequence(this);
  // The wheel takes 1.5 s to stop; the further second leaves it standing still before the arm
  // lifts.
  s.AppendInterval(1.5f + 1.0f);
  if (arm)
    s.Append(Tween::Rotate(&arm->transform(), Vec3(0, 0, 0), tweenTime, Space::Local));
  else
    s.AppendInterval(tweenTime);
  s.AppendCallback(arrived);
  // The fade takes 1 s, well inside the raise, so crumblePlaying is clear again before the next
  // Lower tests it.
  Tween::Value(this, crumbleVolume, 0, 1, [this](float v) { crumbleVolume = v; })
      .OnComplete([this] { crumblePlaying = false; });
}

void KruppBagger::OnFixedStep() {
  Rigidbody* rb = sawRB.get();
  if (!rb) return;
  Quat r = rb->rotation();
  Vec3 axis = r * Vec3::Forward();
  // The axis is the wheel's own forward in world space, so the turn goes on the left of the
  // current rotation. At speed 30 and a step of 0.02 s the angle is -0.6.
  rb->MoveRotation(Quat::AngleAxis(-sawSpeed * Time::fixedDeltaTime(), axis) * r);
}

void KruppBagger::ResetMe() {
  // The running cycle goes first, so none of its tweens or callbacks moves the machine on
  // after it was put back.
  Tween::Kill(this);
  // The tower's and arm's rotations run on those objects rather than on this component, so each
  // needs its own kill.
  if (tower) Tween::Kill(tower.get());
  if (arm) Tween::Kill(arm.get());
  isTweening = false;
  Sequence s = Tween::MakeSequence(this);
  // The steps are appended, so the tower starts its 10 s turn only after the arm is back.
  if (arm) s.Append(Tween::Rotate(&arm->transform(), cachedArmRot, 1.5f, Space::Local));
  if (tower) s.Append(Tween::Rotate(&tower->transform(), cachedTowerRot, 10, Space::Local));
  SetEmission(false);
  crumblePlaying = false;
  crumbleVolume = 0;
}

// ---------------------------------------------------------------------------------------------

void CozelTweening::OnCreate() {
  if (Cozel) cachedCozelPos = Cozel->transform().localPosition();
  if (Container) cachedContainerPos = Container->transform().localPosition();
}

void CozelTweening::OnStart() {
  ChooseDirection();
}

void CozelTweening::ChooseDirection() {
  // With either part absent no sequence is made, and so no callback starts another trip.
  if (!Cozel || !Container) return;
  bool wasForward = isForward;
  isForward = !isForward;
  float x = Cozel->transform().localPosition().x;
  // The flag's old value picks the side: starting from false, the first trip goes to x - 110 and
  // the next one back to x. One full trip, with its pauses and the container's moves, takes 35 s.
  float to = wasForward ? x + xOffset : x - xOffset;
  Transform* carriage = &Cozel->transform();
  Transform* box = &Container->transform();
  Sequence s = Tween::MakeSequence(this);
  s.AppendInterval(3);
  s.Append(Tween::MoveAxis(carriage, Axis::X, to, 15, Space::Local));
  s.AppendInterval(2);
  s.AppendCallback([this, box] {
    // The container's moves read its height when they start.
    float z = box->localPosition().z;
    Sequence down = Tween::MakeSequence(this);
    down.Append(Tween::MoveAxis(box, Axis::Z, z - 0.157f, 5, Space::Local));
    down.AppendInterval(5);
    // The way up returns to the height read before the descent, so repeated trips do not let the
    // container drift.
    down.Append(Tween::MoveAxis(box, Axis::Z, z, 5, Space::Local));
    down.AppendCallback([this] { ChooseDirection(); });
  });
}

void CozelTweening::ResetMe() {
  // The running cycle goes first, so it does not carry the crane off again.
  Tween::Kill(this);
  if (Cozel) {
    Tween::Kill(Cozel.get());
    // Only X is restored here, and only Z for the container, as the cycle moves no other axis.
    Tween::MoveAxis(&Cozel->transform(), Axis::X, cachedCozelPos.x, 2, Space::Local);
  }
  if (Container) {
    Tween::Kill(Container.get());
    Tween::MoveAxis(&Container->transform(), Axis::Z, cachedContainerPos.z, 3, Space::Local);
  }
}

// ---------------------------------------------------------------------------------------------

void DynamicWater::OnCreate() {
  workTimer = workTimerMax;
  waitTimer = waitTimerMax;
  if (water) cachedWaterPos = water->transform().localPosition();
  if (walls) cachedWallsPos = walls->transform().localPosition();
}

void DynamicWater::OnUpdate() {
  if (isTweening) return;
  // isUp follows the walls, not the water: true while they stand at wallsFromY and the basin is
  // drained, false while it is flooded.
  if (isUp) {
    waitTimer -= Time::deltaTime();
    if (waitTimer <= 0) {
      Flood();
      waitTimer = waitTimerMax;
    }
  } else {
    workTimer -= Time::deltaTime();
    if (workTimer <= 0) {
      Drain();
      workTimer = workTimerMax;
    }
  }
}

void DynamicWater::Flood() {
  isTweening = true;
  // Bots get the safe route before anything moves, which gives them the whole flood, 6 s by
  // default. Their navigation mode is left alone here; DynamicWaterDangerTrigger changes it.
  if (SessionData::Instance()->singleMode == SessionData::SingleMode::Derby)
    if (VehicleSceneManager* vsm = VehicleSceneManager::Instance())
      for (VehicleController* car : vsm->allVehicles())
        if (auto* ai = car->GetComponent<VehicleAiController>()) ai->waypointsContainer = safeWPs;
  if (dangerCube) dangerCube->SetActive(true);
  // The walls sink first, then the waterfalls appear, then the water rises. An absent part is
  // replaced by a pause of equal length, so the order and timing hold.
  Sequence s = Tween::MakeSequence(this);
  if (walls)
    s.Append(Tween::MoveAxis(&walls->transform(), Axis::Y, wallsToY, tweenTime, Space::Local));
  else
    s.AppendInterval(tweenTime);
  s.AppendCallback([this] {
    if (waterfalls) waterfalls->SetActive(true);
  });
  if (water)
    s.Append(Tween::MoveAxis(&water->transform(), Axis::Y, waterToY, tweenTime, Space::Local));
  else
    s.AppendInterval(tweenTime);
  s.AppendCallback([this] {
    isTweening = false;
    isUp = false;
  });
}

void DynamicWater::Drain() {
  isTweening = true;
  if (waterfalls) waterfalls->SetActive(false);
  Sequence s = Tween::MakeSequence(this);
  if (water)
    s.Append(Tween::MoveAxis(&water->transform(), Axis::Y, waterFromY, tweenTime, Space::Local));
  else
    s.AppendInterval(tweenTime);
  // Join runs the walls alongside the step just appended, so that step must come first. Draining
  // thus takes one tweenTime, where flooding takes two.
  if (walls)
    s.Join(Tween::MoveAxis(&walls->transform(), Axis::Y, wallsFromY, tweenTime, Space::Local));
  s.AppendCallback([this] {
    isTweening = false;
    isUp = true;
    // The danger object stays on until the water is fully down.
    if (dangerCube) dangerCube->SetActive(false);
  });
}

void DynamicWater::ResetMe() {
  // The running cycle goes first, so it does not flood the basin again after it was put back.
  Tween::Kill(this);
  if (water) Tween::Kill(water.get());
  if (walls) Tween::Kill(walls.get());
  isTweening = false;
  if (water)
    Tween::MoveAxis(&water->transform(), Axis::Y, cachedWaterPos.y, tweenTime, Space::Local);
  if (walls)
    Tween::MoveAxis(&walls->transform(), Axis::Y, cachedWallsPos.y, tweenTime, Space::Local);
}

// ---------------------------------------------------------------------------------------------

void DynamicWaterDangerTrigger::OnTriggerEnter(Collider* other) {
  if (SessionData::Instance()->singleMode != SessionData::SingleMode::Derby) return;
  VehicleAiController* ai = BotOf(other);
  if (!ai) return;
  // The basin is looked up on the direct parent only, so this trigger must sit immediately below
  // it.
  Transform* parent = transform()->parent();
  DynamicWater* basin = parent ? parent->gameObject()->GetComponent<DynamicWater>() : nullptr;
  // A route the bot already has is kept; the basin's fills in only when there is none.
  if (!ai->waypointsContainer && basin) ai->waypointsContainer = basin->safeWPs;
  ai->navigationMode = VehicleAiController::NavigationMode::FollowWaypoints;
}

void ChaseTrigger::OnTriggerEnter(Collider* other) {
  VehicleAiController* ai = BotOf(other);
  // A bot without a route keeps its present mode.
  if (!ai || !ai->waypointsContainer) return;
  ai->navigationMode = VehicleAiController::NavigationMode::ChaseTarget;
}

void ContainerDamageTrigger::OnUpdate() {
  timer -= Time::deltaTime();
}

void ContainerDamageTrigger::OnTriggerStay(Collider* other) {
  // The cooldown is shared, so a hit on one car also spares the others for half a second: at most
  // about 20 damage a second in total.
  if (timer > 0) return;
  CarHealth* h = DamageableCar(other);
  // A wrecked or protected car leaves before the timer is set and does not use up the cooldown.
  if (!h) return;
  h->DamageCar(damage, nullptr);
  timer = damageTimer;
}

void WaterIsLava::OnCreate() {
  collider = GetComponent<BoxCollider>();
}

void WaterIsLava::OnStart() {
  if (Camera* cam = Camera::main()) cameraEffect = cam->GetComponent<CameraPostProcessEffect>();
}

void WaterIsLava::OnUpdate() {
  Camera* cam = Camera::main();
  // Without a main camera the last underwater state stands.
  if (!cam) return;
  isUnderwater = collider && collider->bounds().Contains(cam->transform()->position());
  // Calling this every frame is cheap, as SetUnderWater ignores a value that has not changed.
  if (CameraPostProcessEffect* fx = cameraEffect.get()) fx->SetUnderWater(isUnderwater);
}

// Scaling by the step turns the rate into a share per call: 5 at a step of 0.02 s is 0.1.
void WaterIsLava::OnTriggerStay(Collider* other) {
  // Called once per physics step for each collider inside.
  if (CarHealth* h = DamageableCar(other)) h->DamageCar(damage * Time::fixedDeltaTime(), nullptr);
}

void ParentTrigger::OnTriggerEnter(Collider* other) {
  VehicleController* car = CarOf(other);
  if (car) car->transform()->SetParent(transform(), true);
}

void ParentTrigger::OnTriggerExit(Collider* other) {
  VehicleController* car = CarOf(other);
  // A car that has since been attached to another parent is left there; only this volume's own
  // child is released.
  if (car && car->transform()->parent() == transform()) car->transform()->SetParent(nullptr, true);
}
