// The menu scene of the game's content, loaded straight (no start-up scene), with the widget
// driver at hand.
#pragma once

#include <string>

#include "content/content.h"
#include "frontend/menu/MenuPreferences.h"
#include "frontend/menu/ModeSelector.h"
#include "platform/ui.h"
#include "state/GameData.h"
#include "state/SessionData.h"
#include "tests/state/state_fixture.h"

namespace dmtest {

struct MenuTest : StateTest {
  void SetUp() override {
    StateTest::SetUp();
    RegisterContent(engine());
    // Online unless a test says otherwise: offline, every menu start but the first shows the
    // no-internet popup over the pages.
    dm::Settings::Set("device.internet", "lan");
    GameData::Load();
  }
  // Loads the menu (at the end of a frame) and runs its first frame.
  void OpenMenu() {
    ASSERT_TRUE(engine().LoadScene(GameData::SceneData().sceneMenu.name));
    Frames(2);
  }
  // A player's tap, then a frame for what it opened.
  bool Tap(const std::string& path) {
    bool landed = dm::ui::driver::Tap(path);
    Frames(1);
    return landed;
  }
  static bool Visible(const std::string& path) { return dm::ui::driver::Visible(path); }
  static SessionData& Session() { return *SessionData::Instance(); }
};

}  // namespace dmtest
