/*
 * Copies an arena machine's poses from the master to the other clients. On the master
 * OnSerializeState writes the parts as the machine moves them; elsewhere it fills the target
 * arrays, and Follow moves the parts to them in each physics step. OnFixedStep checks the role
 * every time, so a change of master switches the machine on or off without a message of its own.
 * The arrays must be as long as the part lists, which is why Allocate runs before they are used.
 */
#include "online/DerbyOnlineObject.h"

#include <algorithm>
#include <cmath>

#include "state/SessionData.h"

using namespace dm;

namespace {
// Scales q to length 1 in place: w = 2 with the rest 0 becomes w = 1. One too short to have a
// direction is refused, which also avoids dividing by zero.
bool Usable(Quat& q) {
  if (!q.IsFinite()) return false;
  float len = std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
  if (!(len > 1e-4f)) return false;
  q = Quat(q.w / len, q.x / len, q.y / len, q.z / len);
  return true;
}
}  // namespace

bool DerbyOnlineObject::Online() {
  return SessionData::Exists() && SessionData::Instance()->MultiplayerMode;
}

IDerbyObject* DerbyOnlineObject::Machine() const {
  return dynamic_cast<IDerbyObject*>(hideable.get());
}

void DerbyOnlineObject::OnCreate() {
  if (Online()) {
    for (Component* c : gameObject()->GetComponents<Component>())
      if (dynamic_cast<IDerbyObject*>(c)) {
        hideable = c;
        break;
      }
    // Off on every client at first; OnFixedStep switches on the master's copy.
    if (IDerbyObject* m = Machine()) m->EnableMe(false);
  }
  Allocate();
}

// resize keeps the existing targets and fills only new places, so repeated calls lose nothing.
void DerbyOnlineObject::Allocate() {
  transformsPoses.resize(transforms.size());
  transformsRotations.resize(transforms.size(), Quat::Identity());
  rbsPoses.resize(rbs.size());
  rbsRotations.resize(rbs.size(), Quat::Identity());
  emissions.resize(particles.size(), false);
}

void DerbyOnlineObject::OnStart() {
  if (!Online()) return;
  if (NetworkView* v = view()) {
    v->AddObserved(this);
    v->synchronization = ViewSync::Unreliable;
  }
  // The targets start as the parts' current poses, so a follower's parts stay put until the first
  // packet comes.
  Capture();
}

void DerbyOnlineObject::Capture() {
  Allocate();
  for (size_t i = 0; i < transforms.size(); ++i)
    if (GameObject* g = transforms[i].get()) {
      transformsRotations[i] = g->transform().rotation();
      transformsPoses[i] = g->transform().position();
    }
  for (size_t i = 0; i < rbs.size(); ++i)
    if (Rigidbody* rb = rbs[i].get()) {
      rbsRotations[i] = rb->rotation();
      rbsPoses[i] = rb->position();
    }
  for (size_t i = 0; i < particles.size(); ++i)
    if (GameObject* g = particles[i].get()) emissions[i] = g->activeSelf();
}

void DerbyOnlineObject::ResetMe() {
  if (IDerbyObject* m = Machine()) m->ResetMe();
}

void DerbyOnlineObject::OnFixedStep() {
  if (!Online() || !Network::IsConnectedAndReady()) return;
  const bool master = Network::IsMasterClient();
  if (IDerbyObject* m = Machine()) {
    // Read before EnableMe changes it. OnCreate left the machine off, so the first master's first
    // step resets it too.
    const bool was = m->IsEnabled();
    m->EnableMe(master);
    // This client has just become the master: the machine starts over from its start.
    if (!was && master) ResetMe();
  }
  if (master) return;
  Follow(Time::fixedDeltaTime());
}

void DerbyOnlineObject::Follow(float dt) {
  Allocate();
  // At a step of 0.02 s, k is 0.1: a part 10 m from its target moves 1 m. From 0.2 s up, k stays 1
  // and the part lands on the target without passing it.
  const float k = std::clamp(dt * 5, 0.0f, 1.0f);
  for (size_t i = 0; i < transforms.size(); ++i)
    if (GameObject* g = transforms[i].get()) {
      Transform& t = g->transform();
      t.SetPositionAndRotation(Vec3::Lerp(t.position(), transformsPoses[i], k),
                               Quat::Slerp(t.rotation(), transformsRotations[i], k));
    }
  for (size_t i = 0; i < rbs.size(); ++i)
    if (Rigidbody* rb = rbs[i].get()) {
      // Bodies are set right on their targets, not eased like the transforms.
      rb->SetRotation(rbsRotations[i]);
      rb->SetPosition(rbsPoses[i]);
    }
  for (size_t i = 0; i < particles.size(); ++i)
    if (GameObject* g = particles[i].get(); g && g->activeSelf() != emissions[i])
      g->SetActive(emissions[i]);
}

void DerbyOnlineObject::OnSerializeState(StateStream& s, const MessageInfo&) {
  Allocate();
  if (s.IsWriting()) {
    // A part that is gone keeps its place in the stream with its last target.
    for (size_t i = 0; i < transforms.size(); ++i) {
      GameObject* g = transforms[i].get();
      s.SendNext(g ? g->transform().rotation() : transformsRotations[i]);
      s.SendNext(g ? g->transform().position() : transformsPoses[i]);
    }
    for (size_t i = 0; i < rbs.size(); ++i) {
      Rigidbody* rb = rbs[i].get();
      s.SendNext(rb ? rb->rotation() : rbsRotations[i]);
      s.SendNext(rb ? rb->position() : rbsPoses[i]);
    }
    for (size_t i = 0; i < particles.size(); ++i) {
      GameObject* g = particles[i].get();
      s.SendNext(g ? g->activeSelf() : static_cast<bool>(emissions[i]));
    }
    return;
  }
  // Read into temporaries, so a packet refused below leaves the current targets untouched.
  std::vector<Quat> tr(transforms.size()), rr(rbs.size());
  std::vector<Vec3> tp(transforms.size()), rp(rbs.size());
  std::vector<bool> em(particles.size());
  bool sound = true;
  for (size_t i = 0; i < tr.size(); ++i) {
    tr[i] = s.ReceiveQuat();
    tp[i] = s.ReceiveVec3();
    sound = sound && Usable(tr[i]) && tp[i].IsFinite();
  }
  for (size_t i = 0; i < rr.size(); ++i) {
    rr[i] = s.ReceiveQuat();
    rp[i] = s.ReceiveVec3();
    sound = sound && Usable(rr[i]) && rp[i].IsFinite();
  }
  // The count check below takes 7 values a pose and 1 an effect: 2 transforms, 1 body and 3
  // effects make 7 * 3 + 3 = 24.
  for (size_t i = 0; i < em.size(); ++i) em[i] = s.ReceiveBool();
  // A packet of another machine's shape (a scene that lists other parts) is not this one's.
  if (!sound || s.Overrun() || s.Count() != 7 * (tr.size() + rr.size()) + em.size()) return;
  transformsRotations = std::move(tr);
  transformsPoses = std::move(tp);
  rbsRotations = std::move(rr);
  rbsPoses = std::move(rp);
  emissions = std::move(em);
}
