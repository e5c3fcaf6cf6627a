// A camera: where the picture is taken from, and the projection the world-space UI and the
// match cameras share. The renderer (null in tests) draws from the enabled main camera.
#pragma once

#include "platform/engine.h"

namespace dm {

class Camera : public Component {
 public:
  float fieldOfView = 60.0f;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  int depth = 0;  // higher draws later

  void OnEnable() override;
  void OnDisable() override;

  // The enabled camera on an object tagged "MainCamera" (the first made), else null.
  static Camera* main();
  static const std::vector<Camera*>& allCameras();

  // Screen pixels from the bottom-left, z = distance in front of the camera (negative behind).
  Vec3 WorldToScreenPoint(Vec3 world) const;
  // Viewport coordinates in [0, 1] on screen, z as above.
  Vec3 WorldToViewportPoint(Vec3 world) const;
  // Origin and unit direction through a screen pixel.
  std::pair<Vec3, Vec3> ScreenPointToRay(Vec2 screen) const;
  float aspect() const;
};

}  // namespace dm
