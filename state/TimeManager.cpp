/*
 * Keeps time as a pair of readings taken together, the device's UTC clock and the engine's real
 * time since startup. The current time is the first reading plus the real time passed since the
 * second, so a device clock changed in between does not shift it. Instance() takes the pair when
 * it makes the object and GetUtcTimeAsync() takes it afresh.
 */
#include "state/TimeManager.h"

#include <chrono>

#include "state/GameHooks.h"

dm::WallClock::TimePoint TimeManager::utcStartTime;
dm::Ref<dm::GameObject> TimeManager::go;
dm::Ref<TimeManager> TimeManager::instance;
double TimeManager::startRealtime_ = 0;

namespace {
void ForgetTimeSource() {
  TimeManager::go.reset();
  TimeManager::instance.reset();
  TimeManager::utcStartTime = {};
}
// A new engine starts with the time source unset and not made yet.
[[maybe_unused]] const bool kResetRegistered = (dm::RegisterEngineReset(&ForgetTimeSource), true);
}  // namespace

TimeManager* TimeManager::Instance() {
  if (!instance) {
    dm::GameObject* obj = dm::CreateObject("TimeManager");
    dm::MakePersistent(obj);
    go = obj;
    instance = obj->AddComponent<TimeManager>();
    utcStartTime = dm::WallClock::UtcNow();
    startRealtime_ = dm::Engine::Get().realtimeSinceStartup();
  }
  return instance.get();
}

void TimeManager::GetUtcTimeAsync(const std::function<void()>& success,
                                  const std::function<void()>& /*fail*/) {
  // True only when the hook is set and reports true, so the closing call below is made only for
  // that case.
  bool popup = GameHooks::showConnectingPopup && GameHooks::showConnectingPopup(true);
  utcStartTime = dm::WallClock::UtcNow();
  startRealtime_ = dm::Engine::Get().realtimeSinceStartup();
  serverTimeSet = true;
  dm::Log::Info("[TimeManager] time source set: " + dm::WallClock::Format(utcStartTime));
  if (popup) GameHooks::showConnectingPopup(false);
  if (success) success();
}

dm::WallClock::TimePoint TimeManager::UtcNow() const {
  double since = dm::Engine::Get().realtimeSinceStartup() - startRealtime_;
  return utcStartTime + std::chrono::duration_cast<dm::WallClock::TimePoint::duration>(
                            std::chrono::duration<double>(since));
}
