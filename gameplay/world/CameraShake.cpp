#include "gameplay/world/CameraShake.h"

#include <algorithm>

dm::Ref<CameraShake> CameraShake::Instance;

namespace {
void ForgetShake() {
  CameraShake::Instance.reset();
}
// A new engine starts without the last run's camera.
[[maybe_unused]] const bool kResetRegistered = (dm::RegisterEngineReset(&ForgetShake), true);
}  // namespace

void CameraShake::OnCreate() {
  Instance = this;
  pivot_ = dm::CreateObject("ShakePivot", transform());
}

void CameraShake::OnStart() {
  cam = GetComponent<dm::Camera>();
}

float CameraShake::Duration(float impact, float shakeTime) {
  return std::clamp(impact * impact * impact / 50 * shakeTime, 0.0f, 1.0f);
}

float CameraShake::Amplitude(float impact, float strength) {
  return std::clamp(impact * impact / 200 * strength, 0.0f, 0.3f);
}

void CameraShake::ShakeCamera(float impact) {
  dm::GameObject* pivot = pivot_.get();
  if (!isActiveAndEnabled() || !pivot || !(impact > 0)) return;
  float duration = Duration(impact, shakeTime);
  float amplitude = Amplitude(impact, strength);
  if (!(duration > 0) || !(amplitude > 0)) return;
  // A new hit takes over from a running shake.
  shake_.Kill();
  pivot->transform().SetLocalPosition(dm::Vec3::Zero());
  shake_ = dm::Tween::ShakePosition(&pivot->transform(), duration, amplitude, 10, 90, true);
}

dm::Vec3 CameraShake::offset() const {
  dm::GameObject* pivot = pivot_.get();
  return pivot ? pivot->transform().localPosition() : dm::Vec3::Zero();
}

void CameraShake::OnLateUpdate() {
  dm::Transform* me = transform();
  dm::Vec3 now = me->localPosition();
  // Whoever places the camera (the kit camera, photo mode) sets its pose afresh; when nobody
  // moved it since the last shake, the last offset comes off first, so offsets never add up. The
  // offset goes on in the camera's own axes, in its parent's space (under the kit's rig).
  dm::Vec3 base = applied_ && now == lastSet_ ? now - lastOffset_ : now;
  dm::Vec3 off = me->localRotation() * offset();
  me->SetLocalPosition(base + off);
  lastSet_ = me->localPosition();
  lastOffset_ = off;
  applied_ = true;
}

void CameraShake::TakeBackOffset() {
  if (applied_ && transform()->localPosition() == lastSet_)
    transform()->SetLocalPosition(lastSet_ - lastOffset_);
  applied_ = false;
}

void CameraShake::OnDisable() {
  shake_.Kill();
  if (dm::GameObject* pivot = pivot_.get()) pivot->transform().SetLocalPosition(dm::Vec3::Zero());
  TakeBackOffset();
}

void CameraShake::OnDestroy() {
  shake_.Kill();
}
