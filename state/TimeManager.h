// The time source the daily-reward calendar waits for: set once per run, it takes the device's
// UTC clock. Made on first use, on a persistent object named "TimeManager".
#pragma once

#include <functional>

#include "platform/engine.h"

class TimeManager : public dm::Component {
 public:
  // The moment of the last setting (first taken when the time source is first used).
  static dm::WallClock::TimePoint utcStartTime;
  static dm::Ref<dm::GameObject> go;
  static dm::Ref<TimeManager> instance;
  // The time source was set in this run.
  bool serverTimeSet = false;

  static TimeManager* Instance();
  // Sets the time source from the device's clock and runs success, all within the call (fail is
  // never called).
  void GetUtcTimeAsync(const std::function<void()>& success, const std::function<void()>& fail);
  // The time of the last setting, moved on by the real time since then.
  dm::WallClock::TimePoint UtcNow() const;

 private:
  static double startRealtime_;  // the real time of the game at the last setting
};
