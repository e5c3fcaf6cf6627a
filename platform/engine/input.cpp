// Input: keys by name and the tilt sensor, with the per-frame edges.
#include <functional>
#include <set>
#include <string>
#include <string_view>

#include "platform/engine.h"

namespace dm {

namespace {
struct InputState {
  std::set<std::string, std::less<>> held, down, up;
  Vec3 accel{0, -1, 0};
};
InputState& In() {
  static InputState s;
  return s;
}
// Keys held belong to the run that saw them.
const EngineReset kInputReset([] { In() = InputState{}; });
}  // namespace

namespace Input {
bool GetKey(std::string_view k) {
  return In().held.count(k) > 0;
}
bool GetKeyDown(std::string_view k) {
  return In().down.count(k) > 0;
}
bool GetKeyUp(std::string_view k) {
  return In().up.count(k) > 0;
}
Vec3 acceleration() {
  return In().accel;
}
void SetKey(const std::string& k, bool d) {
  auto& s = In();
  if (d && !s.held.count(k)) {
    s.held.insert(k);
    s.down.insert(k);
  } else if (!d && s.held.count(k)) {
    s.held.erase(k);
    s.up.insert(k);
  }
}
void SetAcceleration(Vec3 a) {
  In().accel = a;
}
void EndFrame() {
  In().down.clear();
  In().up.clear();
}
void Reset() {
  In() = InputState{};
}
}  // namespace Input

}  // namespace dm
