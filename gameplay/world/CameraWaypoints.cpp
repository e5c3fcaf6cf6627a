#include "gameplay/world/CameraWaypoints.h"

dm::Ref<CameraWaypoints> CameraWaypoints::Instance;

namespace {
void ForgetWaypoints() {
  CameraWaypoints::Instance.reset();
}
// A new engine starts without the last run's waypoints.
[[maybe_unused]] const bool kResetRegistered = (dm::RegisterEngineReset(&ForgetWaypoints), true);
}  // namespace

void CameraWaypoints::OnCreate() {
  if (!Instance) Instance = this;
  if (wps.empty())
    for (dm::Transform* c : transform()->children()) wps.push_back(c->gameObject());
}
