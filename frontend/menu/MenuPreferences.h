// The menu scene's start: every time the menu loads it puts the session back to an offline
// start, starts the menu music, applies the stored settings, reopens the page the match asked
// for and offers the daily-reward calendar.
#pragma once

#include "platform/engine.h"

class CustomButton;
class Settings;

class MenuPreferences : public dm::Component {
 public:
  // The menu's instance, set on creation.
  static dm::Ref<MenuPreferences> Instance;

  dm::Ref<Settings> settings;
  // The daily-reward popup the calendar opens when it holds none of its own.
  dm::Ref<dm::GameObject> dailyPopup;
  dm::Ref<CustomButton> buttonDrive;
  dm::Ref<CustomButton> buttonCareer;
  dm::Ref<CustomButton> buttonDerby;
  dm::Ref<CustomButton> buttonOnline;

  // Screen handler of the buttons that lead into the garage.
  static void SetIsStartFromGarage(bool f);
  // The daily-reward offer; also when the greeting closes.
  void TryOpenDailies();

  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;

 private:
  dm::Routine ReopenOnline();
  void OfferCalendar();
};
