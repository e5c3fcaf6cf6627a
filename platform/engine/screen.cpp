// The screen's size in pixels.

#include "platform/engine.h"

namespace dm {

namespace {
constexpr int kDefaultScreenW = 1280, kDefaultScreenH = 720;
int g_screenW = kDefaultScreenW, g_screenH = kDefaultScreenH;
// The window's size belongs to the run that saw it; headless, it is the default.
const EngineReset kScreenReset([] {
  g_screenW = kDefaultScreenW;
  g_screenH = kDefaultScreenH;
});
}  // namespace

namespace Screen {
int width() {
  return g_screenW;
}
int height() {
  return g_screenH;
}
void SetSize(int w, int h) {
  if (w > 0 && h > 0) {
    g_screenW = w;
    g_screenH = h;
  }
}
}  // namespace Screen

}  // namespace dm
