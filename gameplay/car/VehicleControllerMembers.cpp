/*
 * Adds the game's own rules to a car controller through its hooks, and keeps most of the working
 * state on the controller itself. Position samples taken after the ground check form a track,
 * which the manual reset walks back along and then empties. Both resets stop the body and raise
 * its drag, and the physics step brings the drag down again. The airborne flag set by the airtime
 * check steers that step and the spin fix that follows a reset.
 */
#include "gameplay/car/VehicleControllerMembers.h"

#include <cmath>

#include "gameplay/modes/CarInfo.h"
#include "gameplay/modes/CarSpawner.h"
#include "state/GameConstants.h"
#include "state/SessionData.h"

using namespace dm;

VehicleControllerMembers* VehicleControllerMembers::Of(VehicleController* car) {
  if (!car) return nullptr;
  if (auto* m = car->GetComponent<VehicleControllerMembers>()) return m;
  return car->gameObject()->AddComponent<VehicleControllerMembers>();
}

void VehicleControllerMembers::OnCreate() {
  car_ = GetComponent<VehicleController>();
  VehicleController* c = car_.get();
  if (!c) return;
  if (Rigidbody* rb = c->rigid()) normalAngularDrag = rb->angularDrag();
  // The hooks hold a checked reference, so one that fires after this component is gone does
  // nothing.
  Ref<VehicleControllerMembers> self(this);
  c->hooks.checkAirtime = [self] {
    if (self) self->CheckAirtime();
  };
  c->hooks.afterGroundCheck = [self] {
    if (self) self->TryAddPos();
  };
  c->hooks.afterFixedStep = [self] {
    if (self) self->DynamicDragStep();
  };
  c->hooks.checkReset = [self] {
    if (self) self->CheckReset();
  };
  c->hooks.beforeContact = [self](const Collision&) {
    if (self) self->OnBodyContact();
  };
  c->hooks.repair = [self] {
    if (self) self->Repair();
  };
}

// Only the mode field that matches MultiplayerMode is read, so a value left in the other one has
// no effect. Without a session the answer is false.
bool VehicleControllerMembers::IsDerby() const {
  if (!SessionData::Exists()) return false;
  SessionData* s = SessionData::Instance();
  return s->MultiplayerMode ? s->multiMode == SessionData::MultiMode::Derby
                            : s->singleMode == SessionData::SingleMode::Derby;
}

// Needs a live car and body; both resets check for them before calling.
void VehicleControllerMembers::RaiseDragForReset() {
  VehicleController* c = car_.get();
  Rigidbody* rb = c->rigid();
  rb->SetVelocity(Vec3::Zero());
  rb->SetAngularVelocity(Vec3::Zero());
  rb->SetDrag(100);
  rb->SetAngularDrag(100);
  // The drag step brings body drag back; angular drag waits for the wheels to touch ground.
  restoreAngularDrag_ = true;
  PublicFixRigidAngular();
}

void VehicleControllerMembers::CheckReset() {
  VehicleController* c = car_.get();
  if (!c) return;
  Rigidbody* rb = c->rigid();
  // At speed 5 or more the check stops here without clearing resetTime, so a flipped car that
  // slides for a moment keeps the time it has gathered.
  if (!rb || c->disableReset || c->speed >= 5 || rb->isKinematic()) return;
  // Adding 360 before the remainder folds negative angles: -30 becomes 330, and 30 becomes 390 and
  // then 30. A roll above 60 and below 300 counts as flipped.
  float roll = std::fmod(transform()->eulerAngles().z + 360.0f, 360.0f);
  if (roll >= 300 || roll <= 60) {
    c->resetTime = 0;
    return;
  }
  c->resetTime += Time::deltaTime();
  if (c->resetTime <= 3) return;
  RaiseDragForReset();
  // Only the heading is kept; roll and pitch go to zero, and the lift of 3 gives the car room to
  // land on its wheels.
  float yaw = transform()->eulerAngles().y;
  rb->SetRotation(Quat::Euler(0, yaw, 0));
  rb->SetPosition(rb->position() + Vec3::Up() * 3);
  c->resetTime = 0;
}

// A refused reset changes nothing, neither the track nor the cooldown, so the caller may simply
// try again later.
void VehicleControllerMembers::CheckReset(CarInfo* record) {
  VehicleController* c = car_.get();
  if (!c) return;
  Rigidbody* rb = c->rigid();
  if (!rb || rb->isKinematic() || c->manualResetOnCooldown) return;
  GameObject* respawn = record ? record->respawnTransform.get() : nullptr;
  if (record && respawn) {
    RaiseDragForReset();
    Transform& rt = respawn->transform();
    rb->SetPosition(rt.position() + Vec3::Up() * 3);
    Vec3 look = rt.forward();
    // A zero forward vector has no direction to look in, so the world's forward stands in for it.
    float yaw =
        Quat::LookRotation(Vec3::Dot(look, look) > 0 ? look : Vec3::Forward()).EulerAngles().y;
    rb->SetRotation(Quat::Euler(0, yaw, 0));
    Vec3 fwd = rb->rotation() * Vec3::Forward();
    if (fwd.Length() < 0.00001f)
      fwd = Vec3::Zero();
    else
      fwd = fwd.Normalized();
    // The push along the nose grows with mass: a body of 1500 gets 1500 * 0.005 = 7.5.
    rb->AddForce(fwd * (rb->mass() * 0.005f), ForceMode::VelocityChange);
    StartManualResetCooldown();
    return;
  }
  // This empties the track, so it comes after the checks that can refuse the reset.
  Vec3 p = TryGetPos();
  GameObject* sp = CarSpawner::currentPlayerSpawnPoint.get();
  std::vector<Vec3> candidates;
  // TryAddPos records nothing in derby, so there the spawn point is tried first and p is just the
  // car's own position raised by 3.
  candidates.push_back(IsDerby() && sp ? sp->transform().position() : p);
  for (Vec3 d : {Vec3(0, 1, 0), Vec3(0, 0, -1), Vec3(-1, 0, 0), Vec3(0, 0, 1), Vec3(1, 0, 0)})
    candidates.push_back(p + d);
  // Used when no candidate has ground within 5 below it.
  Vec3 chosen = sp ? sp->transform().position() : rb->position();
  auto& world = PhysicsWorld::Get();
  // The first candidate above ground wins, so the order is the preference. A sample at height 10
  // gives p at 13, and the ray reaches down to 8.
  for (Vec3 cand : candidates)
    if (world.Raycast(cand, Vec3::Down(), nullptr, 5, Physics::kDefaultRaycastLayers,
                      QueryTriggerInteraction::Ignore, rb)) {
      chosen = cand;
      break;
    }
  // Cleared so that a value from before the move does not make DynamicDragStep restore the angular
  // drag at once.
  c->isGrounded = false;
  RaiseDragForReset();
  float yaw = transform()->eulerAngles().y;
  rb->SetRotation(Quat::Euler(0, yaw, 0));
  rb->SetPosition(chosen);
  StartManualResetCooldown();
}

void VehicleControllerMembers::StartManualResetCooldown() {
  StartRoutine(ManualResetCooldown());
}

Routine VehicleControllerMembers::ManualResetCooldown() {
  VehicleController* c = car_.get();
  if (!c) co_return;
  c->manualResetOnCooldown = true;
  co_await WaitForSeconds(c->manualResetCooldown);
  // The car may have gone during the wait, so it is looked up again.
  if (VehicleController* still = car_.get()) still->manualResetOnCooldown = false;
}

void VehicleControllerMembers::PublicFixRigidAngular() {
  StartRoutine(FixRigidAngular());
}

// Waits a frame, then watches ten physics steps and stops any spin while the car is flagged
// airborne, so that it comes down level. The car is fetched again after each wait because it can
// vanish in between.
Routine VehicleControllerMembers::FixRigidAngular() {
  co_await NextFrame();
  VehicleController* c = car_.get();
  if (!c || !c->rigid()) co_return;
  c->rigid()->SetAngularVelocity(Vec3::Zero());
  for (int i = 0; i < 10; ++i) {
    co_await NextFixedStep();
    c = car_.get();
    if (!c || !c->rigid()) co_return;
    if (c->airtimeNow) c->rigid()->SetAngularVelocity(Vec3::Zero());
  }
}

void VehicleControllerMembers::TryAddPos() {
  VehicleController* c = car_.get();
  if (!c) return;
  VehicleSceneManager* vsm = VehicleSceneManager::Instance();
  if (!vsm || vsm->activePlayerVehicle.get() != c || IsDerby()) return;
  auto& poses = c->cashedPoses;
  Vec3 pos = transform()->position();
  // The first sample goes in twice, so TryGetPos has the two entries it needs from the start.
  if (poses.size() <= 1) {
    poses.push_back(pos);
    poses.push_back(pos);
  }
  // Dropping the oldest 250 of 300 leaves 50 samples more than 3 apart, over 147 units of track,
  // well beyond the 50 that TryGetPos looks back.
  if (poses.size() >= 300) poses.erase(poses.begin(), poses.begin() + 250);
  if (Vec3::Dot(pos - poses.back(), pos - poses.back()) > 9) poses.push_back(pos);
}

// Walks back from the newest sample until 50 units are covered, then takes the sample one further
// back. With 20 samples 5 apart the sum reaches 50 at i = 10 and poses[8] is chosen, 55 units
// back. A shorter track gives its oldest sample, and fewer than two samples give the present
// position.
Vec3 VehicleControllerMembers::TryGetPos() {
  VehicleController* c = car_.get();
  auto& poses = c->cashedPoses;
  Vec3 result = transform()->position();
  if (poses.size() >= 2) {
    result = poses[0];
    float sum = 0;
    for (size_t i = poses.size() - 1; i >= 1; --i) {
      sum += Vec3::Distance(poses[i], poses[i - 1]);
      if (sum >= 50) {
        result = i >= 2 ? poses[i - 2] : poses[0];
        break;
      }
    }
  }
  poses.clear();
  return result + Vec3::Up() * 3;
}

// One grounded wheel refills the delay. The flag rises only after all wheels have been off the
// ground for the whole delay, so small hops don't count as flight.
void VehicleControllerMembers::CheckAirtime() {
  VehicleController* c = car_.get();
  if (!c) return;
  bool anyGrounded = false;
  for (const Ref<WheelCollider>& ref : c->allWheelColliders)
    if (WheelCollider* w = ref.get(); w && w->isActiveAndEnabled() && w->isGrounded())
      anyGrounded = true;
  if (anyGrounded) c->airTimeDelay = GameConstants::AirTimeDelay;
  c->airtimeNow = false;
  c->airTimeDelay -= Time::fixedDeltaTime();
  if (c->airTimeDelay <= 0) c->airtimeNow = !anyGrounded;
}

// A car on its roof has no grounded wheel, so the contact itself has to restart the delay.
void VehicleControllerMembers::OnBodyContact() {
  VehicleController* c = car_.get();
  if (!c) return;
  c->airtimeNow = false;
  c->airTimeDelay = GameConstants::AirTimeDelay;
}

void VehicleControllerMembers::AddNoS(float amount) {
  VehicleController* c = car_.get();
  if (!c) return;
  c->NoS = std::min(c->NoS + amount, c->NoSFull);
}

void VehicleControllerMembers::Repair() {
  Log::Info("Repair");
  VehicleController* c = car_.get();
  if (c && c->damage) c->damage->repairNow = true;
}

void VehicleControllerMembers::DynamicDragStep() {
  VehicleController* c = car_.get();
  if (!c) return;
  Rigidbody* rb = c->rigid();
  if (!rb) return;
  float fdt = Time::fixedDeltaTime();
  if (c->isDynamicDrag) {
    float drag = rb->drag();
    if (c->airtimeNow) {
      c->downForce += 250 * fdt;
      drag += 0.05f * fdt;
    } else {
      c->downForce -= 1000 * fdt;
      drag -= 0.5f * fdt;
    }
    c->downForce = std::clamp(c->downForce, c->minDownForce, c->maxDownForce);
    // After a reset the clamp cuts the drag of 100 to 1.0 in one step. On the ground it then falls
    // by 0.5 a second and reaches 0.05 after about 1.9 s.
    rb->SetDrag(std::clamp(drag, 0.05f, 1.0f));
  }
  if (restoreAngularDrag_ && c->isGrounded) {
    rb->SetAngularDrag(normalAngularDrag);
    restoreAngularDrag_ = false;
  }
  if (rb->isKinematic()) return;
  // Downforce grows with forward speed up to 300 and is zero in reverse. It acts along the car's
  // own down, through the centre of mass, so it adds no turning force.
  float forward = Vec3::Dot(rb->velocity(), transform()->forward());
  Vec3 down = transform()->TransformDirection(Vec3::Down());
  rb->AddForceAtPosition(down * (c->downForce * std::clamp(forward, 0.0f, 300.0f)),
                         rb->worldCenterOfMass());
}

namespace VehicleSceneManagerMembers {
// A null car empties the player slot and leaves the camera's target as it was.
void RegisterPlayerSimple(VehicleController* car) {
  VehicleSceneManager& vsm = VehicleSceneManager::Get();
  vsm.activePlayerVehicle = car;
  if (VehicleCamera* cam = vsm.activePlayerCamera.get(); cam && car) cam->SetTarget(car);
}
}  // namespace VehicleSceneManagerMembers
