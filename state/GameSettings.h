// Gameplay templates and settings ("Infos/GameSettings"). Templates are resource paths, sounds
// clip names, layer masks bit sets of the 32 layers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine.h"

class GameSettings {
 public:
  uint32_t damageFilter = 0;
  std::string manekenPrefab;
  std::string checkpointPrefab;
  std::string hudIndicatorPrefab;
  std::string freemodeIndicatorPrefab;
  std::string derbyIndicatorPrefab;
  uint32_t obstacleLayerMask = 0xFFFFFFFFu;
  std::string soundTick;
  std::string soundGo;
  bool raceUseRaycast = false;
  uint32_t raceObstacleMask = 0xFFFFFFFFu;
  float raceRayDistance = 7;
  float raceRayAngle = 45;
  dm::Color hudIndicatorColor{0, 0, 0, 0};
  // Easing of the panel position tweens: (time, value) keys, times 0 to 1; a value past 1
  // overshoots the panel's place.
  std::vector<dm::Vec2> animationCurveForTPs;

  static GameSettings FromData(const dm::DataReader& r);
};
