/*
 * Builds a column of four developer buttons under the given root, plus a separate object for the
 * screenshot feature, provided the setting is on. The look of the buttons comes from a table in
 * one loop, and each button's behaviour is attached afterwards by looking it up by name.
 */
#include "content/devtools_content.h"

#include "content/screen_parts.h"
#include "frontend/devtools/ButtonCheatCoins.h"
#include "frontend/devtools/ButtonCheatExp.h"
#include "frontend/devtools/ButtonTest.h"
#include "frontend/devtools/ScreenshotFeature.h"
#include "frontend/devtools/TestRAM.h"

namespace content {

using namespace dm;

void BuildDevTools(GameObject* root) {
  if (!Settings::GetBool("dev.tools", false)) return;
  GameObject* strip = screen::Node("DevTools", root, {-560, -120, 0});
  struct Entry {
    const char* name;
    const char* caption;
  };
  const Entry entries[] = {{"BtnCheatCoins", "+20 COINS"},
                           {"BtnCheatExp", "+20 EXP"},
                           {"BtnTest", "TEST"},
                           {"BtnTestRAM", "RAM"}};
  // The bound has to match the number of entries. Rows go downwards in steps of 50: y = 0, -50,
  // -100, -150.
  for (int i = 0; i < 4; ++i) {
    GameObject* go = screen::Node(entries[i].name, strip, {0, -50.0f * i, 0});
    screen::Picture(go, 110, 40, 60)->color = Color{0.45f, 0.1f, 0.35f, 1};
    go->AddComponent<ui::HitArea>();
    screen::Text(go, "Caption", entries[i].caption)->fontSize = 16;
  }
  // These names must match the table above, since the result of Find is used directly.
  strip->transform().Find("BtnCheatCoins")->gameObject()->AddComponent<ButtonCheatCoins>();
  strip->transform().Find("BtnCheatExp")->gameObject()->AddComponent<ButtonCheatExp>();
  strip->transform().Find("BtnTest")->gameObject()->AddComponent<ButtonTest>();
  strip->transform().Find("BtnTestRAM")->gameObject()->AddComponent<TestRAM>();
  // Created without a parent, so it is not part of the strip and hiding the strip does not affect
  // it.
  CreateObject("ScreenshotFeature")->AddComponent<ScreenshotFeature>();
}

}  // namespace content
