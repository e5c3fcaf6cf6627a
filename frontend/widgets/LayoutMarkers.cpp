#include "frontend/widgets/LayoutMarkers.h"

dm::Ref<UiCameraHolder> UiCameraHolder::Instance;

namespace {
void ForgetCamera() {
  UiCameraHolder::Instance.reset();
}
// A new engine starts without the last run's UI camera.
[[maybe_unused]] const bool kResetRegistered = (dm::RegisterEngineReset(&ForgetCamera), true);
}  // namespace

void UiCameraHolder::OnCreate() {
  Instance = this;
}
