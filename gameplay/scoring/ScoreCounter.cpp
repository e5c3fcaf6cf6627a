/*
 * Drives a combo from three inputs: air and drift are polled each physics step, crashes arrive
 * through the damage event, and destroyed props through CrashObject. The running action gathers in
 * currActionScore; when it ends, EndAction banks it into score and arms the multiplier. Each input
 * restarts the window in delay2continue, and when that runs out ResetScore closes the combo.
 * ScoreCanvas just displays the results.
 */
#include "gameplay/scoring/ScoreCounter.h"

#include <algorithm>
#include <cmath>

#include "gameplay/car/CarHealth.h"
#include "gameplay/car/VehicleControllerMembers.h"
#include "gameplay/car/VehicleDamageMembers.h"
#include "state/CurrencyManager.h"
#include "state/GameData.h"
#include "state/SessionData.h"

using Kind = ScoreCanvas::scoretype;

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

constexpr char kDelayShowReward[] = "DelayShowReward";

// Points as the banking counts them: truncated toward zero, held inside the int range.
int Whole(float v) {
  // Converting NaN or a float beyond the int range is undefined behaviour, so both are dealt with
  // before the cast.
  return std::isnan(v) ? 0 : static_cast<int>(std::clamp(v, -2.0e9f, 2.0e9f));
}
}  // namespace

void ScoreCounter::OnEnable() {
  OnDisable();  // one handler, however often it is enabled
  if (!carController) carController = GetComponent<dm::VehicleController>();
  dm::VehicleController* car = carController.get();
  if (!car) return;
  dm::VehicleDamage* damage = car->damage ? car->damage.get() : GetComponent<dm::VehicleDamage>();
  VehicleDamageMembers* members = VehicleDamageMembers::Of(damage);
  if (!members) return;
  // Remembered so that OnDisable removes the handler from the very object it was added to, even if
  // the car's damage component has changed.
  damageEvents_ = members;
  dm::Ref<ScoreCounter> self(this);
  damageToken_ = members->OnDamageTaken.Add(this, [self](float imp, dm::VehicleController* by) {
    if (self) self->CrashScore(imp, by);
  });
}

void ScoreCounter::OnDisable() {
  if (VehicleDamageMembers* members = damageEvents_.get())
    members->OnDamageTaken.Remove(damageToken_);
  damageEvents_.reset();
}

void ScoreCounter::OnStart() {
  carHealth = GetComponent<CarHealth>();
  if (!carController) carController = GetComponent<dm::VehicleController>();
  reseted = true;
  ResetExp();
}

bool ScoreCounter::Wrecked() const {
  CarHealth* h = carHealth ? carHealth.get() : GetComponent<CarHealth>();
  return h && h->isWrecked;
}

bool ScoreCounter::Scoring() const {
  return SessionData::Exists() && SessionData::Instance()->isGameStarted && !Wrecked();
}

void ScoreCounter::AddNoS(float amount) {
  if (dm::VehicleController* car = carController.get())
    VehicleControllerMembers::Of(car)->AddNoS(amount);
}

// Doubling comes before truncation: 12.7 points add 12 to the combo but pay 25, not 24. The
// multiplier plays no part in the payment. lastScoretype must still name the action being banked,
// since it picks the counter and event.
void ScoreCounter::GiveLastScore(float a) {
  score += static_cast<float>(Whole(a));
  int paid = Whole(2 * a);
  if (CurrencyManager* wallet = CurrencyManager::Instance()) wallet->AddCoins(paid);
  GameData::AddExp(paid);
  SessionData* s = SessionData::Instance();
  s->isToSave = true;
  switch (lastScoretype) {
    case Kind::drift:
      s->expDrift += paid;
      OnDrift.Invoke(static_cast<float>(paid));
      break;
    case Kind::airtime:
      s->expAir += paid;
      OnAir.Invoke(static_cast<float>(paid));
      break;
    case Kind::crash:
      // The crash event was raised when the crash happened.
      s->expCrush += paid;
      break;
    default:
      break;
  }
}

// An action of 9.9 points is dropped and leaves the multiplier unarmed.
void ScoreCounter::EndAction() {
  float a = currActionScore;
  currActionScore = 0;
  if (a >= 10) {
    GiveLastScore(a);
    multiplierTick = true;
  }
}

void ScoreCounter::ActionStep(Kind type, float points) {
  reseted = false;
  // The old action is banked before the type changes; the other way round its points would be
  // credited to the new kind.
  if (lastScoretype != type) {
    EndAction();
    lastScoretype = type;
  }
  delay2continue = 0;
  currActionScore += points;
  AddNoS(points);
  // Runs on every step past 10 points, but the multiplier rises once, as AddMultiplier uses up the
  // tick. The two parts are truncated separately, as banking does: 12.7 and 15.6 show 27.
  if (currActionScore >= 10) {
    AddMultiplier();
    ScoreCanvas::ShowScore(static_cast<float>(Whole(score) + Whole(currActionScore)), type,
                           multiplicator, (2 - delay2continue) * 0.5f);
  }
}

void ScoreCounter::OnFixedStep() {
  dm::VehicleController* car = carController.get();
  if (!car || !Scoring()) return;
  float dt = dm::Time::fixedDeltaTime();
  // Air first: a step both airborne and drifting ends the air action in favour of the drift.
  if (car->airtimeNow) ActionStep(Kind::airtime, 10 * dt);
  // At speed 100 a drift earns 12 points a second, so it needs about 0.83 s to reach the 10 that
  // count; air time needs a full second.
  if (car->driftingNow) ActionStep(Kind::drift, 0.12f * car->speed * dt);
  if (delay2continue >= delay2continue_refreshTime) {
    ResetScore();
  } else {
    delay2continue += dt;
    ScoreCanvas::UpdateComboTimer((2 - delay2continue) * 0.5f);
  }
}

// Showing and banking have different thresholds: damage 0.5 makes 5 points, which are displayed
// and sent to OnCrash but dropped when the action ends.
void ScoreCounter::CrashScore(float damage, dm::VehicleController* /*car*/) {
  if (!Scoring()) return;
  reseted = false;
  // Whatever ran before, a previous crash too, ends here; a crash never adds to another.
  EndAction();
  lastScoretype = Kind::crash;
  delay2continue = 0;
  float points = 10 * damage;
  currActionScore = points;
  AddNoS(points);
  if (points >= 3) {
    // Tested before the multiplier rises: of three 12-point crashes in a row, the second lifts it
    // to 2 and the third is the first to get a pop-up.
    if (multiplicator >= 2) ScoreCanvas::ShowCrash(points, Kind::crash);
    AddMultiplier();
    ScoreCanvas::ShowScore(static_cast<float>(Whole(score) + Whole(currActionScore)), Kind::crash,
                           multiplicator, 1.0f);  // the window starts full
  }
  OnCrash.Invoke(points);
}

// The division cancels CrashScore's factor of 10, so a reward of 50 becomes 50 points. A wrecked
// car still raises OnDestroyObject but scores nothing.
void ScoreCounter::CrashObject(float reward) {
  if (!SessionData::Exists() || !SessionData::Instance()->isGameStarted) return;
  OnDestroyObject.Invoke(reward);
  CrashScore(reward / 10, nullptr);
}

// Safe to call on every step after the window closes, as reseted stops the repeats. While the car
// is wrecked the combo is left as it stands.
void ScoreCounter::ResetScore() {
  if (reseted || Wrecked()) return;
  // Has to precede the total below, or the last action would be missing from it.
  if (currActionScore >= 10) GiveLastScore(currActionScore);
  if (dm::VehicleSettings::Instance().behaviorSelectedIndex != 0 && SessionData::Exists())
    dm::VehicleSceneManager::Get().SetBehavior(SessionData::Instance()->currentControlType);
  if (score >= 10) {
    int total = Whole(score);
    if (total > GameData::BestCombo()) {
      ScoreCanvas::ShowBestCombo(total);
      GameData::SetBestCombo(total);
      // score is zeroed before the delayed call runs, so the total is kept in oldScore for it.
      oldScore = total;
      Invoke(kDelayShowReward, 1.0f, [this] {
        ScoreCanvas::HideBestCombo();
        ScoreCanvas::ShowMoneyReward(static_cast<float>(oldScore));
      });
    } else {
      ScoreCanvas::ShowMoneyReward(static_cast<float>(total));
    }
  }
  ScoreCanvas::HideScore();
  multiplierTick = false;
  reseted = true;
  multiplicator = 1;
  currActionScore = 0;
  score = 0;
}

// ResetScore goes first because it may itself show pop-ups and schedule the delayed reward, which
// the following lines then take back.
void ScoreCounter::FailScore() {
  ResetScore();
  ScoreCanvas::HideBestCombo();
  ScoreCanvas::HideMoneyReward();
  CancelInvoke(kDelayShowReward);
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
