/*
 * Plays one scripted match from the menu to the results screen and prints what happens on the way.
 * RunMatchSession passes an online match on to RunOnlineSession; otherwise it waits through one
 * helper, stepUntil, which steps the engine until a condition holds or the time, the limit or a
 * quit ends the wait. During the match a single condition is polled between frames: it hands over
 * the car, taps the start panel and lets small watchers compare the game's state with what they
 * last printed. At the end the save is loaded again, so the printed record is the stored one.
 */
#include "app/session.h"
#include "app/session_printer.h"

#include <algorithm>
#include <cstdarg>
#include <vector>

#include "app/free_ride_autopilot.h"
#include "app/menu_drive.h"
#include "app/online_session.h"
#include "frontend/hud/GameOverPanel.h"
#include "frontend/hud/InGameGUI.h"
#include "frontend/hud/PlayStartPanel.h"
#include "gameplay/car/CarHealth.h"
#include "gameplay/car/VehicleControllerMembers.h"
#include "gameplay/modes/Coin.h"
#include "gameplay/modes/DerbyInfo.h"
#include "gameplay/modes/DerbyManager.h"
#include "gameplay/modes/FreemodeManager.h"
#include "gameplay/modes/RaceManager.h"
#include "gameplay/modes/RaceSettings.h"
#include "gameplay/modes/VehicleAiMembers.h"
#include "gameplay/scoring/BonusTargetManager.h"
#include "gameplay/scoring/Listener.h"
#include "gameplay/world/PowerUp.h"
#include "platform/engine.h"
#include "platform/ui.h"
#include "platform/vehicle.h"
#include "state/GameData.h"
#include "state/SceneLoader.h"
#include "state/SessionData.h"

namespace {

namespace drv = dm::ui::driver;

using Printer = SessionPrinter;

// The derby's kills and wrecks as they happen, from the cars' derby records.
struct DerbyWatch {
  // For each derby record, the kill count last printed and whether its wreck has been told.
  std::vector<std::pair<dm::Ref<DerbyInfo>, std::pair<int, bool>>> seen;
  template <class Say>
  void Step(Say& say) {
    DerbyManager* dm = DerbyManager::Instance.get();
    if (!dm) return;
    for (auto& r : dm->_derbyInfos) {
      DerbyInfo* record = r.get();
      if (!record) continue;
      auto it = std::find_if(seen.begin(), seen.end(),
                             [record](const auto& e) { return e.first.get() == record; });
      if (it == seen.end()) {
        // A record starts from its present score, so kills made before it was first seen are not
        // printed, while a car already wrecked is still told. The iterator is set again because
        // push_back may move the vector's storage.
        seen.push_back({record, {record->score, false}});
        it = seen.end() - 1;
      }
      const std::string name = Name(record);
      // Several kills within one frame give one line with the new total: from 1 to 3 prints "3
      // kill(s)".
      if (record->score > it->second.first) {
        say("kill: %s, %d kill(s)", name.c_str(), record->score);
        it->second.first = record->score;
      }
      CarHealth* health = record->GetComponent<CarHealth>();
      if (!it->second.second && health && health->isWrecked) {
        say("wreck: %s", name.c_str());
        it->second.second = true;
      }
    }
  }
  // The nickname wins over the object's name when it is not empty. PrintDerbyEnd uses this too, so
  // a car has the same name in the running lines and on the leaderboard.
  static std::string Name(DerbyInfo* record) {
    CarHealth* health = record->GetComponent<CarHealth>();
    std::string name = health && !health->tmpNickName.empty() ? health->tmpNickName
                                                               : record->gameObject()->name;
    auto* vsm = dm::VehicleSceneManager::Instance();
    if (vsm && vsm->activePlayerVehicle.get() == record->GetComponent<dm::VehicleController>())
      name += " (player)";
    return name;
  }
};

// Free ride: the autopilot heads for the nearest coin or pickup still on the map; each coin and
// pickup collected is told, a coin with the wallet after it; the end tells the stored coin flags.
struct FreeRideWatch {
  // -1 until the manager has started; from then on the coin count last printed.
  int told = -1;
  // Filled once, on the first step after the manager has started; a pickup created later is
  // neither told nor chased. The flag means its line has been printed.
  std::vector<std::pair<dm::Ref<PowerUp>, bool>> pickups;
  template <class Say>
  void Step(Say& say) {
    FreemodeManager* fm = FreemodeManager::Instance.get();
    // The coins are counted on the manager's first frame.
    if (!fm || !fm->isStarted) return;
    if (told < 0) {
      // Coins from earlier runs become the baseline, so only new ones are told. With 3 already
      // collected, the next coin prints as 4.
      told = fm->coinsCollected;
      for (PowerUp* p : dm::Engine::Get().FindObjectsOfType<PowerUp>())
        pickups.push_back({p, false});
      say("free ride: %d of %d coin(s) collected before, %d pickup(s) on the map", told,
          static_cast<int>(fm->coins.size()), static_cast<int>(pickups.size()));
    }
    if (fm->coinsCollected > told) {
      told = fm->coinsCollected;
      say("coin collected: %d/%d, wallet %d", told, static_cast<int>(fm->coins.size()),
          GameData::Money());
    }
    for (auto& [ref, seen] : pickups)
      if (PowerUp* p = ref.get(); p && p->isPicked && !seen) {
        seen = true;
        say("pickup collected: %s", p->gameObject()->name.c_str());
      }
    auto* vsm = dm::VehicleSceneManager::Instance();
    // Built anew on each step, so a coin or pickup drops out of the chase as soon as it is
    // collected.
    std::vector<dm::GameObject*> targets;
    for (auto& ref : fm->coins)
      if (Coin* c = ref.get(); c && !c->isCollected) targets.push_back(c->gameObject());
    // This goes by isPicked and not by the told flag: a pickup that became available again would
    // be chased again, but not told twice.
    for (auto& [ref, seen] : pickups)
      if (PowerUp* p = ref.get(); p && !p->isPicked) targets.push_back(p->gameObject());
    ChaseNearest(vsm ? vsm->activePlayerVehicle.get() : nullptr, targets);
  }
  template <class Say>
  static void PrintRecord(Say& say) {
    // Free ride keeps its coins in one slot, whatever stage and zone were played. Three coins with
    // the middle one still missing print as flags "101".
    auto& saved = GameData::SavedValues().GetRace(FreemodeManager::kSavedMode, 0, 0);
    std::string flags;
    for (size_t i = 0; i < saved.coins.size(); ++i) flags += saved.coins[i] ? '1' : '0';
    say("saved record: free-ride coins %d collected, flags %s", saved.goal,
        flags.empty() ? "none" : flags.c_str());
  }
};

// A label's text each time it changes while it is shown.
struct Watch {
  // Kept while the label is hidden or empty, so "3", then nothing, then "3" again counts as one
  // change. The finish line also reads the last place from here.
  std::string last;
  bool Changed(const dm::Ref<dm::ui::Label>& l) {
    if (!l || !l->isVisible()) return false;
    std::string t = l->plainText();
    if (t == last || t.empty()) return false;
    last = t;
    return true;
  }
};

// A null reference counts as not visible, so callers need no test of their own.
bool Visible(const dm::Ref<dm::GameObject>& go) {
  return go && go->activeInHierarchy();
}

// The kit's AI takes the wheel of the player's car, with the same waypoints and obstacle rays
// as the bots of this race.
void GiveToAutopilot(dm::VehicleController* car) {
  // Free ride's autopilot chases the coins, which the session points it at.
  if (FreemodeManager::Instance) {
    // Returns before the kit's AI component is added below, which serves races and derbies only.
    GiveFreeRideAutopilot(car);
    return;
  }
  // RunMatchSession looks for this component to see whether a car has been handed over, so adding
  // it is what keeps the hand-over from repeating each frame.
  auto* ai = car->gameObject()->AddComponent<dm::VehicleAiController>();
  VehicleAiMembers::Of(ai);
  if (DerbyManager::Instance) {
    // A derby's autopilot chases the other cars, as the bots do.
    ai->navigationMode = dm::VehicleAiController::NavigationMode::ChaseTarget;
    // Derby and race take their obstacle layers from different settings; the ray length and angle
    // are set for races only.
    ai->obstacleLayers = static_cast<int>(GameData::GameSettings().obstacleLayerMask);
    return;
  }
  ai->navigationMode = dm::VehicleAiController::NavigationMode::FollowWaypoints;
  if (RaceManager* rm = RaceManager::instance())
    if (rm->currentSettings) ai->waypointsContainer = rm->currentSettings->waypointsContainer;
  const auto& gs = GameData::GameSettings();
  ai->useRaycasts = gs.raceUseRaycast;
  ai->obstacleLayers = static_cast<int>(gs.raceObstacleMask);
  ai->raycastLength = gs.raceRayDistance;
  ai->raycastAngle = gs.raceRayAngle;
}

void PrintResults(Printer& say, GameOverPanel& r) {
  // A missing label reads as empty text, so the lines below can print it without a test.
  auto text = [](const dm::Ref<dm::ui::Label>& l) { return l ? l->plainText() : std::string(); };
  if (Visible(r.popupGameOver)) say("results: screen");
  if (r.levelInfo && !r.levelInfo->text.empty()) say("results: %s", text(r.levelInfo).c_str());
  if (r.yourTime && !r.yourTime->text.empty()) say("results: %s", text(r.yourTime).c_str());
  int shownStars = 0;
  for (auto& s : r.starsSmallOn) shownStars += Visible(s) ? 1 : 0;
  say("results: stars %d", shownStars);
  // Missing rows are skipped but keep their number: with the second one null, the rows print as 1
  // and 3. A reward counts as hidden when its block is absent or switched off.
  for (size_t i = 0; i < r.goals.size(); ++i) {
    Goal* g = r.goals[i].get();
    if (!g) continue;
    dm::GameObject* block = g->rewardBlock();
    say("results: goal row %zu: %s, reward %s%s", i + 1, text(g->info).c_str(),
        text(g->reward).c_str(), block && block->activeSelf() ? "" : " (hidden)");
  }
  for (auto& row : r.tricksScores)
    if (row && row->gameObject()->activeSelf())
      say("results: %s %s", text(row->title).c_str(), text(row->amount).c_str());
  say("results: experience %s %s, level %s", text(r.expAmount).c_str(), text(r.expPlus).c_str(),
      text(r.lvlCurrent).c_str());
  if (Visible(r.cashCard)) say("results: cash %s", text(r.cashAmount).c_str());
  if (Visible(r.newRecord)) say("results: new best time");
}

// The derby's end: won or lost, the winner, and every car's kills by the leaderboard's order.
template <class Say>
void PrintDerbyEnd(Say& say, DerbyManager& derby, bool won) {
  SessionData& s = *SessionData::Instance();
  say("finish: %s, %s, %d kill(s)",
      s.derbyMode == SessionData::DerbyMode::Deathmatch ? "deathmatch" : "classic",
      won ? "won" : "lost", s.kills);
  std::vector<DerbyInfo*> board;
  for (auto& r : derby._derbyInfos)
    if (r) board.push_back(r.get());
  // The stable sort leaves cars with equal kills in the manager's order: A 2, B 3, C 2 becomes B,
  // A, C.
  std::stable_sort(board.begin(), board.end(),
                   [&](DerbyInfo* a, DerbyInfo* b) { return a->score > b->score; });
  // A won derby names the player, even if another car has more kills. A lost one names the first
  // car on the sorted board that is not wrecked: with a wreck at 4 kills and a running car at 2,
  // the running car wins. If no car qualifies it stays null and prints as "none".
  DerbyInfo* winner = nullptr;
  if (won)
    winner = derby._playerCarInfo.get();
  else
    for (DerbyInfo* r : board)
      if (CarHealth* h = r->GetComponent<CarHealth>(); h && !h->isWrecked) {
        winner = r;
        break;
      }
  say("winner: %s", winner ? DerbyWatch::Name(winner).c_str() : "none");
  for (size_t i = 0; i < board.size(); ++i) {
    CarHealth* h = board[i]->GetComponent<CarHealth>();
    say("leaderboard %zu: %s, %d kill(s)%s", i + 1, DerbyWatch::Name(board[i]).c_str(),
        board[i]->score, h && h->isWrecked ? ", wrecked" : "");
  }
}

}  // namespace

int RunMatchSession(dm::Engine& engine, const SessionOptions& opt, std::FILE* out) {
  if (opt.online) return RunOnlineSession(engine, opt, out);
  Printer say(engine, out);
  // A fixed moment on the unscaled clock, shared by every wait below, menu included; a slow start
  // leaves less time for the match.
  const double limit = engine.unscaledTime() + opt.limitSeconds;
  // Game time counted as a plain timed run counts it: scaled while the game runs, real while it
  // stands paused, so a paused game still comes to its end.
  double gameTime = 0;
  // Summed frame times can fall just short of the target: ten steps of 0.1 add up to slightly less
  // than 1. The small slack saves an extra frame then. A negative limit never ends the run.
  auto timeUp = [&] { return opt.seconds >= 0 && gameTime >= opt.seconds - 1e-9; };
  // The condition is tested before the time, so a goal reached on the last allowed frame still
  // counts. It is evaluated once more for the return value, so a condition with side effects must
  // bear a repeated call without a step between; the match poll does so through its flags.
  auto stepUntil = [&](auto done) {
    while (!done() && !timeUp() && engine.unscaledTime() < limit && !engine.quitRequested()) {
      // A refusal from the caller becomes a quit request, and the check after it leaves before
      // another frame is stepped.
      if (opt.beforeStep && !opt.beforeStep()) engine.Quit();
      if (engine.quitRequested()) break;
      engine.Step();
      gameTime += engine.timeScale() > 0 ? engine.deltaTime() : engine.unscaledDeltaTime();
    }
    return done();
  };
  // The good ending for a run cut short by --seconds, with status 0. A failed wait does not say
  // why it failed, so callers test timeUp before they report an error.
  auto endedAsAsked = [&] {
    say("session: ended after %g s of game time, as --seconds asked", opt.seconds);
    GameData::Load();
    auto& record = GameData::SavedValues();
    say("saved record: money %d, total money %d, experience %d, level %d", record.Money,
        record.TotalMoney, record.TotalExp, GameData::Level());
    if (opt.mode == "freeride") FreeRideWatch::PrintRecord(say);
    return 0;
  };

  // Into the menu first, as a player would be.
  const std::string menu = GameData::SceneData().sceneMenu.name;
  if (!stepUntil([&] { return engine.ActiveScene() == menu; })) {
    if (timeUp()) return endedAsAsked();
    say("session: the menu never came up");
    return 1;
  }
  // Half a second on the menu before the match loads, as before: 0.4 s before the taps, and the
  // map's 0.1 s under the loading popup (the pages open on the tap itself).
  stepUntil([&, since = engine.unscaledTime()] { return engine.unscaledTime() - since >= 0.4; });
  // The result of the wait above is dropped, so a time limit that fell inside it is caught here.
  if (timeUp()) return endedAsAsked();

  // The choice, checked against the catalogue; the menu's own pages then say what is open.
  SessionData::SingleMode mode;
  if (opt.mode == "race")
    mode = SessionData::SingleMode::Race;
  else if (opt.mode == "freeride")
    mode = SessionData::SingleMode::Freeride;
  else if (opt.mode == "derby")
    mode = SessionData::SingleMode::Derby;
  else {
    say("session: unknown mode '%s' (race, derby or freeride)", opt.mode.c_str());
    return 1;
  }
  auto& modes = GameData::ModesData().modes;
  // The enum's value is the index into the catalogue's modes and, at the end, into the saved
  // record.
  int m = static_cast<int>(mode);
  // The tests run left to right: the mode index is proven before modes[m] is read for its stage
  // count.
  if (m >= static_cast<int>(modes.size()) || opt.stage < 0 ||
      opt.stage >= static_cast<int>(modes[m].stages.size())) {
    say("session: mode %s has no stage %d", opt.mode.c_str(), opt.stage);
    return 1;
  }
  auto& races = modes[m].stages[opt.stage].modesDatas;
  // Free ride plays the stage's first map, the race number being its zone, as the zone screen
  // has it (a zone the map lacks starts the car on the map's fallback points).
  const bool zoned = mode == SessionData::SingleMode::Freeride;
  // An empty list is refused before anything indexes it. A race must lie inside the list, 0 to 2
  // for three entries, while a free ride on a single map still accepts 3 as its zone.
  if (opt.race < 0 || races.empty() || (!zoned && opt.race >= static_cast<int>(races.size()))) {
    say("session: stage %d of %s has no race %d", opt.stage, opt.mode.c_str(), opt.race);
    return 1;
  }
  ModeData& entry = races[zoned ? 0 : opt.race];
  const auto& scenes = GameData::SceneData().scenesInfos;
  // mapIndex comes from the catalogue's data and indexes the scene list just below, so both ends
  // are checked.
  if (entry.mapIndex < 0 || entry.mapIndex >= static_cast<int>(scenes.size())) {
    say("session: %s names map %d, which the scene catalogue does not hold", entry.name.c_str(),
        entry.mapIndex);
    return 1;
  }
  // Free ride plays its first map; the race number picks a biome of it.
  const std::string scene =
      scenes[(mode == SessionData::SingleMode::Freeride ? races[0] : entry).mapIndex].name;
  SessionData& s = *SessionData::Instance();
  // The menu driver gets this function's own wait and time test, so its steps use up the same
  // --seconds and the same overall limit.
  MenuDriveHooks hooks{[&](const std::string& line) { say("%s", line.c_str()); },
                       [&](const std::function<bool()>& done) { return stepUntil(done); }, timeUp};
  MenuResult went = DriveMenuToMatch(engine, hooks, mode, opt.stage, opt.race, entry, scene);
  if (went == MenuResult::TimeUp) return endedAsAsked();
  // No line is printed here for a refusal, only the failing status is returned.
  if (went == MenuResult::Refused) return 1;
  // Both are needed: the scene's name alone does not mean that the match's interface, which the
  // poll below reads, is there.
  if (!stepUntil([&] { return engine.ActiveScene() == scene && InGameGUI::Instance; })) {
    if (timeUp()) return endedAsAsked();
    say("session: the match scene never came up");
    return 1;
  }

  // The match.
  Watch countdown, laps, place, enemies;
  // Both watchers are stepped in every mode; each returns at once when its manager does not exist.
  DerbyWatch derbyWatch;
  FreeRideWatch freeRideWatch;
  // The bonus targets as they are drawn and as each is reached.
  bool targetsTold = false;
  // Runs parallel to currentTargets by index, so a target is told once.
  std::vector<bool> targetReached;
  auto tellTargets = [&] {
    BonusTargetManager* bt = BonusTargetManager::Instance.get();
    if (!bt) return;
    if (!targetsTold && !bt->currentTargets.empty()) {
      targetsTold = true;
      std::string names;
      for (auto& t : bt->currentTargets) names += (names.empty() ? "" : ", ") + t.name;
      say("bonus targets: %s", names.c_str());
    }
    // Growing the list adds false entries and keeps the flags already set.
    targetReached.resize(bt->currentTargets.size(), false);
    for (size_t i = 0; i < bt->currentTargets.size() && i < bt->currentListeners.size(); ++i) {
      Listener* l = bt->currentListeners[i].get();
      // A listener whose object is switched off is taken as a target reached. A null one is
      // skipped without being marked, so it is looked at again on the next poll.
      if (targetReached[i] || !l || l->gameObject()->activeSelf()) continue;
      targetReached[i] = true;
      const BonusTargetInfo& t = bt->currentTargets[i];
      say("bonus target reached: %s, %d coins and %d experience", t.name.c_str(), t.rewardCash,
          Listener::TruncToInt(t.rewardExp));
    }
  };
  bool tapped = false, finished = false;
  // -1 while the start panel has not been seen; afterwards the unscaled time of its first
  // appearance.
  double panelSince = -1;
  // Runs before each frame and ends the wait only when the results buttons are visible, not at the
  // finish itself.
  bool done = stepUntil([&] {
    InGameGUI* gui = InGameGUI::Instance.get();
    if (!gui) return false;
    if (opt.autopilot) {
      dm::VehicleController* car = nullptr;
      if (auto* vsm = dm::VehicleSceneManager::Instance()) car = vsm->activePlayerVehicle.get();
      // Tested on every poll, so if the active car is replaced by one without the AI, that one is
      // handed over too.
      if (car && !car->GetComponent<dm::VehicleAiController>()) {
        GiveToAutopilot(car);
        say("autopilot: driving %s", car->gameObject()->name.c_str());
      }
    }
    // The player taps the start panel a moment after it shows.
    if (!tapped && Visible(gui->playStart)) {
      // The second counts from the first sight of the panel: seen at 12.0, it is tapped on the
      // first poll at or after 13.0.
      if (panelSince < 0) panelSince = engine.unscaledTime();
      if (engine.unscaledTime() - panelSince >= 1.0) {
        // Set before the tap is tried, so there is one attempt whether or not it lands.
        tapped = true;
        say("start: tap");
        if (!drv::Tap("MatchUI/StartPanel/BtnStart")) say("start: the tap did not land");
      }
    } else if (!tapped && !Visible(gui->playStart) && panelSince >= 0) {
      // The panel was seen and went away before its second was over, so the match began without
      // the tap.
      tapped = true;
      say("start: automatic");
    }
    tellTargets();
    if (countdown.Changed(gui->raceCountdown)) say("countdown: %s", countdown.last.c_str());
    if (laps.Changed(gui->raceLaps)) say("lap: %s", laps.last.c_str());
    if (place.Changed(gui->racePosition)) say("place: %s", place.last.c_str());
    if (enemies.Changed(gui->enemiesLeft) && gui->enemiesNum)
      say("%s: %s", gui->enemiesNum->plainText().c_str(), enemies.last.c_str());
    // The watchers run ahead of the finish check, so a kill or coin from the last frame is printed
    // before the finish line.
    derbyWatch.Step(say);
    freeRideWatch.Step(say);
    GameOverPanel* r = gui->gameOverPanel.get();
    if (r && !finished && (Visible(r->popupCompleted) || Visible(r->popupCrashed))) {
      // The finish is told on first sight of either panel; later polls only wait for the buttons.
      finished = true;
      if (DerbyManager* derby = DerbyManager::Instance.get()) {
        PrintDerbyEnd(say, *derby, Visible(r->popupCompleted));
        // A derby has printed its own ending, so it leaves before the line with time and place.
        return r && Visible(r->btnsGameOver);
      }
      say("finish: %s, time %s, place %s", Visible(r->popupCompleted) ? "won" : "lost",
          dm::ui::format::TimeSpan(s.timeSinceStart, "mm\\:ss\\:ff").c_str(), place.last.c_str());
    }
    return r && Visible(r->btnsGameOver);
  });
  // A quit gives status 1 here, but RunGame turns it into 0 when the window was closed or a stop
  // signal came.
  if (!done && engine.quitRequested()) {
    say("session: stopped before the results");
    return 1;
  }
  if (!done) {
    if (timeUp()) return endedAsAsked();
    say("session: the match did not reach its results within %.0f s", opt.limitSeconds);
    return 1;
  }
  // Instance needs no test: the last poll returned true, which takes a live interface, and no
  // frame has been stepped since.
  if (GameOverPanel* r = InGameGUI::Instance->gameOverPanel.get()) PrintResults(say, *r);

  // The record as stored: read back from the save, not from memory.
  GameData::Load();
  auto& record = GameData::SavedValues();
  auto& saved = record.GetRace(m, opt.stage, opt.race);
  say("saved record: money %d, total money %d, experience %d, level %d", record.Money,
      record.TotalMoney, record.TotalExp, GameData::Level());
  if (mode == SessionData::SingleMode::Derby)
    say("saved record: total kills %d", GameData::TotalKills());
  // A saved time of 9999 or more prints as "none" instead of as a time.
  if (mode == SessionData::SingleMode::Race)
    say("saved record: %s best time %s, %d star(s)", entry.name.c_str(),
        saved.time >= 9999 ? "none" : dm::ui::format::TimeSpan(saved.time, "mm\\:ss\\:ff").c_str(),
        RaceManager::SavedStars(m, opt.stage, opt.race));
  return 0;
}
