/*
 * Runs the match's HUD: it switches panels, writes the race, derby and coin labels, and handles
 * the pause and result buttons. OnStart shows the start panel, StartGame swaps it for the HUD, and
 * ShowGameOver takes the HUD down and hands over to GameOverPanel, whose automatic respawn comes
 * back through ButtonRestart. PauseOpen and PauseClose share the saved time scale, and isSplashOn
 * holds the driving controls back while the respawn splash plays. Ways out to another scene call
 * RestoreMatchSound before loading.
 */
#include "frontend/hud/InGameGUI.h"

#include "frontend/hud/GameOverPanel.h"
#include "frontend/hud/InGameNotifications.h"
#include "frontend/hud/MatchLinks.h"
#include "frontend/hud/OnlinePlayerList.h"
#include "frontend/widgets/PopupManager.h"
#include "gameplay/scoring/BonusTargetItem.h"
#include "gameplay/scoring/QuestsScreen.h"
#include "platform/localization.h"
#include "platform/network.h"
#include "platform/sound.h"
#include "platform/vehicle.h"
#include "state/CurrencyManager.h"
#include "state/GameConstants.h"
#include "state/GameData.h"
#include "state/LoadingScreen.h"
#include "state/SceneLoader.h"
#include "state/SessionData.h"

dm::Ref<InGameGUI> InGameGUI::Instance;

namespace {

void ForgetHud() {
  InGameGUI::Instance.reset();
}
// A new engine starts without the last run's HUD.
[[maybe_unused]] const bool kResetRegistered = (dm::RegisterEngineReset(&ForgetHud), true);

void SetShown(const dm::Ref<dm::GameObject>& go, bool on) {
  if (go) go->SetActive(on);
}

bool Shown(const dm::Ref<dm::GameObject>& go) {
  return go && go->activeSelf();
}

// This asks about the whole parent chain, where Shown asks only about the object's own switch: a
// label left on under a hidden parent does not count as shown.
bool LabelShown(const dm::Ref<dm::ui::Label>& l) {
  return l && l->gameObject()->activeInHierarchy();
}

void SetLabelShown(const dm::Ref<dm::ui::Label>& l, bool on) {
  if (l) l->gameObject()->SetActive(on);
}

SessionData& Session() {
  return *SessionData::Instance();
}

// The match's sound is two mixers: the effects, and the vehicle kit's that the car sounds play
// through, which follows every value of the effects' fade.
void FadeMatchSound(float target, float seconds) {
  dm::AudioMixer::FadeFloat("volume", target, seconds, true, [](float v) {
    dm::VehicleSettings::Instance().audioMixer.SetFloat("volume", v);
  });
}

}  // namespace

void InGameGUI::OnCreate() {
  Instance = this;
  Current = this;
}

void InGameGUI::OnStart() {
  ShowHUD(false);
  SetShown(playStart, true);
  MatchLinks::FlyCameraOn();
  SetShown(btnReset, false);
  SetShown(btnSlow, false);
  SetShown(btnControlType, false);
  SessionData& s = Session();
  // An online race or derby begins by waiting for players, with the respawn and control-type
  // buttons available. HideOnlineWaiting and StartRace take the respawn button away again.
  if (s.MultiplayerMode && s.multiMode != SessionData::MultiMode::Freeride) {
    SetShown(waitingForPlayers, true);
    SetShown(btnRespawn, true);
    SetShown(btnControlType, true);
  }
}

void InGameGUI::ShowHUD(bool f) {
  SetShown(popupHUD, f);
  // The controls stay off while the splash plays, even with the HUD open; Splash calls ShowHUD
  // again at its end to bring them back.
  SetShown(controlButtons, f && !isSplashOn);
}

void InGameGUI::StartGame() {
  ShowHUD(true);
  SetShown(playStart, false);
  MatchLinks::FlyCameraOff();
}

void InGameGUI::SetCountDownText(int val) {
  if (!raceCountdown) return;
  // Looked up on the first count and kept for the later ones.
  if (!raceCountdownScaler) raceCountdownScaler = raceCountdown->GetComponent<dm::ui::TweenScale>();
  raceCountdown->text = std::to_string(val);
  // Zero is the start signal: the number gives way to the translated "go" with its own colour and
  // the long sound.
  if (val != 0) {
    raceCountdown->color = dm::Color{1, 1, 1, 1};
    dm::Sound::PlayUISound("UI_countdown_short", 1);
  } else {
    raceCountdown->text = dm::Texts::Get("go");
    raceCountdown->color = goColor;
    dm::Sound::PlayUISound("UI_countdown_long", 1);
  }
  // Rewound before each play, so every count gets the full animation even if the last one has not
  // finished.
  if (raceCountdownScaler) {
    raceCountdownScaler->ResetToBeginning();
    raceCountdownScaler->PlayForward();
  }
}

void InGameGUI::StartRace() {
  SetShown(btnRespawn, false);
  SetShown(btnReset, true);
  SetShown(btnControlType, true);
  if (!Session().MultiplayerMode) MatchLinks::ResetTrickExp();
}

void InGameGUI::PauseOpen() {
  SessionData& s = Session();
  // A second open while the pause stands (a bonus-target row's pause button) must not take
  // the pause's own time scale 0 as the one to give back.
  if (!pauseOpen_) oldTS = dm::Time::timeScale();
  pauseOpen_ = true;
  // Online, the match goes on behind the pause, so time is stopped and the sound faded only
  // offline. The old scale has to be read before this line sets it to 0.
  if (!s.MultiplayerMode) dm::Time::SetTimeScale(0);
  SetShown(popupPause, true);
  ShowHUD(false);
  if (!s.MultiplayerMode) FadeMatchSound(-80, 1);
  if (s.isToSave) GameData::Save(false);
}

void InGameGUI::PauseClose() {
  // Gives back the scale saved when the pause opened: a match paused at 0.5 goes on at 0.5, not at
  // full speed.
  dm::Time::SetTimeScale(oldTS);
  pauseOpen_ = false;
  SetShown(popupPause, false);
  ShowHUD(true);
  GameData::SetVolumeToMixers();
}

void InGameGUI::UpdateButtonRestartPause() {
  SessionData& s = Session();
  if (!s.MultiplayerMode || !s.isGameStarted) return;
  // Once an online race or classic derby has started it cannot be restarted from the pause, so the
  // button is faded and stops taking taps. This method only locks; it does not unlock in other
  // modes.
  bool locked = s.multiMode == SessionData::MultiMode::Race ||
                (s.multiMode == SessionData::MultiMode::Derby &&
                 s.derbyMode == SessionData::DerbyMode::Classic);
  if (!locked || !buttonRestartPause) return;
  if (auto* sprite = buttonRestartPause->GetComponent<dm::ui::Sprite>())
    sprite->SetAlpha(GameConstants::fadedAlpha);
  if (auto* hit = buttonRestartPause->GetComponent<dm::ui::HitArea>()) hit->SetEnabled(false);
}

void InGameGUI::HideAllGUI() {
  if (gameOverPanel) SetShown(gameOverPanel->popupGameOver, false);
  SetShown(popupPause, false);
  ShowHUD(false);
}

void InGameGUI::RestoreMatchSound() {
  // The pause fades both mixers down and nothing closes it on the way to a new scene: the next
  // match starts at the stored volume, not at the pause's mute.
  float v = GameData::ValueToVolume(GameData::VolumeFx(), 0);
  dm::AudioMixer::SetFloat("volume", v);
  dm::VehicleSettings::Instance().audioMixer.SetFloat("volume", v);
  FadeMatchSound(v, 0.5f);  // replaces the pause's running fade
  pauseOpen_ = false;
}

// A restart depends on the mode: online play and offline freeride respawn the car in the running
// scene, while the other offline modes reload the level and return early. GameOverPanel also calls
// this after a loss that does not end the match.
void InGameGUI::ButtonRestart() {
  MatchLinks::HideTrickScore();
  SessionData& s = Session();
  if (s.MultiplayerMode) {
    // In deathmatch a living car is only wrecked here. A call made when the car is no longer alive
    // passes this check and respawns it.
    if (s.multiMode == SessionData::MultiMode::Derby &&
        s.derbyMode == SessionData::DerbyMode::Deathmatch && MatchLinks::PlayerCarAlive()) {
      MatchLinks::WreckPlayerCar();
      return;
    }
    TryShowSplash();
    MatchLinks::RespawnPlayerOnline();
  } else if (s.singleMode == SessionData::SingleMode::Freeride) {
    TryShowSplash();
    MatchLinks::RespawnPlayerOffline();
  } else {
    HideAllGUI();
    RestoreMatchSound();
    if (LoadingScreen::Instance()) StartRoutine(LoadNextFrame(false));
    return;
  }
  MatchLinks::HideCamera();
  // Both respawn paths end here. ShowGameOver cleared isGameOn, so it is set again, and PauseClose
  // brings the HUD back. TryShowSplash has to come earlier, so that this ShowHUD leaves the
  // controls hidden until the splash is over.
  s.isGameOn = true;
  PauseClose();
  if (gameOverPanel) SetShown(gameOverPanel->popupGameOver, false);
}

// The load starts one frame after the caller has hidden its panels and restored the sound.
dm::Routine InGameGUI::LoadNextFrame(bool menu) {
  co_await dm::NextFrame();
  if (menu)
    SceneLoader::LoadMenu();
  else
    SceneLoader::LoadLevelByName();
}

void InGameGUI::ButtonMenu() {
  SessionData& s = Session();
  if (s.MultiplayerMode) {
    s.lastMenuState = SessionData::LastMenuState::Online;
    dm::Network::LeaveRoom(true);
    dm::Network::Disconnect();
    dm::Time::SetTimeScale(1);
  }
  HideAllGUI();
  RestoreMatchSound();
  if (LoadingScreen::Instance()) StartRoutine(LoadNextFrame(true));
}

void InGameGUI::ButtonNext() {
  SessionData& s = Session();
  if (s.MultiplayerMode) {
    ButtonMenu();
    return;
  }
  auto& modes = GameData::ModesData().modes;
  // Each index is checked before it is used on the catalogue; one out of range leaves races null,
  // and the button then leads to the menu.
  int m = static_cast<int>(s.singleMode), st = s.currentStage, r = s.currentRace;
  const std::vector<ModeData>* races = nullptr;
  if (m >= 0 && m < static_cast<int>(modes.size()) && st >= 0 &&
      st < static_cast<int>(modes[m].stages.size()))
    races = &modes[m].stages[st].modesDatas;
  // There must be a race after this one and the player's level must reach its requirement. In a
  // stage of five races, r = 3 can open index 4, while r = 4 goes on to the menu.
  if (races && r >= 0 && r < static_cast<int>(races->size()) - 1 &&
      GameData::Level() >= (*races)[r + 1].levelNeed) {
    const auto& scenes = GameData::SceneData().scenesInfos;
    int map = (*races)[r + 1].mapIndex;
    if (map >= 0 && map < static_cast<int>(scenes.size())) {
      // The session moves on only once the map is known to exist; a bad index leaves it on the
      // finished race and falls through to the menu.
      s.currentRace = r + 1;
      RestoreMatchSound();
      SceneLoader::LoadLevelByName(scenes[map].name);
      return;
    }
    dm::Log::Error("next race names map " + std::to_string(map) +
                   ", which the scene catalogue does not hold");
  }
  // ButtonMenu sets its own menu state only online, so the one chosen here survives the call.
  if (s.singleMode == SessionData::SingleMode::Race)
    s.lastMenuState = SessionData::LastMenuState::Career;
  else if (s.singleMode == SessionData::SingleMode::Derby)
    s.lastMenuState = SessionData::LastMenuState::Derby;
  ButtonMenu();
}

void InGameGUI::ButtonX2() {
  CurrencyManager::Instance()->AdsX2Reward();
}

void InGameGUI::ShowGameOver(bool isWin, int stars, int oldStars) {
  // Saved before the show begins; the results routine saves again once the last combo has been
  // counted.
  GameData::Save(false);
  Session().isGameOn = false;
  ShowHUD(false);
  SetShown(popupPause, false);
  // The pause panel is hidden here without PauseClose, so the flag is cleared by hand. Left set,
  // it would make the next PauseOpen keep an outdated time scale.
  pauseOpen_ = false;
  if (QuestsScreen* quests = QuestsScreen::Current.get()) quests->HidePopup();
  if (OnlinePlayerList* list = OnlinePlayerList::Instance.get())
    SetShown(list->playerListPanel, false);
  if (gameOverPanel) gameOverPanel->ShowGameOver(isWin, stars, oldStars);
}

void InGameGUI::ShowOnlineRoomName() {
  SetLabelShown(onlineRoomName, true);
}

void InGameGUI::HideOnlineWaiting(bool roomNameToo) {
  SetShown(btnRespawn, false);
  SetShown(waitingForPlayers, false);
  if (roomNameToo) SetLabelShown(onlineRoomName, false);
}

void InGameGUI::ShowRaceHud() {
  SetShown(raceInfo, true);
  SetShown(trialTimer, true);
  if (raceCountdown) {
    SetLabelShown(raceCountdown, true);
    // The label reads 4 until SetCountDownText writes the first count.
    raceCountdown->text = "4";
  }
  SetLabelShown(racePosition, true);
  SetLabelShown(raceLaps, true);
}

void InGameGUI::HideRaceHud() {
  SetShown(raceInfo, false);
  SetLabelShown(racePosition, false);
  SetLabelShown(raceLaps, false);
}

bool InGameGUI::CountdownShown() const {
  return LabelShown(raceCountdown);
}

void InGameGUI::HideCountdown() {
  dm::ui::Label* label = raceCountdown.get();
  if (!label) return;
  // The "go" stays for half a second on a copy while the label itself goes.
  dm::GameObject* copy = dm::CreateObject(label->gameObject()->name, label->transform()->parent());
  copy->transform().SetLocalPosition(label->transform()->localPosition());
  copy->AddComponent<dm::ui::Label>()->text = label->text;
  // Because a copy carries the text for the last half second, the real label can go off at once
  // and CountdownShown turns false without delay.
  dm::Destroy(copy, 0.5f);
  label->gameObject()->SetActive(false);
}

bool InGameGUI::RacePositionShown() const {
  return LabelShown(racePosition);
}

void InGameGUI::SetRacePosition(int place, int cars) {
  if (racePosition) racePosition->text = std::to_string(place) + "/" + std::to_string(cars);
}

bool InGameGUI::RaceLapsShown() const {
  return LabelShown(raceLaps);
}

void InGameGUI::SetRaceLaps(int lap, int laps) {
  if (raceLaps)
    raceLaps->text =
        dm::Texts::Get("laps") + " " + std::to_string(lap) + "/" + std::to_string(laps);
}

void InGameGUI::SetRaceTime(float seconds, const std::vector<float>& timeReqs) {
  if (raceTimer) raceTimer->text = dm::ui::format::TimeSpan(seconds, "mm\\:ss\\:ff");
  // A star stays lit until its time limit is passed: with limits of 90, 75 and 60 at 70 seconds,
  // the first two are on and the third is off. Stars without a limit are off.
  for (size_t i = 0; i < raceStars.size(); ++i)
    if (dm::GameObject* star = raceStars[i].get())
      star->SetActive(i < timeReqs.size() && seconds <= timeReqs[i]);
}

void InGameGUI::ShowNewRecord() {
  if (gameOverPanel && gameOverPanel->newRecord) gameOverPanel->newRecord->SetActive(true);
}

void InGameGUI::SetEnemyCaption(const std::string& caption) {
  if (enemiesNum) enemiesNum->text = caption;
}

void InGameGUI::ShowEnemyCounter(bool shown) {
  SetLabelShown(enemiesNum, shown);
}

bool InGameGUI::EnemyCounterShown() const {
  return LabelShown(enemiesNum);
}

void InGameGUI::SetEnemyCount(int value) {
  if (enemiesLeft) enemiesLeft->text = std::to_string(value);
}

void InGameGUI::ShowDerbyCountdown() {
  if (!raceCountdown) return;
  SetLabelShown(raceCountdown, true);
  raceCountdown->text = "4";
}

void InGameGUI::ShowWrongDirection(float timer) {
  SetShown(wrongDir, true);
  if (wrongDirText) wrongDirText->text = dm::ui::format::Number(timer, "0");
}

void InGameGUI::HideWrongDirection() {
  SetShown(wrongDir, false);
}

void InGameGUI::ShowDeathTimer(float timer) {
  SetShown(deathTimer, true);
  if (deathTimerText) deathTimerText->text = dm::ui::format::Number(timer, "0");
}

void InGameGUI::HideDeathTimer() {
  SetShown(deathTimer, false);
}

void InGameGUI::ShowCoinsCounter() {
  SetShown(coinsCollected, true);
}

void InGameGUI::SetCoinsCollected(const std::string& text) {
  if (coinsCollectedTxt) coinsCollectedTxt->text = text;
}

void InGameGUI::TryShowSplash() {
  isSplashOn = true;
  // A splash still playing is stopped first; left running, it would clear isSplashOn and release
  // the controls in the middle of the new one.
  if (splashRoutine) StopRoutine(splashRoutine);
  splashRoutine = StartRoutine(Splash());
}

dm::Routine InGameGUI::Splash() {
  float tweenTime = splash ? splash->tweenTime : 0.3f;
  if (splash) {
    splash->gameObject()->SetActive(true);
    splash->Show(true);
  }
  // Real time keeps the splash at the same length in slow motion. With a tween of 0.3 it starts
  // back after 0.8 seconds and is gone 0.7 seconds later.
  co_await dm::WaitForRealSeconds(tweenTime + 0.5f);
  if (splash) splash->TweenBack();
  co_await dm::WaitForRealSeconds(tweenTime + 0.4f);
  if (splash) splash->gameObject()->SetActive(false);
  isSplashOn = false;
  splashRoutine = {};
  // Called after the flag is cleared, so the controls return. If a pause or the game over has
  // hidden the HUD meanwhile, it stays hidden.
  if (Shown(popupHUD)) ShowHUD(true);
}

namespace {
// Returns null when the template or grid is not set, or when the new row carries no
// BonusTargetItem. The grid is laid out again for each row added.
BonusTargetItem* MakeRow(const dm::TemplateRef& prefab, const dm::Ref<dm::ui::Grid>& grid) {
  if (!prefab || !grid) return nullptr;
  dm::GameObject* go = dm::Instantiate(*prefab, &grid->gameObject()->transform());
  grid->Reposition();
  return go->GetComponent<BonusTargetItem>();
}
}  // namespace

BonusTargetItem* InGameGUI::InstantiateBonusTargetItem() {
  return MakeRow(bonusTargetItemPrefab, bonusTargetParent);
}

BonusTargetItem* InGameGUI::InstantiatePauseTargetItem() {
  return MakeRow(pauseTargetItemPrefab, pauseTargetParent);
}

void InGameGUI::HideBonusTargets() {
  SetShown(bonusTargetContainer, false);
}

void InGameGUI::RepositionPauseTargets() {
  if (pauseTargetParent) pauseTargetParent->Reposition();
}

bool InGameGUI::ShowBonusNotice() {
  InGameNotifications* n = InGameNotifications::Instance.get();
  if (n) n->ShowBonus();
  // False tells the caller that there was no notification panel to show the notice on;
  // ShowDailyNotice answers the same way.
  return n != nullptr;
}

bool InGameGUI::ShowDailyNotice() {
  InGameNotifications* n = InGameNotifications::Instance.get();
  if (n) n->ShowDaily();
  return n != nullptr;
}

void InGameGUI::TweenBonusTarget() {
  InGameNotifications::Replay(bonusTargetNotif.get());
}

void InGameGUI::ShowTmpReward(int amount) {
  if (tmpReward) InGameNotifications::Replay(tmpReward->gameObject());
  if (tmpRewardTxt) tmpRewardTxt->text = std::to_string(amount);
}

void InGameGUI::ShowNotificationDestroyed(const std::string& who, const std::string& by) {
  InGameNotifications::Replay(destroyedNotif.get());
  // Players' names are typed by them: shown as typed, never read as markup.
  const std::string victim = dm::ui::EscapeMarkup(who);
  // An empty by means no one is credited, and the text ends after DESTROYED.
  if (notifText)
    notifText->text = by.empty() ? victim + " HAS BEEN DESTROYED"
                                 : victim + " HAS BEEN DESTROYED BY " + dm::ui::EscapeMarkup(by);
}

void InGameGUI::ShowNotificationCoin(const std::string& who) {
  InGameNotifications::Replay(destroyedNotif.get());
  if (notifText) notifText->text = dm::ui::EscapeMarkup(who) + " HAS PICKED UP A COIN!";
}
