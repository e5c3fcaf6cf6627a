#include "platform/social.h"

#include "platform/engine.h"

namespace dm::Social {
namespace {
struct State {
  bool initialized = false;
  int activations = 0;
  std::function<void(bool)> onVisibility;
};
State& S() {
  static State s;
  return s;
}
// A new engine starts with the service not initialised and no visibility handler.
const EngineReset kReset([] { S() = State{}; });
}  // namespace

bool IsInitialized() {
  return S().initialized;
}
void Init(std::function<void()> done, std::function<void(bool shown)> onVisibility) {
  S().onVisibility = std::move(onVisibility);
  S().initialized = Settings::GetBool("social.init_ok", true);
  if (done) done();
}
void ActivateApp() {
  if (S().initialized) ++S().activations;
}
int Activations() {
  return S().activations;
}
void Reset() {
  S() = State{};
}

}  // namespace dm::Social
