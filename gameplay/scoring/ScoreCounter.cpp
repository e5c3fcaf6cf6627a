#include "gameplay/scoring/ScoreCounter.h"

#include "state/SessionData.h"

dm::Event<float> ScoreCounter::OnDestroyObject;
dm::Event<float> ScoreCounter::OnCrash;
dm::Event<float> ScoreCounter::OnDrift;
dm::Event<float> ScoreCounter::OnAir;

namespace {
void ForgetListeners() {
  ScoreCounter::OnDestroyObject.Clear();
  ScoreCounter::OnCrash.Clear();
  ScoreCounter::OnDrift.Clear();
  ScoreCounter::OnAir.Clear();
}
// A new engine starts with nobody listening to the last run's tricks.
[[maybe_unused]] const bool kResetRegistered = (dm::RegisterEngineReset(&ForgetListeners), true);
}  // namespace

void ScoreCounter::OnStart() {
  reseted = true;
  ResetExp();
}

// Banking tricks into the combo comes with the trick scorer; the match runs without it.
void ScoreCounter::CrashScore(float /*damage*/, dm::VehicleController* /*car*/) {}
void ScoreCounter::CrashObject(float /*reward*/) {}

void ScoreCounter::ResetScore() {
  currActionScore = 0;
  score = 0;
  delay2continue = 0;
  multiplicator = 1;
  reseted = true;
}

void ScoreCounter::FailScore() {
  ResetScore();
}

void ScoreCounter::ResetExp() {
  if (!SessionData::Exists()) return;
  SessionData* s = SessionData::Instance();
  s->expAir = s->expCrush = s->expDrift = 0;
}

void ScoreCounter::AddMultiplier() {
  if (!multiplierTick) return;
  ++multiplicator;
  multiplierTick = false;
}
