// The match interface's controller: HUD, start panel, countdown, pause, respawn splash, the
// wrong-way and death-timer notices, the restart, menu and next paths of every mode and the
// hand-over to the results panel. The mode managers and the car call it through the face the
// match declares for it (MatchHud::Current); the HUD's own pieces call it through Instance. It
// never listens to gameplay events.
#pragma once

#include <string>
#include <vector>

#include "gameplay/modes/MatchHud.h"
#include "platform/engine.h"
#include "platform/ui.h"

class BackGround;
class GameOverPanel;
class BonusTargetItem;
class ButtonReadyOnlineRace;

class InGameGUI : public MatchHud {
 public:
  // The scene's controller, set on creation.
  static dm::Ref<InGameGUI> Instance;

  dm::Ref<BackGround> splash;
  dm::Ref<ButtonReadyOnlineRace> btnReady;
  dm::Ref<dm::ui::Label> ping;
  dm::Ref<dm::GameObject> bonusTargetContainer;
  dm::TemplateRef bonusTargetItemPrefab;
  dm::TemplateRef pauseTargetItemPrefab;
  dm::Ref<dm::ui::Grid> bonusTargetParent;
  dm::Ref<dm::GameObject> pauseTargetContainer;
  dm::Ref<dm::ui::Grid> pauseTargetParent;
  dm::Ref<dm::ui::Label> onlineRoomName;
  dm::Ref<dm::ui::Label> onlinePlayersNum;
  dm::Ref<dm::ui::Label> enemiesNum;
  dm::Ref<dm::ui::Label> enemiesLeft;
  dm::Ref<dm::GameObject> checkPointsNum;
  dm::Ref<dm::GameObject> waitingForPlayers;
  dm::Ref<dm::GameObject> btnMap;
  dm::Ref<dm::GameObject> btnReset;
  dm::Ref<dm::GameObject> btnSlow;
  dm::Ref<dm::GameObject> btnControlType;
  dm::Ref<dm::GameObject> btnRespawn;
  dm::Ref<dm::GameObject> raceInfo;
  dm::Ref<dm::ui::Label> raceCountdown;
  dm::Ref<dm::ui::Label> racePosition;
  dm::Ref<dm::ui::Label> raceLaps;
  dm::Ref<dm::ui::Label> raceTimer;
  std::vector<dm::Ref<dm::GameObject>> raceStars;
  dm::Ref<dm::GameObject> rewardNotif;
  dm::Ref<dm::GameObject> bonusTargetNotif;
  dm::Ref<dm::GameObject> destroyedNotif;
  dm::Ref<dm::ui::Label> notifText;
  dm::Ref<dm::GameObject> questCompletedNotif;
  dm::Ref<dm::ui::Label> tmpReward;
  dm::Ref<dm::ui::Label> tmpRewardTxt;
  dm::Ref<dm::GameObject> trialTimer;
  dm::Ref<dm::GameObject> wrongDir;
  dm::Ref<dm::ui::Label> wrongDirText;
  dm::Ref<dm::GameObject> deathTimer;
  dm::Ref<dm::ui::Label> deathTimerText;
  dm::Ref<dm::GameObject> distance;
  dm::Ref<dm::GameObject> combo;
  dm::Ref<dm::GameObject> coinsCollected;
  dm::Ref<dm::ui::Label> coinsCollectedTxt;
  dm::Ref<dm::GameObject> controlButtons;
  dm::Ref<dm::GameObject> dragLock;
  dm::Ref<dm::GameObject> playStart;
  dm::Ref<dm::GameObject> popupHUD;
  dm::Ref<dm::GameObject> popupPause;
  dm::Ref<dm::GameObject> buttonRestartPause;
  dm::Ref<GameOverPanel> gameOverPanel;
  bool isSplashOn = false;
  dm::RoutineHandle splashRoutine;
  dm::Color goColor{1, 0.8f, 0.1f, 1};
  dm::Ref<dm::ui::TweenScale> raceCountdownScaler;
  float oldTS = 1;

  void ShowHUD(bool f) override;
  void StartGame();
  void SetCountDownText(int val) override;
  void StartRace() override;
  void StartDerby() override { StartRace(); }
  void StartFreemode() override { StartRace(); }
  void PauseOpen() override;
  void PauseClose();
  void UpdateButtonRestartPause() override;
  void HideOnlineWaiting(bool roomNameToo) override;
  void HideAllGUI();
  void ButtonRestart();
  void ButtonMenu();
  void ButtonNext();
  void ButtonX2();
  void ShowGameOver(bool isWin, int stars, int oldStars) override;
  void ShowWrongDirection(float timer) override;
  void HideWrongDirection() override;
  void ShowDeathTimer(float timer) override;
  void HideDeathTimer() override;
  void TryShowSplash() override;
  void ShowCoinsCounter() override;
  void SetCoinsCollected(const std::string& text) override;
  BonusTargetItem* InstantiateBonusTargetItem() override;
  BonusTargetItem* InstantiatePauseTargetItem() override;
  // The bonus targets' blocks and notice, as the match's targets reach them.
  void HideBonusTargets() override;
  void RepositionPauseTargets() override;
  bool ShowBonusNotice() override;
  bool ShowDailyNotice() override;

  // Notices nothing shows any more (the game's notices go through InGameNotifications).
  void TweenBonusTarget();
  void ShowTmpReward(int amount);
  void ShowNotificationDestroyed(const std::string& who, const std::string& by);
  void ShowNotificationCoin(const std::string& who);

  // The race HUD, as the race manager drives it.
  void ShowOnlineRoomName() override;
  void ShowRaceHud() override;
  void HideRaceHud() override;
  bool CountdownShown() const override;
  void HideCountdown() override;
  bool RacePositionShown() const override;
  void SetRacePosition(int place, int cars) override;
  bool RaceLapsShown() const override;
  void SetRaceLaps(int lap, int laps) override;
  void SetRaceTime(float seconds, const std::vector<float>& timeReqs) override;
  void ShowNewRecord() override;
  void SetEnemyCaption(const std::string& caption) override;
  void ShowEnemyCounter(bool shown) override;
  bool EnemyCounterShown() const override;
  void SetEnemyCount(int value) override;
  void ShowDerbyCountdown() override;

  // The pause popup is open (its time scale and sound are held).
  bool pauseOpen() const { return pauseOpen_; }

  void OnCreate() override;
  void OnStart() override;

 private:
  dm::Routine Splash();
  dm::Routine LoadNextFrame(bool menu);
  void RestoreMatchSound();
  bool pauseOpen_ = false;
};
