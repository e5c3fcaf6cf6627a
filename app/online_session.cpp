#include "app/online_session.h"
#include "app/session_printer.h"

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/free_ride_autopilot.h"
#include "frontend/hud/GameOverPanel.h"
#include "frontend/hud/InGameGUI.h"
#include "gameplay/car/CarHealth.h"
#include "gameplay/car/CarNetwork.h"
#include "gameplay/modes/CarInfo.h"
#include "gameplay/modes/DerbyInfo.h"
#include "gameplay/modes/DerbyManager.h"
#include "gameplay/modes/RaceManager.h"
#include "gameplay/modes/RaceSettings.h"
#include "gameplay/modes/VehicleAiMembers.h"
#include "online/ButtonReadyOnlineRace.h"
#include "online/CoinOnline.h"
#include "online/DerbyHelper.h"
#include "online/FreemodeInfo.h"
#include "online/FreemodeManagerOnline.h"
#include "online/OnlineManager.h"
#include "platform/engine.h"
#include "platform/network.h"
#include "platform/ui.h"
#include "platform/vehicle.h"
#include "platform/vehicle/NavMesh.h"
#include "state/GameConstants.h"
#include "state/GameData.h"
#include "state/SceneData.h"
#include "state/SessionData.h"

namespace {

namespace drv = dm::ui::driver;
namespace Network = dm::Network;
namespace net = dm::net;

using Printer = SessionPrinter;

bool Visible(const dm::Ref<dm::GameObject>& go) {
  return go && go->activeInHierarchy();
}

std::string Join(const std::vector<std::string>& names) {
  std::string out;
  for (auto& n : names) out += (out.empty() ? "" : ", ") + n;
  return out.empty() ? "none" : out;
}

// The room's players by nickname, in join order (the slot order of the match).
std::vector<std::string> RoomNicknames() {
  std::vector<std::string> out;
  for (const net::Player& p : Network::PlayerList()) out.push_back(p.nickname);
  return out;
}

// Whose car this is: its owner's nickname online.
std::string OwnerOf(dm::Component* record) {
  if (!record) return "?";
  if (CarNetwork* net = record->GetComponent<CarNetwork>()) return net->OwnerNickName();
  return record->gameObject()->name;
}

// The kit's AI takes the wheel of the player's car: a race's waypoints, a derby's chase.
void GiveToAutopilot(dm::VehicleController* car) {
  auto* ai = car->gameObject()->AddComponent<dm::VehicleAiController>();
  VehicleAiMembers::Of(ai);
  const auto& gs = GameData::GameSettings();
  if (DerbyManager::Instance) {
    ai->navigationMode = dm::VehicleAiController::NavigationMode::ChaseTarget;
    ai->obstacleLayers = static_cast<int>(gs.obstacleLayerMask);
    return;
  }
  ai->navigationMode = dm::VehicleAiController::NavigationMode::FollowWaypoints;
  if (RaceManager* rm = RaceManager::instance())
    if (rm->currentSettings) ai->waypointsContainer = rm->currentSettings->waypointsContainer;
  ai->useRaycasts = gs.raceUseRaycast;
  ai->obstacleLayers = static_cast<int>(gs.raceObstacleMask);
  ai->raycastLength = gs.raceRayDistance;
  ai->raycastAngle = gs.raceRayAngle;
}

// An open room of the lobby for this map and mode that still has a place.
const net::RoomInfo* FindRoom(const std::string& mode, int race) {
  for (const auto& [name, r] : Network::RoomList()) {
    if (r.removed || !r.open || !r.visible || r.playerCount >= r.maxPlayers) continue;
    if (net::GetString(r.props, "Mode") != mode || net::GetInt(r.props, "Race", -1) != race)
      continue;
    if (mode == "DERBY" && net::GetInt(r.props, "DerbyMode") != 0) continue;
    return &r;
  }
  return nullptr;
}

// Why the service turned a join down, when it did.
struct JoinWatch : net::Listener {
  std::string failure;
  void OnJoinRoomFailed(net::JoinError, const std::string& message) override { failure = message; }
};

}  // namespace

int RunOnlineSession(dm::Engine& engine, const SessionOptions& opt, std::FILE* out) {
  Printer say(engine, out);
  const double limit = engine.unscaledTime() + opt.limitSeconds;
  // The others play in real time on their own machines: the virtual clock keeps pace with the
  // wall clock (sped up by the setting, alike on every client), so a remote car's stream is as
  // fresh in game time as it is in real time.
  const double pace =
      std::max(0.1, static_cast<double>(dm::Settings::GetFloat("app.online_pace", 1)));
  const auto wallStart = std::chrono::steady_clock::now();
  const double gameStart = engine.unscaledTime();
  double gameTime = 0;
  // A free ride has no end of its own: it lasts its --seconds from the start, not from the run's
  // first frame, so the wait for the room does not eat into it.
  const bool free = opt.mode == "freeride";
  const double rideSeconds = opt.seconds >= 0 ? opt.seconds : kFreeRideSeconds;
  auto timeUp = [&] { return !free && opt.seconds >= 0 && gameTime >= opt.seconds - 1e-9; };
  auto step = [&] {
    engine.Step();
    gameTime += engine.timeScale() > 0 ? engine.deltaTime() : engine.unscaledDeltaTime();
    double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    double ahead = (engine.unscaledTime() - gameStart) / pace - wall;
    if (ahead > 0) std::this_thread::sleep_for(std::chrono::duration<double>(std::min(ahead, 0.1)));
  };
  auto stepUntil = [&](auto done) {
    while (!done() && !timeUp() && engine.unscaledTime() < limit && !engine.quitRequested()) {
      if (opt.beforeStep && !opt.beforeStep()) engine.Quit();
      if (engine.quitRequested()) break;
      step();
    }
    return done();
  };
  auto leave = [&] {
    if (Network::InRoom()) Network::LeaveRoom();
    Network::Disconnect();
  };

  // The choice: an online mode's only stage, one of its maps.
  SessionData::MultiMode mode;
  std::string modeText;
  if (opt.mode == "race") {
    mode = SessionData::MultiMode::Race, modeText = "RACE";
  } else if (opt.mode == "derby") {
    mode = SessionData::MultiMode::Derby, modeText = "DERBY";
  } else if (free) {
    mode = SessionData::MultiMode::Freeride, modeText = "FREE";
  } else {
    say("session: unknown online mode '%s' (race, derby or freeride)", opt.mode.c_str());
    return 1;
  }
  if (opt.players < 2 || opt.players > 8) {
    say("session: an online room holds 2 to 8 players, not %d", opt.players);
    return 1;
  }
  auto& online = GameData::ModesData().modesOnline;
  const int m = static_cast<int>(mode);
  if (m >= static_cast<int>(online.size()) || opt.stage < 0 ||
      opt.stage >= static_cast<int>(online[m].stages.size())) {
    say("session: online %s has no stage %d", opt.mode.c_str(), opt.stage);
    return 1;
  }
  auto& maps = online[m].stages[opt.stage].modesDatas;
  // The free ride has one map; its race number is a zone of it, checked once the lobby knows
  // the map's zones.
  const int mapNumber = free ? 0 : opt.race;
  if (opt.race < 0 || mapNumber >= static_cast<int>(maps.size())) {
    say("session: online %s has no %s %d", opt.mode.c_str(), free ? "zone" : "map", opt.race);
    return 1;
  }
  const ModeData& entry = maps[mapNumber];
  // The wizard opens every free-ride zone from level 1.
  const int levelNeed = free ? 1 : entry.levelNeed;
  if (GameData::Level() < levelNeed) {
    say("session: %s is locked: it needs level %d, the player is level %d", entry.name.c_str(),
        levelNeed, GameData::Level());
    return 1;
  }

  const std::string menu = GameData::SceneData().sceneMenu.name;
  if (!stepUntil([&] { return engine.ActiveScene() == menu; })) {
    say("session: the menu never came up");
    return 1;
  }

  // Into the lobby as the online page goes there, with the player's name and user id.
  SessionData& s = *SessionData::Instance();
  s.isStartFromGarage = true;
  OnlineManager* lobby = OnlineManager::Instance.get();
  if (!lobby) lobby = dm::CreateObject("OnlineManager")->AddComponent<OnlineManager>();
  dm::Ref<OnlineManager> lobbyRef(lobby);
  if (free && lobby->freeRideZones) {
    const int zones = static_cast<int>(lobby->freeRideZones(entry.settingsPrefab).size());
    if (opt.race >= zones) {
      say("session: online freeride has no zone %d (it has %d)", opt.race, zones);
      return 1;
    }
  }
  // The menu's player count may be holding a connection of its own for a moment, which it closes
  // again: whenever the game is left without one, the online page connects anew.
  double lastTry = -1e9;
  if (!stepUntil([&] {
        if (Network::InLobby()) return true;
        OnlineManager* m = lobbyRef.get();
        if (m && !Network::IsConnected() && engine.unscaledTime() - lastTry >= 1.0) {
          lastTry = engine.unscaledTime();
          m->Connect();
        } else if (Network::IsConnectedAndReady() && !Network::InRoom() &&
                   engine.unscaledTime() - lastTry >= 1.0) {
          lastTry = engine.unscaledTime();
          Network::JoinLobby();
        }
        return false;
      })) {
    say("session: the room service at %s was not reached",
        dm::Settings::GetString("net.server", "127.0.0.1:5055").c_str());
    leave();
    return 1;
  }
  say("online: in the lobby as %s (user id %s)", Network::NickName().c_str(),
      Network::UserId().c_str());
  // The room list comes with the lobby; a moment lets it settle.
  stepUntil([&, since = engine.unscaledTime()] { return engine.unscaledTime() - since >= 1.0; });
  OnlineManager* m2 = lobbyRef.get();
  if (!m2) {
    say("session: the menu went away before a room was chosen");
    leave();
    return 1;
  }
  JoinWatch joinWatch;
  Network::AddListener(&joinWatch);
  m2->gamemodeName = modeText;
  m2->SetMultiMode(modeText);
  if (const net::RoomInfo* room = FindRoom(modeText, opt.race)) {
    say("online: joining room %s (%d/%d)", room->name.c_str(), room->playerCount, room->maxPlayers);
    m2->gameplaySceneName = net::GetString(room->props, "Map");
    Network::JoinRoom(room->name);
  } else {
    s.currentRace = opt.race;
    s.derbyMode = SessionData::DerbyMode::Classic;
    m2->playersInRoomCount = opt.players;
    // A free ride's room carries its map's laps as the wizard's does; they count for nothing.
    m2->laps = free ? entry.laps : std::clamp(entry.laps, 1, 8);
    m2->SetBankAmount();
    if (free)
      say("online: making a room for %s zone %d, %d players", entry.name.c_str(), opt.race,
          opt.players);
    else
      say("online: making a room for %s, %d players, %d lap(s)", entry.name.c_str(), opt.players,
          m2->laps);
    m2->CreateRoom(entry.mapIndex);
  }
  const std::string scene =
      OnlineManager::SceneOfMap(GameData::SceneData().scenesInfos[entry.mapIndex].name);
  bool inMatch = stepUntil([&] {
    return !joinWatch.failure.empty() || (Network::InRoom() && engine.ActiveScene() == scene &&
                                          InGameGUI::Instance && Network::IsMessageQueueRunning());
  });
  Network::RemoveListener(&joinWatch);
  if (!joinWatch.failure.empty()) {
    say("session: the room service turned the room down: %s", joinWatch.failure.c_str());
    leave();
    return 1;
  }
  if (!inMatch) {
    say("session: the room's match never came up");
    leave();
    return 1;
  }
  const net::Room* room = Network::CurrentRoom();
  say("online: in room %s, scene %s, %d/%d player(s)", room->name.c_str(), scene.c_str(),
      room->playerCount(), room->maxPlayers);

  // The match.
  std::vector<std::string> seenPlayers, matchPlayers;
  bool tapped = false, readyTapped = false, startTold = false, ended = false, resultsTold = false;
  double panelSince = -1, endSince = -1, overSince = -1, readySince = -1;
  // A race's finishers in the order this client saw them; every car's record with its owner.
  std::vector<std::string> finishOrder;
  std::vector<std::pair<dm::Ref<CarInfo>, std::string>> raceCars;
  std::set<std::string> finishedNames;
  // A derby's wrecks and kills as they happen.
  std::vector<std::pair<dm::Ref<DerbyInfo>, std::string>> derbyCars;
  std::set<std::string> wreckedNames;
  std::map<std::string, int> kills;
  // A free ride's coins by collector, and when it started.
  std::map<std::string, int> coins;
  double rideStart = -1;
  int walletSeen = GameData::Money();
  auto trackRoom = [&] {
    std::vector<std::string> now = RoomNicknames();
    for (auto& n : seenPlayers)
      if (std::find(now.begin(), now.end(), n) == now.end()) say("room: %s left", n.c_str());
    for (auto& n : now)
      if (std::find(seenPlayers.begin(), seenPlayers.end(), n) == seenPlayers.end())
        say("room: %s is in the room", n.c_str());
    if (now != seenPlayers) {
      const net::Room* r = Network::CurrentRoom();
      say("room: %d/%d player(s)", static_cast<int>(now.size()), r ? r->maxPlayers : 0);
    }
    seenPlayers = now;
  };
  auto trackRace = [&] {
    RaceManager* rm = RaceManager::instance();
    if (!rm) return;
    for (auto& r : rm->_carInfos)
      if (CarInfo* record = r.get()) {
        bool known = std::any_of(raceCars.begin(), raceCars.end(),
                                 [record](auto& e) { return e.first.get() == record; });
        if (!known) raceCars.push_back({record, OwnerOf(record)});
      }
    // Cars that finish within one frame are told in the order their clocks stopped.
    std::vector<std::pair<float, std::string>> now;
    for (auto& [ref, name] : raceCars) {
      CarInfo* record = ref.get();
      if (!record || !record->isFinished() || finishedNames.count(name)) continue;
      now.push_back({record->timerSinceStartRace, name});
    }
    std::stable_sort(now.begin(), now.end(), [](auto& a, auto& b) { return a.first < b.first; });
    for (auto& [time, name] : now) {
      finishedNames.insert(name);
      finishOrder.push_back(name);
      say("finished: %s, place %zu, %.2f s", name.c_str(), finishOrder.size(), time);
    }
  };
  auto trackDerby = [&] {
    DerbyManager* dm = DerbyManager::Instance.get();
    if (!dm) return;
    for (auto& r : dm->_derbyInfos)
      if (DerbyInfo* record = r.get()) {
        bool known = std::any_of(derbyCars.begin(), derbyCars.end(),
                                 [record](auto& e) { return e.first.get() == record; });
        if (!known) derbyCars.push_back({record, OwnerOf(record)});
      }
    for (auto& [ref, name] : derbyCars) {
      DerbyInfo* record = ref.get();
      CarHealth* h = record ? record->GetComponent<CarHealth>() : nullptr;
      if (h && h->isWrecked && !wreckedNames.count(name)) {
        wreckedNames.insert(name);
        say("wreck: %s", name.c_str());
      }
    }
    if (DerbyHelper* ledger = DerbyHelper::Instance.get())
      for (auto& [id, score] : ledger->_leaderboard)
        if (score.Score > kills[score.PlayerNickname]) {
          kills[score.PlayerNickname] = score.Score;
          say("kill: %s, %d kill(s)", score.PlayerNickname.c_str(), score.Score);
        }
  };
  // A free ride's coins as they are collected: this player's as its client paid them, the
  // others' as their cars' records count them. The autopilot heads for the room's coin.
  auto trackFree = [&] {
    FreemodeManagerOnline* fm = FreemodeManagerOnline::Instance.get();
    if (!fm) return;
    const std::string me = Network::NickName();
    // The wallet as the frame before, so the line shows what the coin itself paid.
    if (fm->coinsCollected > coins[me]) {
      coins[me] = fm->coinsCollected;
      say("coin: %s, %d coin(s), wallet %d to %d", me.c_str(), coins[me], walletSeen,
          GameData::Money());
    }
    walletSeen = GameData::Money();
    for (auto& ref : fm->_freemodeInfos)
      if (FreemodeInfo* record = ref.get()) {
        std::string name = OwnerOf(record);
        if (name == me || record->score <= coins[name]) continue;
        coins[name] = record->score;
        say("coin: %s, %d coin(s)", name.c_str(), coins[name]);
      }
    auto* vsm = dm::VehicleSceneManager::Instance();
    std::vector<dm::GameObject*> targets;
    if (CoinOnline* coin = CoinOnline::Instance.get(); coin && !coin->IsCollected)
      targets.push_back(coin->gameObject());
    ChaseNearest(vsm ? vsm->activePlayerVehicle.get() : nullptr, targets);
  };
  // The players still driving: in the room, with a car that has neither finished nor been
  // wrecked.
  auto stillDriving = [&] {
    std::vector<std::string> now = RoomNicknames();
    int n = 0;
    for (auto& name : now) {
      bool out = mode == SessionData::MultiMode::Race ? finishedNames.count(name) > 0
                                                      : wreckedNames.count(name) > 0;
      if (!out) ++n;
    }
    return n;
  };

  bool done = stepUntil([&] {
    InGameGUI* gui = InGameGUI::Instance.get();
    if (!gui || !Network::InRoom()) return false;
    trackRoom();
    // A free ride's car waits for the room to fill: a coin collected before would be paid
    // for a smaller room.
    if (opt.autopilot && (!free || startTold))
      if (auto* vsm = dm::VehicleSceneManager::Instance())
        if (dm::VehicleController* car = vsm->activePlayerVehicle.get())
          if (!car->GetComponent<dm::VehicleAiController>()) {
            if (free)
              {
                // The room's coin is a small box to drive through, not a car to keep behind,
                // and may stand inside a covered way: the route is planned over the map.
                auto* ai = GiveFreeRideAutopilot(car);
                ai->followDistance = 0;
                ai->navigator.navMesh = dm::NavMesh::BuildFromScene();
              }
            else
              GiveToAutopilot(car);
            say("autopilot: driving %s", car->gameObject()->name.c_str());
          }
    // The autopilot chases what the derby's bots would chase, the cars tagged as players: every
    // car of the room that is still in the fight.
    if (opt.autopilot && mode == SessionData::MultiMode::Derby)
      if (auto* vsm = dm::VehicleSceneManager::Instance())
        for (dm::VehicleController* car : vsm->allVehicles()) {
          CarHealth* h = car->GetComponent<CarHealth>();
          car->gameObject()->tag = h && h->isWrecked ? "Untagged" : "Player";
        }
    if (!tapped && Visible(gui->playStart)) {
      if (panelSince < 0) panelSince = engine.unscaledTime();
      if (engine.unscaledTime() - panelSince >= 1.0) {
        tapped = true;
        say("start: tap");
        if (!drv::Tap("MatchUI/StartPanel/BtnStart")) say("start: the tap did not land");
      }
    } else if (!tapped && !Visible(gui->playStart) && panelSince >= 0) {
      tapped = true;
      say("start: automatic");
    }
    // A race's player says it is ready once its car stands, with the race's ready toggle (the
    // one the race itself reads); a tap that never lands is followed by the toggle itself.
    if (tapped && !readyTapped && mode == SessionData::MultiMode::Race && !s.isGameStarted &&
        engine.unscaledTime() - panelSince >= 2.0)
      if (auto* toggle = engine.FindObjectOfType<ButtonReadyOnlineRace>()) {
        readyTapped = true;
        readySince = engine.unscaledTime();
        say("start: ready");
        dm::GameObject* go = toggle->gameObject();
        if (dm::ui::pointer::Tap(drv::ScreenPoint(*go)) != go) toggle->ToggleReady();
      }
    if (readyTapped && readySince >= 0 && !s.isGameStarted &&
        engine.unscaledTime() - readySince >= 5.0) {
      readySince = -1;
      if (auto* toggle = engine.FindObjectOfType<ButtonReadyOnlineRace>();
          toggle && !toggle->isReady) {
        say("start: the ready tap was not taken; the toggle is switched");
        toggle->ToggleReady();
      }
    }
    // A free ride starts on its scene's first frame, whoever is in the room; the session's
    // starts once the room is full, so every player's start names the same players.
    const net::Room* here = Network::CurrentRoom();
    bool started = s.isGameStarted;
    if (free)
      started = started && FreemodeManagerOnline::Instance && here &&
                static_cast<int>(RoomNicknames().size()) >= here->maxPlayers;
    if (!startTold && started) {
      startTold = true;
      matchPlayers = RoomNicknames();
      say("start: %s with %s", scene.c_str(), Join(RoomNicknames()).c_str());
      if (free) {
        rideStart = gameTime;
        say("free ride: %.0f s, wallet %d, %d per coin", rideSeconds, GameData::Money(),
            GameConstants::rewardsCoinOnline[static_cast<size_t>(
                std::clamp(here->playerCount() - 1, 0,
                           static_cast<int>(GameConstants::rewardsCoinOnline.size()) - 1))]);
      }
    }
    if (free) {
      if (!startTold) return false;
      trackFree();
      return gameTime - rideStart >= rideSeconds - 1e-9;
    }
    trackRace();
    trackDerby();
    GameOverPanel* r = gui->gameOverPanel.get();
    if (!ended && r && (Visible(r->popupCompleted) || Visible(r->popupCrashed)) && startTold) {
      ended = true;
      endSince = engine.unscaledTime();
      // The place the race gave at the finish (the others finishing later count on after it).
      if (RaceManager* rm = RaceManager::instance(); rm && mode == SessionData::MultiMode::Race)
        say("finish: %s, place %d", Visible(r->popupCompleted) ? "completed" : "wrecked",
            rm->stars + 1);
      else
        say("finish: %s, %d kill(s)", Visible(r->popupCompleted) ? "won" : "lost", s.kills);
    }
    if (r && !resultsTold && Visible(r->btnsGameOver)) {
      resultsTold = true;
      if (r->cashAmount && Visible(r->cashCard))
        say("results: cash %s", r->cashAmount->plainText().c_str());
      if (r->expPlus) say("results: experience %s", r->expPlus->plainText().c_str());
    }
    if (!ended) return false;
    // The match is over for everyone once at most one car is left in a derby, or every car still
    // in the room has finished a race; a player still driving is waited for a while.
    int driving = stillDriving();
    bool over = mode == SessionData::MultiMode::Race ? driving == 0 : driving <= 1;
    if (!over || !resultsTold)
      overSince = -1;
    else if (overSince < 0)
      overSince = engine.unscaledTime();
    // The last kill reaches the room through the master a moment after the wreck itself.
    bool settled = overSince >= 0 && engine.unscaledTime() - overSince >= 2 * pace;
    return settled || engine.unscaledTime() - endSince > 180;
  });
  if (!done) {
    say("session: the match did not reach its end within %.0f s", opt.limitSeconds);
    leave();
    return 1;
  }
  // Every player of the match, those who have left too, by what they scored, the first met
  // first among equals.
  auto leaderboard = [&](std::map<std::string, int>& score, const char* unit) {
    std::vector<std::pair<std::string, int>> board;
    for (auto& name : matchPlayers) board.push_back({name, score[name]});
    std::stable_sort(board.begin(), board.end(),
                     [](auto& a, auto& b) { return a.second > b.second; });
    for (size_t i = 0; i < board.size(); ++i)
      say("leaderboard %zu: %s, %d %s", i + 1, board[i].first.c_str(), board[i].second, unit);
  };
  if (free) {
    say("free ride: over after %.0f s", gameTime - rideStart);
    leaderboard(coins, "coin(s)");
  } else if (mode == SessionData::MultiMode::Race) {
    say("finish order: %s", Join(finishOrder).c_str());
  } else {
    std::vector<std::string> standing;
    for (auto& name : RoomNicknames())
      if (!wreckedNames.count(name)) standing.push_back(name);
    say("winner: %s", standing.size() == 1 ? standing[0].c_str() : "none");
    leaderboard(kills, "kill(s)");  // the kills the ledger gave them
  }
  leave();

  // The record as stored: read back from the save, not from memory.
  GameData::Load();
  auto& record = GameData::SavedValues();
  say("saved record: money %d, total money %d, experience %d, level %d", record.Money,
      record.TotalMoney, record.TotalExp, GameData::Level());
  return 0;
}
