/*
 * Walks the game's menu by tapping widgets and waiting for what each tap should bring up.
 * DriveMenuToMatch closes popups, returns to the main page, opens the page of the chosen mode,
 * checks the tile's lock and taps it, then passes the garage if that shows. Each step relies on
 * the page the step before it opened, so a tap that fails ends the walk. Time moves only through
 * the stepUntil hook, and failures are told through say.
 */
#include "app/menu_drive.h"

#include <string>

#include "frontend/garage/GarageManager.h"
#include "frontend/widgets/CustomButton.h"
#include "platform/engine.h"
#include "platform/ui.h"
#include "state/GameData.h"
#include "state/ModeData.h"

namespace {

namespace drv = dm::ui::driver;

// Climbs from the object to its root and puts each name in front: BtnPlay, then MainPage/BtnPlay,
// then UI/MainPage/BtnPlay. That is the form of path the driver's calls take here.
std::string PathOf(const dm::GameObject* go) {
  std::string path;
  for (const dm::Transform* t = &go->transform(); t; t = t->parent())
    path = t->gameObject()->name + (path.empty() ? "" : "/" + path);
  return path;
}

// Keeps references to the engine and the hooks, so both must outlive it.
class Drive {
 public:
  Drive(dm::Engine& e, const MenuDriveHooks& h) : engine_(e), hooks_(h) {}

  void Say(const std::string& line) { hooks_.say(line); }

  // Steps real time until `done`, for at most `seconds`.
  bool Within(double seconds, const std::function<bool()>& done) {
    // The deadline is in unscaled time, so it still passes when the game's time scale is 0.
    // Stepping also stops at the deadline, which is why done is asked once more for the result.
    const double until = engine_.unscaledTime() + seconds;
    hooks_.stepUntil([&] { return done() || engine_.unscaledTime() >= until; });
    return done();
  }

  // A tap on a button or tile, then a wait for what it opens.
  bool Tap(const std::string& path, const std::function<bool()>& opened) {
    BringIntoView(path);
    if (!drv::Tap(path)) {
      Say("menu: the tap on " + path + " did not land");
      return false;
    }
    Say("menu: tap " + path);
    if (Within(3, opened)) return true;
    // When the run's time is up the tap is not to blame, so nothing is said of it.
    if (!hooks_.timeUp()) Say("menu: " + path + " opened nothing");
    return false;
  }
  bool TapTo(const std::string& path, const std::string& page) {
    return Tap(path, [page] { return drv::Visible(page); });
  }

  // The popups that stand over the main page at the menu's start are closed first.
  void ClosePopups() {
    const std::pair<const char*, const char*> popups[] = {{"UI/Popups/NoInternet", "BtnClose"},
                                                          {"UI/Popups/UnSuccess", "BtnOk"},
                                                          {"UI/Popups/DailyRewards", "BtnClose"},
                                                          {"UI/Popups/Hello", "BtnClose"}};
    for (auto& [popup, close] : popups) {
      const std::string p = popup;
      if (!drv::Visible(p)) continue;
      if (!drv::Find(p + "/" + close)) {
        Say("menu: " + p + " is open and has no " + close);
        continue;
      }
      Tap(p + "/" + close, [p] { return !drv::Visible(p); });
    }
  }

  // A menu left on another page (a choice refused before) is walked back to the main page by
  // the pages' back buttons.
  bool BackToMainPage() {
    static const char* const pages[] = {"UI/Maps",       "UI/Stages",       "UI/DerbyMaps",
                                        "UI/DerbyModes", "UI/FreemodeMaps", "UI/ModePage"};
    // With several pages visible, the last one in the list is taken, so ModePage goes before the
    // pages listed ahead of it. The walk stops when no listed page is visible, and after 8 taps at
    // the latest.
    for (int taps = 0; taps < 8 && !drv::Visible("UI/MainPage"); ++taps) {
      const char* open = nullptr;
      for (const char* p : pages)
        if (drv::Visible(p)) open = p;
      if (!open) break;
      const std::string page = open;
      Tap(page + "/BtnBack", [page] { return !drv::Visible(page); });
    }
    return drv::Visible("UI/MainPage");
  }

  // A tile of a list outside its clip region is dragged into it first.
  void BringIntoView(const std::string& path) {
    dm::GameObject* go = drv::Find(path);
    auto* w = go ? go->GetComponent<dm::ui::Widget>() : nullptr;
    auto* view = go ? go->GetComponentInParent<dm::ui::ScrollView>() : nullptr;
    // A widget outside a scroll view, such as a plain page button, needs no dragging.
    if (!w || !view || !view->panel()) return;
    for (int tries = 0; tries < 10 && !view->panel()->InRegion(w->center()); ++tries) {
      float dx = view->panel()->regionCenter().x - w->center().x;
      // One drag covers at most 300 either way: with the region's centre at 0 and the tile at 800,
      // dx is -800 and becomes -300. The loop measures again after each drag, up to 10 times.
      dx = std::max(-300.0f, std::min(300.0f, dx));
      // Drag from a tile that stands in view.
      std::string from;
      for (dm::Transform* t : go->transform().parent()->children())
        if (auto* tw = t->gameObject()->GetComponent<dm::ui::Widget>();
            tw && tw->isVisible() && view->panel()->InRegion(tw->center())) {
          from = PathOf(t->gameObject());
          break;
        }
      if (from.empty() || !drv::Drag(from, {dx, 0})) return;
      Say("menu: drag " + from);
      // The condition never holds, so this waits out the half second and the list can move before
      // it is measured again.
      Within(0.5, [] { return false; });
    }
  }

  // The garage asks to confirm the car on the way to a match: its drive button goes on.
  void ThroughGarage() {
    GarageManager* g = GarageManager::Instance.get();
    // A match may load without the garage, so a garage that is not up is no failure.
    if (!g || !g->garageGui || !g->garageGui->activeInHierarchy() || !g->btnDriveToGame) return;
    Tap(PathOf(g->btnDriveToGame->gameObject()),
        [] { return drv::Visible("UI/Popups/PopupLoading"); });
  }

 private:
  dm::Engine& engine_;
  const MenuDriveHooks& hooks_;
};

}  // namespace

MenuResult DriveMenuToMatch(dm::Engine& engine, const MenuDriveHooks& hooks,
                            SessionData::SingleMode mode, int stage, int race, ModeData& entry,
                            const std::string& scene) {
  Drive d(engine, hooks);
  // Tells a walk cut short by the clock from one the menu stopped. The lock checks below return
  // Refused directly, since there the menu has given its answer.
  auto failed = [&] { return hooks.timeUp() ? MenuResult::TimeUp : MenuResult::Refused; };
  d.ClosePopups();
  if (!d.BackToMainPage()) {
    d.Say("session: the menu's main page is not to be reached");
    return failed();
  }
  if (!d.TapTo("UI/MainPage/BtnPlay", "UI/ModePage")) return failed();

  std::string tile;
  if (mode == SessionData::SingleMode::Race) {
    if (!d.TapTo("UI/ModePage/BtnCareer", "UI/Stages")) return failed();
    const std::string stageTile = "UI/Stages/Scroll/Grid/Stage" + std::to_string(stage);
    // The lock is read before the tap, so the message can name the level needed. stage indexes the
    // catalogue unchecked and must be in range.
    if (drv::Visible(stageTile + "/Lock")) {
      d.Say("session: " + entry.name + " is locked: it needs level " +
            std::to_string(GameData::ModesData().modes[0].stages[stage].levelNeed) +
            ", the player is level " + std::to_string(GameData::Level()));
      return MenuResult::Refused;
    }
    if (!d.TapTo(stageTile, "UI/Maps")) return failed();
    tile = "UI/Maps/Scroll/Grid/Map" + std::to_string(race);
    if (drv::Visible(tile + "/Locked")) {
      // The stars the player has are the ones the tiles before it show.
      int stars = 0;
      // For race 2 this adds up Map0 and Map1: 3 lit stars and 1 lit star make 4. A star sprite
      // that is not found counts as unlit.
      for (int j = 0; j < race; ++j)
        for (int k = 0; k < 3; ++k) {
          auto* star = drv::Get<dm::ui::Sprite>("UI/Maps/Scroll/Grid/Map" + std::to_string(j) +
                                                "/Stars/Star" + std::to_string(k));
          stars += star && star->spriteName == "star_on" ? 1 : 0;
        }
      d.Say("session: " + entry.name + " is locked: it needs " + drv::Text(tile + "/Locked/Req") +
            " star(s) from the races before it, the player has " + std::to_string(stars));
      return MenuResult::Refused;
    }
  } else if (mode == SessionData::SingleMode::Derby) {
    if (!d.TapTo("UI/ModePage/BtnDerby", "UI/DerbyModes")) return failed();
    if (!d.TapTo("UI/DerbyModes/BtnClassic", "UI/DerbyMaps")) return failed();
    tile = "UI/DerbyMaps/Scroll/Grid/Zone" + std::to_string(race);
    if (drv::Visible(tile + "/LevelLock")) {
      d.Say("session: " + entry.name + " is locked: it needs level " +
            std::to_string(entry.levelNeed) + ", the player is level " +
            std::to_string(GameData::Level()));
      return MenuResult::Refused;
    }
  } else {
    // Free ride plays its map's zone: the race number is the zone's tile on the zone list.
    if (stage != 0) {
      d.Say("session: free ride is played on stage 1 only, not on stage " +
            std::to_string(stage + 1));
      return MenuResult::Refused;
    }
    if (!d.TapTo("UI/ModePage/BtnFreeride", "UI/FreemodeMaps")) return failed();
    tile = "UI/FreemodeMaps/Scroll/Grid/Biome" + std::to_string(race);
    // The zone's existence is judged by its tile, so the zone list has to be open first.
    if (!drv::Visible(tile)) {
      d.Say("session: free ride offers no zone " + std::to_string(race) + " on " + entry.name);
      return MenuResult::Refused;
    }
  }

  d.Say("session: " +
        std::string(mode == SessionData::SingleMode::Race    ? "race"
                    : mode == SessionData::SingleMode::Derby ? "derby"
                                                             : "freeride") +
        ", stage " + std::to_string(stage + 1) + ", race " + std::to_string(race + 1) + ": " +
        entry.name + " (scene " + scene + "), " + std::to_string(entry.laps) + " lap(s)");
  // Any of three signs counts as the tile's success: the loading popup, a scene other than the
  // menu, or the garage asking for the car. Without the last, a stop in the garage would be
  // reported as a scene that could not be loaded.
  auto loading = [&] {
    return drv::Visible("UI/Popups/PopupLoading") ||
           engine.ActiveScene() != GameData::SceneData().sceneMenu.name ||
           (GarageManager::Instance && GarageManager::Instance->garageGui &&
            GarageManager::Instance->garageGui->activeInHierarchy());
  };
  if (!d.Tap(tile, loading)) {
    if (!hooks.timeUp()) d.Say("session: the scene " + scene + " could not be loaded");
    return failed();
  }
  d.ThroughGarage();
  return MenuResult::Reached;
}
