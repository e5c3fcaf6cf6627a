/*
 * Steers a bot's waypoint index, navigation agent and chase target from callbacks placed in its
 * driver. OnCreate installs three of them, and the driver decides when they run; FindClosestWP is
 * called directly. The methods write their results into the driver's own fields, while isWarp and
 * chaseTimer carry state from one call to the next.
 */
#include "gameplay/modes/VehicleAiMembers.h"

#include <algorithm>

#include "gameplay/modes/DerbyManager.h"
#include "gameplay/modes/RaceManager.h"

using namespace dm;

namespace {
// Squared length, enough for comparing distances without a square root.
float Sq(Vec3 v) {
  return Vec3::Dot(v, v);
}
}  // namespace

VehicleAiMembers* VehicleAiMembers::Of(VehicleAiController* ai) {
  if (!ai) return nullptr;
  if (auto* m = ai->GetComponent<VehicleAiMembers>()) return m;
  return ai->gameObject()->AddComponent<VehicleAiMembers>();
}

void VehicleAiMembers::OnCreate() {
  ai_ = GetComponent<VehicleAiController>();
  VehicleAiController* ai = ai_.get();
  if (!ai) return;
  // The callbacks test this reference on each call, so one still held by the driver after the
  // component is gone does nothing.
  Ref<VehicleAiMembers> self(this);
  ai->hooks.checkTargets = [self] {
    if (self) self->CheckTargets();
  };
  ai->hooks.checkClosestNextWP = [self] {
    if (self) self->CheckClosestNextWP();
  };
  ai->hooks.checkWarp = [self] {
    if (self) self->CheckWarp();
  };
}

void VehicleAiMembers::FindClosestWP(Vec3 pos) {
  VehicleAiController* ai = ai_.get();
  if (!ai || !ai->waypointsContainer) return;
  auto& wps = ai->waypointsContainer->waypoints;
  if (wps.empty()) return;
  // Compared with squared distances, so only waypoints within about 1000 units count. If none
  // does, index stays 0.
  float best = 999999;
  int index = 0;
  // A waypoint may be gone with its map while the driver still holds the list: it is skipped.
  for (size_t i = 0; i < wps.size(); ++i) {
    GameObject* wp = wps[i].get();
    if (!wp) continue;
    float d = Sq(wp->transform().position() - pos);
    if (d < best) {
      best = d;
      index = static_cast<int>(i);
    }
  }
  // Heads for the waypoint after the nearest one. With 10 waypoints and the nearest at 9, the
  // index wraps to 0 and a lap is added.
  ai->currentWaypointIndex = index + 1;
  if (ai->currentWaypointIndex >= static_cast<int>(wps.size())) {
    ai->currentWaypointIndex = 0;
    ai->lap += 1;
  }
  GameObject* wp = wps[ai->currentWaypointIndex].get();
  if (wp && ai->navigator.isOnNavMesh()) ai->navigator.Warp(wp->transform().position());
}

void VehicleAiMembers::CheckClosestNextWP() {
  VehicleAiController* ai = ai_.get();
  if (!ai || !ai->waypointsContainer) return;
  auto& wps = ai->waypointsContainer->waypoints;
  int n = static_cast<int>(wps.size());
  if (n == 0) return;
  // The index belongs to the driver and may lie outside this list, so it is clamped before use.
  // The bot moves on by at most one waypoint per call.
  int cur = std::clamp(ai->currentWaypointIndex, 0, n - 1);
  int next = cur + 1 >= n ? 0 : cur + 1;
  if (!wps[cur] || !wps[next]) return;
  Vec3 pos = transform()->position();
  GameObject* curWp = wps[cur].get();
  GameObject* nextWp = wps[next].get();
  if (curWp && nextWp &&
      Sq(nextWp->transform().position() - pos) < Sq(curWp->transform().position() - pos))
    ai->currentWaypointIndex = next;
}

void VehicleAiMembers::CheckWarp() {
  VehicleAiController* ai = ai_.get();
  VehicleController* car = ai ? ai->car() : nullptr;
  if (!car) return;
  // Stays set until the car is grounded and the agent is on the mesh, so a landing in a later
  // frame still moves the agent to the car.
  if (car->airtimeNow) isWarp = true;
  if (ai->navigator.isOnNavMesh() && isWarp && car->isGrounded) {
    ai->navigator.Warp(transform()->position());
    isWarp = false;
  }
}

void VehicleAiMembers::CheckTargets() {
  VehicleAiController* ai = ai_.get();
  if (!ai) return;
  // Runs down on every call, including those where no target update is due.
  chaseTimer -= Time::deltaTime();
  if (!ai->updateTargets) return;
  ai->updateTargets = false;
  ai->updateTargetsTimer = 0;
  if (RaceManager* rm = RaceManager::instance()) ai->brakeZones = rm->brakeZones;
  GameObject* self = transform()->root()->gameObject();
  if (DerbyManager::Instance)
    if (VehicleSceneManager* vsm = VehicleSceneManager::Instance())
      for (VehicleController* car : vsm->allVehicles()) {
        GameObject* root = car->transform()->root()->gameObject();
        if (root == self) continue;
        bool known = std::any_of(ai->targetsInZone.begin(), ai->targetsInZone.end(),
                                 [root](const Ref<GameObject>& t) { return t.get() == root; });
        // The root object is listed once; the filter below still removes it if its tag or distance
        // does not fit.
        if (!known) ai->targetsInZone.push_back(root);
      }
  Vec3 pos = transform()->position();
  // Ten percent beyond the detector: a radius of 100 keeps targets up to 110, compared as 12100
  // squared.
  float reach = static_cast<float>(ai->detectorRadius) * 1.1f;
  std::erase_if(ai->targetsInZone, [&](const Ref<GameObject>& t) {
    GameObject* g = t.get();
    return !g || !g->activeInHierarchy() || !g->CompareTag(ai->targetTag) ||
           Sq(g->transform().position() - pos) > reach * reach;
  });
  if (ai->targetsInZone.empty()) {
    ai->targetChase = nullptr;
    chaseTimer = 30;
    return;
  }
  GameObject* current = ai->targetChase.get();
  bool stillThere =
      current && std::any_of(ai->targetsInZone.begin(), ai->targetsInZone.end(),
                             [current](const Ref<GameObject>& t) { return t.get() == current; });
  // A target is kept until its time is up, but one that has left the list is replaced at once.
  if (chaseTimer > 0 && stillThere) return;
  ai->targetChase = GetFarestEnemy(ai->targetsInZone);
  chaseTimer = Random::Range(15.0f, 60.0f);
}

GameObject* VehicleAiMembers::GetFarestEnemy(const std::vector<Ref<GameObject>>& targets) const {
  GameObject* best = nullptr;
  // A target must be farther than 0, so one exactly at the bot's position is never picked and the
  // result can be null.
  float bestD = 0;
  Vec3 pos = transform()->position();
  for (auto& t : targets) {
    GameObject* g = t.get();
    if (!g) continue;
    float d = Sq(g->transform().position() - pos);
    if (d > bestD) {
      bestD = d;
      best = g;
    }
  }
  return best;
}

GameObject* VehicleAiMembers::GetRandomEnemy(const std::vector<Ref<GameObject>>& targets) const {
  if (targets.empty()) return nullptr;
  return targets[static_cast<size_t>(Random::Range(0, static_cast<int>(targets.size())))].get();
}
