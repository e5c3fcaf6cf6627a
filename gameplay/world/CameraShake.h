// The match camera's shake when the player's car is hit. On the scene's camera (under the kit
// camera's rig, or placed by it): each late frame the shake's offset goes on top of where the
// camera was put (photo mode switches it off while it frames a picture).
#pragma once

#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/tween.h"

class CameraShake : public dm::Component {
 public:
  static dm::Ref<CameraShake> Instance;

  dm::Ref<dm::Camera> cam;
  float shakeTime = 0.8f;
  float strength = 1.3f;

  // duration = clamp(impact^3 / 50 x shakeTime, 0, 1) s, amplitude = clamp(impact^2 / 200 x
  // strength, 0, 0.3); nothing while switched off.
  void ShakeCamera(float impact);
  static float Duration(float impact, float shakeTime);
  static float Amplitude(float impact, float strength);

  // The shake's offset now, in the camera's own axes.
  dm::Vec3 offset() const;
  bool shaking() const { return shake_.IsActive(); }

  void OnCreate() override;
  void OnStart() override;
  void OnLateUpdate() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void TakeBackOffset();
  dm::Ref<dm::GameObject> pivot_;  // the tween shakes its local position around zero
  dm::TweenHandle shake_;
  bool applied_ = false;
  dm::Vec3 lastSet_, lastOffset_;
};
