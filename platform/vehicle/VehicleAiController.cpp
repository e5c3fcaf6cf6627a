// AI drivers: waypoints with laps, chasing and following a target, obstacle rays and brake
// zones.
#include "platform/vehicle/VehicleAiController.h"

#include <bit>
#include <cmath>
#include <cstdint>

#include "platform/vehicle/VehicleSceneManager.h"

namespace dm {

namespace {
// Equal to the bit: the same inputs give the same bend, zeros' signs and all.
bool SameBits(float a, float b) {
  return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
}
bool SameBits(Vec3 a, Vec3 b) {
  return SameBits(a.x, b.x) && SameBits(a.y, b.y) && SameBits(a.z, b.z);
}

// The first waypoint from `from` on (going round) whose object is still there; -1 when none is.
int LiveWaypoint(const std::vector<Ref<GameObject>>& wps, int from) {
  int n = static_cast<int>(wps.size());
  for (int k = 0; k < n; ++k)
    if (int i = (from + k) % n; wps[i]) return i;
  return -1;
}
}  // namespace

void VehicleAiController::OnCreate() {
  car_ = GetComponent<VehicleController>();
  VehicleSceneManager::OnAIVehicleSpawned().Invoke(this);
}

void VehicleAiController::OnDestroy() {
  VehicleSceneManager::OnAIVehicleDestroyed().Invoke(this);
}

void VehicleAiController::OnEnable() {
  if (VehicleController* c = car_.get()) c->externalController = true;
}

void VehicleAiController::OnDisable() {
  if (VehicleController* c = car_.get()) {
    c->externalController = false;
    c->throttleInput = c->brakeInput = c->steerInput = c->boostInput = 0;
  }
}

void VehicleAiController::ResetNavigator() {
  navigator.Warp(transform()->position());
  stuckTimer_ = reverseTimer_ = 0;
}

void VehicleAiController::OnUpdate() {
  VehicleController* c = car_.get();
  if (!c) return;
  updateTargetsTimer += Engine::Get().deltaTime();
  if (updateTargetsTimer >= 1) updateTargets = true;
  if (c->canControl && hooks.checkTargets) hooks.checkTargets();
}

void VehicleAiController::OnFixedStep() {
  VehicleController* c = car_.get();
  if (!c || !c->canControl) return;
  c->externalController = true;
  float dt = Engine::Get().fixedDeltaTime();
  if (waypointsContainer && hooks.checkClosestNextWP) hooks.checkClosestNextWP();
  Navigate(dt);
  Feed(dt);
  if (waypointsContainer && hooks.checkWarp) hooks.checkWarp();
}

void VehicleAiController::Navigate(float) {
  Vec3 pos = transform()->position();
  switch (navigationMode) {
    case NavigationMode::FollowWaypoints: {
      WaypointsContainer* wc = waypointsContainer.get();
      if (!wc || wc->waypoints.empty()) {
        target_ = pos;
        return;
      }
      auto& wps = wc->waypoints;
      int n = static_cast<int>(wps.size());
      if (currentWaypointIndex < 0 || currentWaypointIndex >= n) currentWaypointIndex = 0;
      // Waypoints whose objects are gone are stepped over; going round past the end is a lap.
      int live = LiveWaypoint(wps, currentWaypointIndex);
      if (live < 0) {
        target_ = pos;
        return;
      }
      if (live < currentWaypointIndex) ++lap;
      currentWaypointIndex = live;
      Vec3 wp = wps[live]->transform().position();
      Vec3 flat = wp - pos;
      flat.y = 0;
      if (flat.Length() < nextWaypointPassDistance) {
        ++currentWaypointIndex;
        ++totalWaypointPassed;
        if (currentWaypointIndex >= n) {
          currentWaypointIndex = 0;
          ++lap;
        }
        // Never -1: the waypoint just passed is still there.
        int next = LiveWaypoint(wps, currentWaypointIndex);
        if (next < currentWaypointIndex) ++lap;
        currentWaypointIndex = next;
        wp = wps[next]->transform().position();
      }
      navigator.SetDestination(wp);
      target_ = navigator.isOnNavMesh() ? navigator.SteeringTarget(pos) : wp;
      break;
    }
    case NavigationMode::ChaseTarget:
    case NavigationMode::FollowTarget: {
      GameObject* t = targetChase.get();
      if (!t) {
        target_ = pos;
        return;
      }
      navigator.SetDestination(t->transform().position());
      target_ = navigator.SteeringTarget(pos);
      break;
    }
  }
}

void VehicleAiController::Feed(float dt) {
  VehicleController* c = car_.get();
  Transform* t = transform();
  Vec3 pos = t->position();
  Vec3 to = target_ - pos;
  to.y = 0;
  float dist = to.Length();
  // The car's axes, worked out once for the whole feed.
  const Vec3 ahead = t->forward(), up = t->up();
  Vec3 fwd = ahead;
  fwd.y = 0;
  fwd = fwd.Normalized();
  float angle = dist > 0.5f ? Vec3::SignedAngle(fwd, to.Normalized(), Vec3::Up()) : 0.0f;
  float steer =
      std::clamp(angle / std::max(c->maxSteerAngle, 1.0f) * steerSensitivity, -1.0f, 1.0f);

  // Speed to aim at: slower for sharp aims and before the bend at the next waypoint.
  float target = maximumSpeed * (1 - cornerSlowdown * mathf::Clamp01(std::fabs(angle) / 50.0f));
  if (navigationMode == NavigationMode::FollowWaypoints && waypointsContainer) {
    // Look down the road: each bend allows the speed its radius holds, and the car must be able
    // to brake down to it from here.
    auto& wps = waypointsContainer->waypoints;
    int n = static_cast<int>(wps.size());
    if (n >= 3) {
      float along = dist;
      for (int k = 0; k < 8 && along < 120; ++k) {
        int i = (currentWaypointIndex + k) % n;
        GameObject* before = wps[(i + n - 1) % n].get();
        GameObject* at = wps[i].get();
        GameObject* after = wps[(i + 1) % n].get();
        // Past a waypoint that is gone the road is unknown: plan with the bends seen so far.
        if (!before || !at || !after) break;
        Vec3 a = before->transform().position(), b = at->transform().position(),
             d = after->transform().position();
        if (bends_.size() != static_cast<size_t>(n)) bends_.assign(static_cast<size_t>(n), {});
        Bend& kept = bends_[static_cast<size_t>(i)];
        if (!kept.made || !SameBits(kept.before, a) || !SameBits(kept.at, b) ||
            !SameBits(kept.after, d) || !SameBits(kept.grip, cornerGrip)) {
          kept.before = a;
          kept.at = b;
          kept.after = d;
          kept.grip = cornerGrip;
          kept.made = true;
          kept.angle = Vec3::Angle(b - a, d - b) * kDeg2Rad;
          kept.length = std::max(Vec3::Distance(b, d), 1.0f);
          if (kept.angle > 1e-3f) {
            float r = kept.length / (2 * std::sin(kept.angle / 2));
            kept.corner = std::sqrt(cornerGrip * 9.81f * r);  // m/s
          }
        }
        float bend = kept.angle;
        float seg = kept.length;
        if (bend > 1e-3f) {
          float corner = kept.corner;
          float reach = std::sqrt(corner * corner + 2 * brakingDecel * along);  // m/s
          target = std::min(target, reach * 3.6f);
        }
        along += seg;
      }
    }
  }
  if (navigationMode != NavigationMode::FollowWaypoints && dist < followDistance)
    target = navigationMode == NavigationMode::FollowTarget ? 0.0f : target * 0.6f;
  for (auto& z : brakeZones)
    if (BrakeZone* bz = z.get(); bz && bz->Contains(pos))
      target = std::min(target, bz->targetSpeed);

  // Obstacle rays from the nose: straight ahead and either side.
  obstacleAhead_ = false;
  obstacleSteer_ = 0;
  if (useRaycasts && raycastLength > 0) {
    Rigidbody* rb = c->rigid();
    Vec3 from = pos + up * 0.6f + ahead * 2.2f;
    // Ahead, then to the left and to the right, in one look-up.
    const PhysicsWorld::Ray rays[3] = {
        {from, ahead, raycastLength},
        {from, Quat::AngleAxis(-raycastAngle, up) * ahead, raycastLength},
        {from, Quat::AngleAxis(raycastAngle, up) * ahead, raycastLength}};
    RaycastHit hits[3];
    bool hit[3];
    PhysicsWorld::Get().RaycastEach(rays, 3, hits, hit, obstacleLayers,
                                    QueryTriggerInteraction::Ignore, rb, &lookCache_);
    if (hit[0]) obstacleAhead_ = true;
    for (int k = 1; k < 3; ++k) {
      float side = k == 1 ? -1.0f : 1.0f;
      if (hit[k]) obstacleSteer_ -= side * (1 - hits[k].distance / raycastLength);
    }
    steer = std::clamp(steer + obstacleSteer_, -1.0f, 1.0f);
    if (obstacleAhead_) target = std::min(target, 30.0f);
  }

  float speed = c->speed;
  float throttle = mathf::Clamp01((target - speed) / 10.0f + 0.2f);
  if (speed > target) throttle = 0;
  float brake = speed > target + 6 ? mathf::Clamp01((speed - target - 6) / 20.0f) : 0.0f;
  if (navigationMode == NavigationMode::FollowTarget && target == 0) {
    throttle = 0;
    brake = 1;
  }

  // Stuck against something: back off for a moment, steering the other way.
  if (reverseTimer_ > 0) {
    reverseTimer_ -= dt;
    c->throttleInput = 0;
    c->brakeInput = 1;
    c->steerInput = -steer;
    c->handbrakeInput = 0;
    return;
  }
  if (throttle > 0.5f && speed < 3)
    stuckTimer_ += dt;
  else
    stuckTimer_ = 0;
  if (stuckTimer_ > 2.5f) {
    stuckTimer_ = 0;
    reverseTimer_ = 1.5f;
  }
  c->throttleInput = throttle;
  c->brakeInput = brake;
  c->steerInput = steer;
  c->handbrakeInput = 0;
  c->boostInput = 0;
}

}  // namespace dm
