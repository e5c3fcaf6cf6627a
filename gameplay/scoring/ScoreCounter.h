// The trick scorer on the player's car: time in the air, drifting and crashes become actions, and
// actions that follow each other within 2 s form a combo. Every finished action worth 10 points
// or more is banked at once: twice its points as coins and as experience, the match's trick
// counters and the trick events. The same points refill the nitro. When the combo lapses its
// total is held against the best combo ever made and shown as a money pop-up.
#pragma once

#include "gameplay/scoring/ScoreCanvas.h"
#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/vehicle.h"

class CarHealth;
class VehicleDamageMembers;

class ScoreCounter : public dm::Component {
 public:
  dm::Ref<dm::VehicleController> carController;
  float currActionScore = 0;
  float score = 0;
  float delay2continue = 0;
  bool reseted = true;
  static constexpr float delay2continue_refreshTime = 2.0f;
  int multiplicator = 1;
  ScoreCanvas::scoretype lastScoretype = ScoreCanvas::scoretype::drift;
  dm::Ref<CarHealth> carHealth;
  bool multiplierTick = false;
  int oldScore = 0;

  // The reward of a destroyed prop; a crash's points; a banked drift's and air action's
  // experience.
  static dm::Event<float> OnDestroyObject;
  static dm::Event<float> OnCrash;
  static dm::Event<float> OnDrift;
  static dm::Event<float> OnAir;

  // A damaging contact of the car (its damage event): `damage` is the contact's impulse value,
  // `car` the other car.
  void CrashScore(float damage, dm::VehicleController* car);
  // A prop destroyed by the car counts as a crash of its reward.
  void CrashObject(float reward);
  // Ends the combo (banking the running action).
  void ResetScore();
  // Ends the combo and takes the best-combo and money pop-ups away (the car fell in the water).
  void FailScore();
  static void ResetExp();
  void AddMultiplier();
  void GiveTotalScore() {}

  // While enabled, CrashScore hears the car's damage event.
  void OnEnable() override;
  void OnDisable() override;
  void OnStart() override;
  void OnFixedStep() override;

 private:
  bool Scoring() const;
  bool Wrecked() const;
  // Ends the running action: banked when worth 10 or more, dropped below.
  void EndAction();
  void GiveLastScore(float a);
  void AddNoS(float amount);
  // One step of air or drift worth `points`.
  void ActionStep(ScoreCanvas::scoretype type, float points);

  dm::Ref<VehicleDamageMembers> damageEvents_;
  dm::EventToken damageToken_{};
};
