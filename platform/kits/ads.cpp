/*
 * Plays the part of a rewarded video service whose outcomes are read from settings. After a
 * successful Initialize, ShowRewardedVideo answers at once when no delay is set; otherwise it puts
 * a VideoClock on a persistent object, which answers when its time is up. Both work on one shared
 * State, and a clock reports only while its id equals the showId there.
 */
#include "platform/ads.h"

#include "platform/engine.h"

namespace dm::Ads {
namespace {
struct State {
  bool initialized = false;
  bool showing = false;
  int shown = 0;
  uint64_t showId = 0;
};
State& S() {
  static State s;
  return s;
}
// A new engine starts with the service not initialised and no video showing.
const EngineReset kReset([] { S() = State{}; });

// Counts a delayed video down in real time on the frame loop; gone with the engine.
class VideoClock : public Component {
 public:
  double length = 0, elapsed = 0;
  uint64_t id = 0;
  std::function<void(bool)> done;
  void OnUpdate() override {
    elapsed += Engine::Get().unscaledDeltaTime();
    if (!SpanElapsed(elapsed, length)) return;
    auto fn = std::move(done);
    done = nullptr;
    bool current = S().showId == id;
    // Cleared before the callback runs, so the callback can ask for another video straight away;
    // availability is refused while showing is set.
    if (current) S().showing = false;
    Destroy(gameObject());
    // Read when the video ends, so a change made while it runs still counts.
    if (current && fn) fn(Settings::GetBool("ads.watched", true));
  }
};
}  // namespace

void Initialize(std::function<void(bool ok)> done) {
  bool ok = Settings::GetBool("ads.init_ok", true);
  S().initialized = ok;
  if (done) done(ok);
}
bool IsInitialized() {
  return S().initialized;
}

bool IsRewardedVideoAvailable() {
  return S().initialized && !S().showing && Settings::GetBool("ads.available", true);
}

void ShowRewardedVideo(std::function<void(bool watched)> done) {
  if (!IsRewardedVideoAvailable()) {
    if (done) done(false);
    return;
  }
  auto& s = S();
  // Refused requests have returned by now, so only accepted ones are counted.
  ++s.shown;
  float delay = Settings::GetFloat("ads.delay", 0);
  // Without an engine no frame loop would drive the clock, so the answer comes before this call
  // returns and showing is never set.
  if (delay <= 0 || !Engine::Exists()) {
    if (done) done(Settings::GetBool("ads.watched", true));
    return;
  }
  s.showing = true;
  GameObject* go = CreateObject("AdsVideo");
  MakePersistent(go);
  auto* clock = go->AddComponent<VideoClock>();
  clock->length = delay;
  clock->id = ++s.showId;
  clock->done = std::move(done);
}

bool IsShowing() {
  return S().showing;
}
int ShownCount() {
  return S().shown;
}
void Reset() {
  S() = State{};
}

}  // namespace dm::Ads
