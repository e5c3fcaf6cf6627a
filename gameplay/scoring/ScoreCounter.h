// The trick scorer on the player's car: air, drift and crash actions banked into a combo, and
// from the combo into coins and experience.
#pragma once

#include "platform/engine.h"
#include "platform/vehicle.h"

// The scene's combo panel.
class ScoreCanvas : public dm::Component {
 public:
  enum class scoretype {
    drift = 0,
    crash = 1,
    airtime = 2,
    barrelroll = 3,
    flip = 4,
    launchspeed = 5,
    kill = 6
  };
};

class ScoreCounter : public dm::Component {
 public:
  float currActionScore = 0;
  float score = 0;
  float delay2continue = 0;
  bool reseted = true;
  static constexpr float delay2continue_refreshTime = 2.0f;
  int multiplicator = 1;
  ScoreCanvas::scoretype lastScoretype = ScoreCanvas::scoretype::drift;
  bool multiplierTick = false;
  int oldScore = 0;

  static dm::Event<float> OnDestroyObject;
  static dm::Event<float> OnCrash;
  static dm::Event<float> OnDrift;
  static dm::Event<float> OnAir;

  void CrashScore(float damage, dm::VehicleController* car);
  void CrashObject(float reward);
  void ResetScore();
  void FailScore();
  static void ResetExp();
  void AddMultiplier();
  void GiveTotalScore() {}

  void OnStart() override;
};
