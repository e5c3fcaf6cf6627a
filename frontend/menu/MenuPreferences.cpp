/*
 * Starts the main menu, returns the player to the page they left for a match, and decides whether
 * to offer the daily reward. OnStart resets the session, replays button presses for the remembered
 * page and then tries the offer. That offer needs a connection and the server's time, so it may
 * arrive later through a callback.
 */
#include "frontend/menu/MenuPreferences.h"

#include "frontend/widgets/CustomButton.h"
#include "frontend/widgets/PopupManager.h"
#include "platform/vehicle.h"
#include "state/GameConstants.h"
#include "state/GameData.h"
#include "state/MusicManager.h"
#include "state/SessionData.h"
#include "state/Settings.h"
#include "state/TimeManager.h"

dm::Ref<MenuPreferences> MenuPreferences::Instance;

namespace {
// The comma expression registers the reset during static initialization; the lambda needs no
// capture because Instance is static.
[[maybe_unused]] const bool kResetRegistered =
    (dm::RegisterEngineReset([] { MenuPreferences::Instance.reset(); }), true);

void Press(const dm::Ref<CustomButton>& b) {
  if (b) b->PublicOnClick();
}
}  // namespace

void MenuPreferences::OnCreate() {
  Instance = this;
}

void MenuPreferences::OnDestroy() {
  // If a newer menu has already taken Instance, the old one's destruction must not clear it.
  if (Instance.get() == this) Instance.reset();
}

void MenuPreferences::SetIsStartFromGarage(bool f) {
  SessionData::Instance()->isStartFromGarage = f;
}

void MenuPreferences::OnStart() {
  SessionData& s = *SessionData::Instance();
  // Mode, stage and race left from the last match are cleared before the buttons below are
  // pressed, so what those presses choose is not overwritten.
  s.MultiplayerMode = false;
  s.currentStage = 0;
  s.currentRace = 0;
  // A match may have ended while time was slowed or stopped.
  dm::Time::SetTimeScale(1);

  if (MusicManager* music = MusicManager::Instance()) music->PlayMenuMusic();
  if (settings) settings->ReadSettings();

  // Pages are nested, so the drive button is pressed before the button of the page inside it.
  switch (s.lastMenuState) {
    case SessionData::LastMenuState::Online:
      Press(buttonDrive);
      StartRoutine(ReopenOnline());
      break;
    case SessionData::LastMenuState::Derby:
      Press(buttonDrive);
      Press(buttonDerby);
      break;
    case SessionData::LastMenuState::Career:
      Press(buttonDrive);
      Press(buttonCareer);
      break;
    case SessionData::LastMenuState::MainPage:
      break;
  }
  // Used once: without this reset the next menu start would jump to the same page again.
  s.lastMenuState = SessionData::LastMenuState::MainPage;

  dm::VehicleSettings::Instance().mobileControllerEnabled = true;

  // No daily-reward offer on the very first start of a fresh install.
  if (dm::Prefs::GetInt(GameConstants::FirstTimeKey, 1) == 1 && GameData::Money() == 0) {
    // The flag is cleared here too, so a later start with no money still gets the offer. This time
    // the offer can follow when the greeting closes.
    dm::Prefs::SetInt(GameConstants::FirstTimeKey, 0);
    return;
  }
  TryOpenDailies();
}

dm::Routine MenuPreferences::ReopenOnline() {
  // The online panel opens once the mode page has had a frame and a physics step to stand.
  co_await dm::NextFrame();
  co_await dm::NextFixedStep();
  Press(buttonOnline);
}

void MenuPreferences::TryOpenDailies() {
  if (!GameData::CheckInternetAvailability()) {
    if (PopupManager* popups = PopupManager::Instance.get()) popups->ShowNoInternet();
    return;
  }
  // One offer per session: CloseHelloScreen also calls this method, and a second call ends here.
  if (SessionData::Instance()->DailyRewardWasShown) return;
  TimeManager* time = TimeManager::Instance();
  // A known server time lets the calendar open at once; otherwise it waits for the request.
  if (time->serverTimeSet) {
    OfferCalendar();
    return;
  }
  // The menu may be destroyed before the answer comes, so the callback holds a Ref and checks it
  // instead of using this.
  dm::Ref<MenuPreferences> self(this);
  time->GetUtcTimeAsync(
      [self] {
        if (MenuPreferences* m = self.get()) m->OfferCalendar();
      },
      [] {
        if (PopupManager* popups = PopupManager::Instance.get())
          if (NoInternetPopup* p = popups->noInternetPopup.get()) p->Show();
      });
}

void MenuPreferences::OfferCalendar() {
  GameData::ShowSessionFirstDailyRewardPopup(dailyPopup.get());
}
