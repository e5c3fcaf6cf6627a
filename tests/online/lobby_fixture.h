// The menu's online page on a headless engine, against a room service in the test's own
// process: the page as the menu builds it, the other players as kit clients pumped here, and
// the match scenes the rooms name as bare scenes (what the lobby loads, not the match itself).
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "content/lobby_content.h"
#include "content/state_content.h"
#include "online/OnlineManager.h"
#include "platform/network.h"
#include "platform/ui.h"
#include "state/GameData.h"
#include "state/GameHooks.h"
#include "tests/server/rooms_harness.h"
#include "tests/state/state_fixture.h"

namespace lobbytest {

namespace drv = dm::ui::driver;

// The page's paths.
inline const std::string kPage = "UI/Online/Page";
inline const std::string kLobby = kPage + "/Lobby";
inline const std::string kFriends = kPage + "/Friends";

// Builds the online page in a bare menu: a UI root, the menu's mode popup and popup layer, and
// the loading overlay. What the menu's other screens would do is recorded.
struct Menu {
  std::function<void()> drive;  // the garage's drive button, once bound
  int garageOpened = 0, garageEntrances = 0, noInternet = 0;
  std::vector<std::string> failures;
  OnlineManager* manager = nullptr;

  void Build() {
    dm::GameObject* ui = dm::CreateObject("UI");
    ui->AddComponent<dm::ui::Root>();
    dm::GameObject* modes = dm::CreateObject("Modes", &ui->transform());
    dm::GameObject* common = dm::CreateObject("Common", &ui->transform());
    BuildLoadingScreen();
    LobbyScreenLinks links;
    links.modesPopup = modes;
    links.commonPopup = common;
    links.openGarageToDrive = [this](std::function<void()> d) {
      ++garageOpened;
      drive = std::move(d);
    };
    links.replayGarageEntrance = [this] { ++garageEntrances; };
    manager = BuildLobbyScreens(ui, links);
    GameHooks::openNoInternetPopup = [this] { return ++noInternet, true; };
    GameHooks::openFailurePopup = [this](const std::string& key) {
      failures.push_back(key);
      return true;
    };
  }
};

// The bare menu with its online page on a fresh engine; the service is the caller's.
class LobbyScene : public dmtest::StateTest {
 protected:
  void SetUp() override {
    StateTest::SetUp();
    dm::Settings::Set("net.timeout_ms", "2000");
    dm::Settings::Set("device.internet", "lan");
    dm::Settings::Set("device.id", "A1B2C3D4-device");
    for (const auto& scene : GameData::SceneData().scenesInfos)
      engine().RegisterScene({scene.name, [] { dm::CreateObject("MatchScene"); }});
    engine().RegisterScene({"LobbyMenu", [this] { menu.Build(); }});
    ASSERT_TRUE(engine().LoadScene("LobbyMenu"));
    Frames(2);
    ASSERT_TRUE(OnlineManager::Instance);
  }
  void TearDown() override {
    dm::Network::Disconnect();
    StateTest::TearDown();
  }
  OnlineManager& m() { return *OnlineManager::Instance; }
  // Whatever else must run while the game steps (a service in this process).
  virtual void PumpOthers() {}

  // Steps the game (and the others) until done, in real time: the service is real.
  bool Run(const std::function<bool()>& done, double seconds = 5) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
      engine().Step();
      PumpOthers();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    return done();
  }
  // A game button's click lands a few frames after the tap.
  bool Tap(const std::string& path) {
    if (!drv::Tap(path)) return false;
    Frames(15);
    return true;
  }
  bool TapObject(dm::GameObject* go) {
    if (!go || !go->activeInHierarchy()) return false;
    if (dm::ui::pointer::Tap(drv::ScreenPoint(*go)) != go) return false;
    Frames(15);
    return true;
  }
  // Into the lobby through the online entry.
  void EnterLobby() {
    m().TryToConnect();
    ASSERT_TRUE(Run([] { return dm::Network::InLobby(); }));
    ASSERT_TRUE(Run([] { return drv::Visible(kLobby); }));
  }

  Menu menu;
};

// The page against a service in the test's own process, the other players kit clients.
class LobbyTest : public LobbyScene {
 protected:
  void SetUp() override {
    LobbyScene::SetUp();
    h = std::make_unique<roomstest::Harness>();
    dm::Settings::Set("net.server", "127.0.0.1:" + std::to_string(h->port()));
  }
  void TearDown() override {
    LobbyScene::TearDown();
    h.reset();
  }
  void PumpOthers() override {
    if (h) h->PumpOnce();
  }
  // Another player, in the lobby.
  roomstest::Harness::Peer& Other(const std::string& nick, const std::string& id) {
    roomstest::Harness::Peer& p = h->Add(nick, id);
    EXPECT_TRUE(p->JoinLobby());
    return p;
  }

  std::unique_ptr<roomstest::Harness> h;
};

}  // namespace lobbytest
