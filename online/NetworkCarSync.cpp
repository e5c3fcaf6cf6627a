/*
 * Carries a car's state from its owner to the copies on other clients in two separate rhythms.
 * Packets arrive through OnSerializeState, where Read checks them and stores the pose, inputs and
 * health in fields; each physics step then lets Follow apply those fields to the car. OnStart has
 * to find the controller and fill the fields first, since both paths do nothing without a
 * controller. Part strengths, wrecks and repairs travel apart from the stream, as calls registered
 * by name in OnCreate.
 */
#include "online/NetworkCarSync.h"

#include <algorithm>
#include <cmath>

#include "gameplay/car/CarHealth.h"
#include "gameplay/car/DetachablePart.h"

using namespace dm;

namespace {
// A quaternion fit to turn a car: finite and not (nearly) zero, brought to unit length.
bool Usable(Quat& q) {
  if (!q.IsFinite()) return false;
  float len = std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
  if (!(len > 1e-4f)) return false;
  // Scaled in place, so the caller keeps the unit rotation: (2, 0, 0, 0) becomes (1, 0, 0, 0).
  q = Quat(q.w / len, q.x / len, q.y / len, q.z / len);
  return true;
}
}  // namespace

void NetworkCarSync::OnCreate() {
  // Strengths travel as a bare array matched by index, so the parts must be found in the same
  // order on every client.
  for (DetachablePart* p : GetComponentsInChildren<DetachablePart>(true)) parts.emplace_back(p);
  strengths.assign(parts.size(), 0.0f);
  // These names must match the strings given to RPC in SendWreck, SendRepair and
  // OnPlayerEnteredRoom.
  RegisterRpc("RPCWreck", &NetworkCarSync::RPCWreck);
  RegisterRpc("RPCRepair", &NetworkCarSync::RPCRepair);
  RegisterRpc("UpdateDetachables", &NetworkCarSync::UpdateDetachables);
}

bool NetworkCarSync::Networked() const {
  NetworkView* v = view();
  return v && v->viewId != 0;
}

void NetworkCarSync::OnStart() {
  carController = GetComponent<VehicleController>();
  rigid = GetComponent<Rigidbody>();
  carHealth = GetComponent<CarHealth>();
  NetworkView* v = view();
  if (!v || v->viewId == 0) return;
  v->AddObserved(this);
  v->synchronization = ViewSync::Unreliable;
  // Starts the targets at the car's present state, so a copy that steps before its first packet
  // stays where it stands.
  GetValues();
  // Every copy of the car starts from the same instance name, so name + view id is the same on
  // every client: the wreck and repair calls name the car by it.
  gameObject()->name += std::to_string(v->viewId);
}

void NetworkCarSync::GetValues() {
  correctPlayerPos = transform()->position();
  correctPlayerRot = transform()->rotation();
  if (VehicleController* c = carController.get()) {
    gasInput = c->throttleInput;
    brakeInput = c->brakeInput;
    steerInput = c->steerInput;
    handbrakeInput = c->handbrakeInput;
    boostInput = c->boostInput;
    clutchInput = c->clutchInput;
    gear = c->currentGear;
    direction = c->direction;
    changingGear = c->changingGear;
    semiAutomaticGear = c->semiAutomaticGear;
    fuelInput = c->fuelInput;
    engineRunning = c->engineRunning;
    lowBeamHeadLightsOn = c->lowBeamHeadLightsOn;
    highBeamHeadLightsOn = c->highBeamHeadLightsOn;
    indicatorsOn = c->indicatorsOn;
  }
  if (CarHealth* h = carHealth.get()) {
    carHp = h->CarHp();
    origHp = h->originalCarHP;
  }
}

void NetworkCarSync::OnFixedStep() {
  if (!Network::IsConnectedAndReady() || !Networked()) return;
  VehicleController* c = carController.get();
  if (!c) return;
  NetworkView* v = view();
  isMine = v->IsMine();
  // With fixed ownership the control flags are set again on every step, so a copy stays externally
  // driven even after a mode manager has enabled control. With other kinds of ownership the flags
  // are left alone.
  if (v->ownership == ViewOwnership::Fixed) {
    c->externalController = !isMine;
    if (isMine) return;
    c->canControl = false;
  } else if (isMine) {
    return;
  }
  Follow(Time::fixedDeltaTime());
}

void NetworkCarSync::Follow(float dt) {
  VehicleController* c = carController.get();
  if (!c) return;
  currentTime += dt;
  Transform* t = transform();
  Rigidbody* rb = rigid.get();
  Vec3 pos = t->position();
  Quat rot = t->rotation();
  if (Vec3::Distance(pos, correctPlayerPos) < kSnapDistance) {
    // The share of the way: the time since the last packet against the time between the last
    // two (on the server's clock); two packets sent at once leave nothing to ease.
    const double interval = currentPacketTime - lastPacketTime;
    // The share applies to the distance still left. With 0.02 s steps and packets 0.1 s apart it
    // is 0.004 on the first step after a packet and 0.02 on the fifth.
    float step = interval == 0 ? 1.0f : dt * static_cast<float>(currentTime / interval);
    // Packets stamped out of order give a negative interval, and the clamp then holds the position
    // for that step instead of moving the copy away from its target.
    step = std::isfinite(step) ? std::clamp(step, 0.0f, 1.0f) : 1.0f;
    pos = Vec3::Lerp(pos, correctPlayerPos, step);
    // Rotation ignores packet timing: a 0.02 s step turns the copy a tenth of the remaining way.
    rot = Quat::Slerp(rot, correctPlayerRot, std::clamp(dt * 5, 0.0f, 1.0f));
  } else {
    pos = correctPlayerPos;
    rot = correctPlayerRot;
  }
  // A car with a rigid body is moved through the body, one without it through its transform.
  if (rb) {
    rb->SetPosition(pos);
    rb->SetRotation(rot);
  } else {
    t->SetPositionAndRotation(pos, rot);
  }

  // Packets refresh the first five inputs; the clutch, gear, engine and light values that follow
  // are the ones GetValues took at start.
  c->throttleInput = gasInput;
  c->brakeInput = brakeInput;
  c->steerInput = steerInput;
  c->handbrakeInput = handbrakeInput;
  c->boostInput = boostInput;
  c->clutchInput = clutchInput;
  c->currentGear = gear;
  c->direction = direction;
  c->changingGear = changingGear;
  c->semiAutomaticGear = semiAutomaticGear;
  c->fuelInput = fuelInput;
  c->engineRunning = engineRunning;
  c->lowBeamHeadLightsOn = lowBeamHeadLightsOn;
  c->highBeamHeadLightsOn = highBeamHeadLightsOn;
  c->indicatorsOn = indicatorsOn;

  if (CarHealth* h = carHealth.get()) {
    h->SetCarHp(carHp);
    h->originalCarHP = origHp;
  }
}

void NetworkCarSync::OnSerializeState(StateStream& stream, const MessageInfo& info) {
  // Write uses the controller unchecked and relies on this test.
  if (!carController) return;
  if (stream.IsWriting())
    Write(stream);
  else
    Read(stream, info);
}

// The order and types must mirror Read exactly. A missing body or health component still sends a
// value in its place, so the layout never shifts.
void NetworkCarSync::Write(StateStream& s) {
  VehicleController* c = carController.get();
  s.SendNext(c->throttleInput);
  s.SendNext(c->brakeInput);
  s.SendNext(c->steerInput);
  s.SendNext(c->handbrakeInput);
  s.SendNext(c->boostInput);
  s.SendNext(transform()->position());
  s.SendNext(transform()->rotation());
  Rigidbody* rb = rigid.get();
  s.SendNext(rb ? rb->velocity() : Vec3::Zero());
  CarHealth* h = carHealth.get();
  s.SendNext(h ? h->CarHp() : carHp);
  s.SendNext(h ? h->originalCarHP : origHp);
  s.SendNext(isReady);
  s.SendNext(score);
}

void NetworkCarSync::Read(StateStream& s, const MessageInfo& info) {
  // Everything is read first and kept only when the whole packet is sound.
  float in[5];
  for (float& v : in) v = s.ReceiveFloat();
  Vec3 pos = s.ReceiveVec3();
  Quat rot = s.ReceiveQuat();
  Vec3 vel = s.ReceiveVec3();
  float hp = s.ReceiveFloat();
  float maxHp = s.ReceiveFloat();
  bool ready = s.ReceiveBool();
  int32_t sc = s.ReceiveInt();
  // Usable also brings rot to unit length, so the rotation stored below is the corrected one.
  bool sound = !s.Overrun() && pos.IsFinite() && vel.IsFinite() && Usable(rot) &&
               std::isfinite(hp) && std::isfinite(maxHp) && std::isfinite(info.timestamp);
  for (float v : in) sound = sound && std::isfinite(v);
  if (!sound) return;

  // Follow measures its easing from the latest sound packet; a dropped one returns above and
  // leaves the clock running.
  currentTime = 0;
  gasInput = in[0];
  brakeInput = in[1];
  steerInput = in[2];
  handbrakeInput = in[3];
  boostInput = in[4];
  correctPlayerPos = pos;
  correctPlayerRot = rot;
  if (Rigidbody* rb = rigid.get()) rb->SetVelocity(vel);
  // The old stamp has to move here before the new one overwrites it, or the interval in Follow
  // would be zero.
  lastPacketTime = currentPacketTime;
  currentPacketTime = info.timestamp;
  double age = std::fabs(Network::Time() - info.timestamp);
  lag = std::isfinite(age) ? static_cast<float>(std::min<double>(age, kMaxExtrapolationLag)) : 0;
  // Moves the target to where the owner should be by now: at velocity 20, a packet 0.2 s old
  // shifts it by 4, and one 3 s old counts as 0.5 s and shifts it by 10.
  correctPlayerPos = correctPlayerPos + vel * lag;
  carHp = hp;
  origHp = maxHp;
  isReady = ready;
  score = sc;
}

void NetworkCarSync::OnPlayerEnteredRoom(const net::Player& player) {
  NetworkView* v = view();
  if (!v || v->viewId == 0) return;
  // Read afresh from the parts, so the newcomer gets their present strengths rather than an
  // earlier array.
  SaveStrengths();
  v->RPC("UpdateDetachables", player, {net::FloatArray(strengths)});
}

void NetworkCarSync::SaveStrengths() {
  // A part that no longer exists keeps its 0, which leaves the later parts at their own indexes.
  strengths.assign(parts.size(), 0.0f);
  for (size_t i = 0; i < parts.size(); ++i)
    if (DetachablePart* p = parts[i].get()) strengths[i] = p->strength;
}

void NetworkCarSync::LoadStrengths() {
  // An array of another length is applied as far as both lists reach, and a value that is not
  // finite leaves its part unchanged.
  for (size_t i = 0; i < strengths.size() && i < parts.size(); ++i) {
    DetachablePart* p = parts[i].get();
    if (!p || !std::isfinite(strengths[i])) continue;
    p->strength = strengths[i];
    // Follows the assignment, so the part takes this slight hit with the received strength.
    p->OnCollision(0.01f);
  }
}

void NetworkCarSync::UpdateDetachables(net::FloatArray values) {
  strengths = std::move(values);
  StartRoutine(DelayStr());
}

Routine NetworkCarSync::DelayStr() {
  co_await WaitForSeconds(0.3);
  VehicleController* c = carController.get();
  VehicleDamage* d = c && c->damage ? c->damage.get() : GetComponent<VehicleDamage>();
  if (d) d->ApplyDamage(transform()->position(), 0.01f, true);
  // Comes after the damage call, so the received strengths stand whatever that call did to the
  // parts.
  LoadStrengths();
}

// Compares the sender with the view's present owner; without a view no sender passes.
bool NetworkCarSync::SentByOwner(const MessageInfo& info) const {
  NetworkView* v = view();
  return v && info.sender.actor == v->OwnerActor();
}

void NetworkCarSync::RPCWreck(std::string carName, std::string who, const MessageInfo& info) {
  // Only the owner wrecks its car; this client's own car is wrecked by its own health alone.
  if (!SentByOwner(info) || IsMine()) return;
  if (CarHealth* h = GetComponent<CarHealth>()) h->RPCWreck(carName, who);
}

void NetworkCarSync::RPCRepair(std::string carName, const MessageInfo& info) {
  if (!SentByOwner(info)) return;
  if (CarHealth* h = GetComponent<CarHealth>()) h->RPCRepair(carName);
}

// ---------------------------------------------------------------------------------------------

bool NetworkCarSync::IsMine() const {
  NetworkView* v = view();
  // A locally made car has view id 0 and is never reported as this client's own here, whatever its
  // view says.
  return v && v->viewId != 0 && v->IsMine();
}

std::string NetworkCarSync::OwnerUserId() const {
  NetworkView* v = view();
  // The owner is null without a view and may be null with one; this getter and the three below
  // then return an empty string or the given default.
  const net::Player* p = v ? v->Owner() : nullptr;
  return p ? p->userId : std::string();
}

std::string NetworkCarSync::OwnerNickName() const {
  NetworkView* v = view();
  const net::Player* p = v ? v->Owner() : nullptr;
  return p ? p->nickname : std::string();
}

int NetworkCarSync::OwnerInt(const std::string& key, int def) const {
  NetworkView* v = view();
  const net::Player* p = v ? v->Owner() : nullptr;
  return p ? net::GetInt(p->props, key, def) : def;
}

float NetworkCarSync::OwnerFloat(const std::string& key, float def) const {
  NetworkView* v = view();
  const net::Player* p = v ? v->Owner() : nullptr;
  return p ? net::GetFloat(p->props, key, def) : def;
}

// Goes to the other clients only, so the caller has to wreck its own car itself. Outside a room
// nothing is sent.
void NetworkCarSync::SendWreck(const std::string& carName, const std::string& who) {
  if (NetworkView* v = view(); v && Network::InRoom())
    v->RPC("RPCWreck", net::RpcTarget::Others, {carName, who});
}

// As with SendWreck, the sender's own car is not repaired by this call.
void NetworkCarSync::SendRepair(const std::string& carName) {
  if (NetworkView* v = view(); v && Network::InRoom())
    v->RPC("RPCRepair", net::RpcTarget::Others, {carName});
}
