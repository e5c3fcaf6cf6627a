// The match HUD as the match's own logic drives it: the start of play, the results, and the race
// HUD the race manager keeps up to date (countdown, position, laps, timer and stars, the wrong-way
// sign, the new-record badge). The HUD stands on the match, so the match declares what it needs
// here and the HUD's controller (InGameGUI) fills it in; the callers keep the order and timing of
// their calls. A piece the HUD does not have is skipped.
#pragma once

#include <string>
#include <vector>

#include "platform/engine.h"

class BonusTargetItem;

class MatchHud : public dm::Component {
 public:
  // The scene's HUD, set when it is created.
  static dm::Ref<MatchHud> Current;

  // Play has started: the buttons of a race or derby, or of a free ride.
  virtual void StartRace() = 0;
  virtual void StartFreemode() = 0;
  // The end of the match: the results (or the wreck) take over from the HUD.
  virtual void ShowGameOver(bool isWin, int stars, int oldStars) = 0;
  // Online: the room's name is shown from the bootstrap on.
  virtual void ShowOnlineRoomName() = 0;

  // The race HUD at the countdown's start: race info, trial timer, the countdown at 4, position
  // and laps.
  virtual void ShowRaceHud() = 0;
  // At the finish: race info, position and laps go.
  virtual void HideRaceHud() = 0;
  // The countdown as it stands; its number (0 shows the "go").
  virtual bool CountdownShown() const = 0;
  virtual void SetCountDownText(int val) = 0;
  // The countdown ends: its "go" stays a moment longer while the countdown itself goes.
  virtual void HideCountdown() = 0;
  virtual bool RacePositionShown() const = 0;
  // "place/cars".
  virtual void SetRacePosition(int place, int cars) = 0;
  virtual bool RaceLapsShown() const = 0;
  // The lap being driven out of the race's laps.
  virtual void SetRaceLaps(int lap, int laps) = 0;
  // The race clock, and the star of each time limit the clock is still within.
  virtual void SetRaceTime(float seconds, const std::vector<float>& timeReqs) = 0;
  virtual void ShowWrongDirection(float timer) = 0;
  virtual void HideWrongDirection() = 0;
  // The results' new-best-time badge.
  virtual void ShowNewRecord() = 0;

  // The derby HUD: the enemy counter's caption, whether it shows and its value; the countdown
  // shown at 4; the derby's start of play; the idle-death timer with the seconds left.
  virtual void SetEnemyCaption(const std::string& /*caption*/) {}
  virtual void ShowEnemyCounter(bool /*shown*/) {}
  virtual bool EnemyCounterShown() const { return false; }
  virtual void SetEnemyCount(int /*value*/) {}
  virtual void ShowDerbyCountdown() {}
  virtual void StartDerby() { StartRace(); }
  virtual void ShowDeathTimer(float /*timer*/) {}
  virtual void HideDeathTimer() {}
  // The pause popup (a bonus-target row's pause button opens it).
  virtual void PauseOpen() {}
  // Online, at the start of a race or classic derby: the respawn button and the
  // waiting-for-players panel go, and the room's name with them when asked; the pause's restart
  // is greyed out once such a match has started.
  virtual void HideOnlineWaiting(bool /*roomNameToo*/) {}
  virtual void UpdateButtonRestartPause() {}
  // The bonus-target rows: a new row from the HUD's (the pause popup's) template under its grid,
  // the grid laid out again; null without one. The HUD's and the pause popup's target blocks go
  // when the match has no targets; the pause grid is laid out again after a change.
  virtual BonusTargetItem* InstantiateBonusTargetItem() { return nullptr; }
  virtual BonusTargetItem* InstantiatePauseTargetItem() { return nullptr; }
  virtual void HideBonusTargets() {}
  virtual void RepositionPauseTargets() {}
  // The notices of a bonus target reached and of a daily quest done; false when the match has no
  // notices.
  virtual bool ShowBonusNotice() { return false; }
  virtual bool ShowDailyNotice() { return false; }
  // The HUD shown or hidden (the water hides it while the player's car goes under); the respawn
  // splash.
  virtual void ShowHUD(bool /*f*/) {}
  virtual void TryShowSplash() {}
  // Free ride's coin counter: shown, and its "collected/all" text.
  virtual void ShowCoinsCounter() {}
  virtual void SetCoinsCollected(const std::string& /*text*/) {}
};
