/*
 * Writes the player's choice of mode, stage and race into the session, then loads the scene those
 * three name. Stage, race-map, derby and biome tiles come from reusable lists and are filled from
 * the mode catalogue and the saved races. SessionData carries the choice between the steps, so the
 * stage must be set before SelectMode builds its map tiles, and LoadScene uses whatever was
 * written last. On start it also works out the summary texts and connects briefly to the network
 * to count the players.
 */
#include "frontend/menu/ModeSelector.h"

#include "frontend/garage/GarageManager.h"
#include "frontend/menu/MapItem.h"
#include "frontend/menu/StageItem.h"
#include "frontend/widgets/CustomButton.h"
#include "frontend/widgets/Item.h"
#include "gameplay/modes/Coin.h"
#include "gameplay/modes/FreemodeSettings.h"
#include "gameplay/modes/RaceManager.h"
#include "platform/localization.h"
#include "platform/network.h"
#include "state/GameConstants.h"
#include "state/GameData.h"
#include "state/LoadingScreen.h"
#include "state/SceneLoader.h"

dm::Ref<ModeSelector> ModeSelector::Instance;

namespace {
// The comma expression turns the registration into a value, so it runs once during static
// initialisation. The callback drops the instance when the engine is reset.
[[maybe_unused]] const bool kResetRegistered =
    (dm::RegisterEngineReset([] { ModeSelector::Instance.reset(); }), true);

// These numbers also index the catalogue's modes and key the saved races, so the enum's values and
// the catalogue's order must stay in step.
constexpr int kCareer = static_cast<int>(SessionData::SingleMode::Race);
constexpr int kFreeride = static_cast<int>(SessionData::SingleMode::Freeride);
constexpr int kDerby = static_cast<int>(SessionData::SingleMode::Derby);

std::string Tr(const std::string& key) {
  return dm::Texts::Get(key);
}
void SetText(const dm::Ref<dm::ui::Label>& l, const std::string& text) {
  if (l) l->text = text;
}
// Objects already in the wanted state are left alone, so SetActive is called only for a real
// change.
void Show(const dm::Ref<dm::GameObject>& go, bool shown) {
  if (go && go->activeSelf() != shown) go->SetActive(shown);
}
std::string Whole(float v) {
  return dm::ui::format::Number(v, "0");
}

// The catalogue's stages of a mode, or none.
std::vector<StageData>* StagesOf(int mode) {
  // The pointer leads into the catalogue itself, not to a copy, so it holds only as long as the
  // catalogue's vectors aren't resized.
  auto& modes = GameData::ModesData().modes;
  if (mode < 0 || mode >= static_cast<int>(modes.size())) return nullptr;
  return &modes[mode].stages;
}
// Null for a mode or stage out of range, which the callers here treat as a list without maps.
std::vector<ModeData>* MapsOf(int mode, int stage) {
  auto* stages = StagesOf(mode);
  if (!stages || stage < 0 || stage >= static_cast<int>(stages->size())) return nullptr;
  return &(*stages)[stage].modesDatas;
}
// Copies one map's time limits and rewards into the session. Experience has no table of its own
// here: it takes the same numbers as the cash rewards.
void TakeTables(ModeData& entry) {
  SessionData& s = *SessionData::Instance();
  const auto& times = entry.GetTimes();
  const auto& rewards = entry.GetRewards();
  s.timeReqs.assign(times.begin(), times.end());
  s.rewards.assign(rewards.begin(), rewards.end());
  s.expRewards = s.rewards;
}
}  // namespace

int ModeSelector::GetStarsOfTheRace(int mode, int stage, int race) {
  return RaceManager::SavedStars(mode, stage, race);
}

void ModeSelector::OnCreate() {
  Instance = this;
}

void ModeSelector::OnDestroy() {
  // Cleared only if it still points here, so a selector destroyed late doesn't wipe out the one
  // that replaced it.
  if (Instance.get() == this) Instance.reset();
}

void ModeSelector::OnStart() {
  // The session always holds limits and rewards, whatever is chosen later.
  if (auto* first = MapsOf(kCareer, 0); first && !first->empty()) TakeTables((*first)[0]);

  // Each career map can give three stars. Integer division rounds the share down: 4 stars of 9
  // make 400 / 9 = 44%. A catalogue without maps gives 0% instead of a division by zero.
  int earned = 0, possible = 0;
  if (auto* stagesList = StagesOf(kCareer))
    for (size_t st = 0; st < stagesList->size(); ++st)
      for (size_t m = 0; m < (*stagesList)[st].modesDatas.size(); ++m) {
        earned += GetStarsOfTheRace(kCareer, static_cast<int>(st), static_cast<int>(m));
        possible += 3;
      }
  statCareer = std::to_string(possible > 0 ? earned * 100 / possible : 0) + "%";

  // Coins of the free-ride maps: each map's settings hold one group of coins a zone.
  int collected = 0, total = 0;
  if (auto* stagesList = StagesOf(kFreeride))
    for (size_t st = 0; st < stagesList->size(); ++st)
      for (size_t m = 0; m < (*stagesList)[st].modesDatas.size(); ++m) {
        // A map without settings is left out of both sums, so its saved coins don't count without
        // a total to set them against.
        if ((*stagesList)[st].modesDatas[m].settingsPrefab.empty()) continue;
        if (FreemodeSettings* fs = FreemodeSettingsOf(static_cast<int>(st), static_cast<int>(m)))
          if (dm::GameObject* coins = fs->coinsContainer.get())
            for (int g = 0; g < coins->transform().childCount(); ++g)
              total += coins->transform().GetChild(g)->childCount();
        // For a free-ride map the saved goal is the number of coins collected.
        collected += GameData::SavedValues()
                         .GetRace(kFreeride, static_cast<int>(st), static_cast<int>(m))
                         .goal;
      }
  statFreemode = std::to_string(collected) + "/" + std::to_string(total);

  SetText(infoTricks, "Best distance: 0");
  if (infoTricks) Show(dm::Ref<dm::GameObject>(infoTricks->gameObject()), false);
  // The count arrives frames later. Until then statOnline is empty, and the routine writes the
  // online line again itself.
  StartRoutine(PlayerCount());
  UpdateInfos();
}

// Joins translated captions with the figures worked out in OnStart and PlayerCount; of the
// figures, only the kill total is read anew at each call.
void ModeSelector::UpdateInfos() {
  SetText(infoCareer, Tr("completed") + " " + statCareer);
  SetText(infoFreemode, Tr("collected") + " " + statFreemode);
  SetText(infoOnline, Tr("players") + " " + statOnline);
  SetText(infoDerby, Tr("enemies_destroyed") + " " + std::to_string(GameData::TotalKills()));
  SetText(infoTricks, "Best distance: 0");
}

// Connects, waits frame by frame until the connection is ready, then stores the count. The online
// label is hidden for the whole wait, so no line without a number is seen meanwhile.
dm::Routine ModeSelector::PlayerCount() {
  co_await dm::NextFrame();
  dm::Network::ConnectUsingSettings();
  if (infoOnline) infoOnline->gameObject()->SetActive(false);
  while (!dm::Network::IsConnectedAndReady()) co_await dm::NextFrame();
  // Has to be read while connected, so it comes before the disconnect.
  onlinePlayers = dm::Network::CountOfPlayers();
  // The probe only wants the count; the online panel keeps its own connection.
  if (!(onlinePanel && onlinePanel->activeInHierarchy())) dm::Network::Disconnect();
  if (infoOnline) infoOnline->gameObject()->SetActive(true);
  statOnline = std::to_string(onlinePlayers);
  SetText(infoOnline, Tr("players") + " " + statOnline);
}

// Returns tile i and creates the ones missing up to it, so the first request for tile 4 in an
// empty list makes five. Null means that the template or grid is missing, or that the template
// carries no T; callers then stop filling their page.
template <class T>
T* ModeSelector::TileAt(std::vector<dm::Ref<T>>& list, const dm::TemplateRef& prefab,
                        dm::ui::Grid* grid, size_t i) {
  // Tiles are never destroyed: the list grows to the largest count it has needed.
  while (list.size() <= i) {
    if (!prefab || !grid) return nullptr;
    dm::GameObject* go = dm::Instantiate(*prefab, &grid->gameObject()->transform());
    T* tile = go->GetComponent<T>();
    if (!tile) {
      dm::Log::Error("tile template " + prefab->path() + " has no tile");
      // The useless instance already hangs under the grid and has to go, or it would stay there as
      // a stray child.
      dm::Destroy(go);
      return nullptr;
    }
    // The index must be set before InitTweens, because a stage tile works out its animation delay
    // from it. It always equals the tile's place in the list.
    tile->index = static_cast<int>(list.size());
    go->name += std::to_string(tile->index);
    tile->InitTweens();
    list.push_back(tile);
  }
  return list[i].get();
}

// Switches off the tiles left over from a longer list: with 8 tiles and a count of 5, tiles 5 to 7
// are hidden and kept for later.
template <class T>
void ModeSelector::HideFrom(std::vector<dm::Ref<T>>& list, size_t count) {
  for (size_t i = count; i < list.size(); ++i)
    if (T* t = list[i].get()) t->gameObject()->SetActive(false);
}

// Adds up a stage's star rewards and target rewards, and the part already earned. Rewards of 100,
// 200 and 300 with 2 stars give a total of 600 and 300 collected. Both are 0 for a stage that
// doesn't exist.
void ModeSelector::StageCash(int stage, float& total, float& collected) {
  total = 0;
  collected = 0;
  auto* list = MapsOf(kCareer, stage);
  if (!list) return;
  for (size_t m = 0; m < list->size(); ++m) {
    ModeData& entry = (*list)[m];
    int stars = GetStarsOfTheRace(kCareer, stage, static_cast<int>(m));
    for (int k = 0; k < entry.GetRewardsCount(); ++k) {
      total += static_cast<float>(entry.GetReward(k));
      // Reward k belongs to star k + 1, so 2 stars have earned rewards 0 and 1.
      if (k < stars) collected += static_cast<float>(entry.GetReward(k));
    }
    auto& saved = GameData::SavedValues().GetRace(kCareer, stage, static_cast<int>(m));
    for (size_t t = 0; t < entry.targetsInfos.size(); ++t) {
      total += static_cast<float>(entry.targetsInfos[t].rewardCash);
      if (saved.LoadTarget(static_cast<int>(t)))
        collected += static_cast<float>(entry.targetsInfos[t].rewardCash);
    }
  }
}

// The tiles are filled at the first opening; after that stagesOpened makes a call just show the
// screen.
void ModeSelector::OpenStages() {
  Show(stagesScreen, true);
  if (stagesOpened) return;
  auto* list = StagesOf(kCareer);
  size_t count = list ? list->size() : 0;
  for (size_t s = 0; s < count; ++s) {
    StageItem* tile = TileAt(stages, stagePrefab, stagesGrid.get(), s);
    if (!tile) break;
    StageData& stage = (*list)[s];
    tile->gameObject()->SetActive(true);
    if (tile->portrait) tile->portrait->spriteName = stage.icon;
    SetText(tile->title, Tr("stage") + " " + std::to_string(s + 1));
    tile->HideStates();
    if (GameData::Level() < stage.levelNeed) {
      Show(tile->lockContainer, true);
      SetText(tile->lvlNeed, std::to_string(stage.levelNeed) + " " + Tr("lvl"));
      // A locked stage shows just the level it needs, so its cash isn't worked out.
      continue;
    }
    float a = 0, b = 0;
    StageCash(static_cast<int>(s), a, b);
    // Equal sums mean everything is earned. A stage without rewards has 0 and 0 and also lands in
    // the done branch, which keeps the divisions below away from a zero total.
    if (a != b) {
      Show(tile->unlockContainer, true);
      // With 300 of 600 collected this shows 50%, a half-filled bar, and 300 still to earn as both
      // cash and experience.
      SetText(tile->progressTxt, dm::ui::format::Number(b * 100 / a, "0") + "%");
      if (tile->progressFill) tile->progressFill->SetFillAmount(b / a);
      SetText(tile->rewardCash, Whole(a - b));
      SetText(tile->rewardExp, Whole(a - b));
    } else {
      Show(tile->doneContainer, true);
    }
  }
  HideFrom(stages, count);
  if (stagesGrid) stagesGrid->Reposition();
  if (stagesScroll) stagesScroll->ResetPosition();
  stagesOpened = true;
}

// Takes a SingleMode number and lists the maps of the session's current stage, which the caller
// must have set. Free ride has no map list here and goes straight on to its start.
void ModeSelector::SelectMode(int index) {
  SessionData& s = *SessionData::Instance();
  SetText(stageTitle, Tr("stage") + " " + std::to_string(s.currentStage + 1));
  currentMode = static_cast<SessionData::SingleMode>(index);
  s.singleMode = currentMode;
  if (index == kFreeride) {
    StartFreemode();
    return;
  }
  Show(stagesScreen, false);
  Show(mapsScreen, true);
  // OpenGarage hides this screen and makes it the target of the garage's back button.
  s.currentScreen = mapsScreen;

  auto* list = MapsOf(index, s.currentStage);
  size_t count = list ? list->size() : 0;
  // A map opens by the stars of the maps before it in the same stage. After maps with 3 and 2
  // stars the sum is 5, so a map that needs 6 stays locked and one that needs 5 is open.
  int earned = 0;  // stars of the maps before this one
  for (size_t m = 0; m < count; ++m) {
    MapItem* tile = TileAt(maps, mapPrefab, mapsGrid.get(), m);
    if (!tile) {
      // The list ends at the first tile that can't be made, and HideFrom gets the shortened count.
      count = m;
      break;
    }
    ModeData& entry = (*list)[m];
    tile->gameObject()->SetActive(true);
    SetText(tile->levelName, std::to_string(m + 1) + " " + Tr("level"));
    // The tile refers to the catalogue's own entry, so that entry must outlive the tile's use of
    // it.
    tile->modeData = &entry;
    if (tile->portrait) tile->portrait->spriteName = entry.icon;
    // Tiles are reused between stages, so all three states are cleared before one is chosen.
    Show(tile->locked, false);
    Show(tile->completed, false);
    Show(tile->active, false);
    float t = GameData::SavedValues().GetRace(kCareer, s.currentStage, static_cast<int>(m)).time;
    int stars = GetStarsOfTheRace(kCareer, s.currentStage, static_cast<int>(m));
    if (earned < entry.starReq) {
      Show(tile->locked, true);
      SetText(tile->lockedReq, std::to_string(entry.starReq));
    } else if (stars >= 3) {
      Show(tile->completed, true);
    } else {
      Show(tile->active, true);
      SetText(tile->activeCash, std::to_string(entry.GetReward(2)));
      SetText(tile->activeExp, std::to_string(entry.GetReward(2)));
    }
    SetText(tile->completedRecord,
            Tr("record") + " " + dm::ui::format::TimeSpan(t, "mm\\:ss\\:ff"));
    // The label's parent holds the whole record row, which is shown only for a saved time below
    // 9000.
    if (tile->completedRecord)
      if (dm::Transform* p = tile->completedRecord->transform()->parent())
        p->gameObject()->SetActive(t < 9000);
    // With 2 stars, images 0 and 1 get starOn and image 2 gets starOff.
    for (size_t k = 0; k < tile->activeStars.size(); ++k)
      if (dm::ui::Sprite* star = tile->activeStars[k].get())
        star->spriteName = static_cast<int>(k) < stars ? starOn : starOff;
    // Added only after the lock test, so a map's own stars never help to open it.
    earned += stars;
    tile->InitTargetItems(index, s.currentStage);
  }
  HideFrom(maps, count);
  if (mapsGrid) mapsGrid->Reposition();
  if (mapsScroll) mapsScroll->ResetPosition();
}

// Every derby zone is a race of stage 0, hence the reset of the stage. The mode itself is written
// later, by ChooseDerby.
void ModeSelector::SetUpDerbies() {
  SessionData& s = *SessionData::Instance();
  s.currentStage = 0;
  auto* list = MapsOf(kDerby, 0);
  size_t count = list ? list->size() : 0;
  for (size_t m = 0; m < count; ++m) {
    MapItem* tile = TileAt(derbies, derbyPrefab, derbyGrid.get(), m);
    if (!tile) {
      count = m;
      break;
    }
    ModeData& entry = (*list)[m];
    tile->gameObject()->SetActive(true);
    tile->modeData = &entry;
    SetText(tile->levelName, Tr(entry.wordID));
    if (tile->portrait) tile->portrait->spriteName = entry.icon;
    Show(tile->locked, false);
    Show(tile->completed, false);
    Show(tile->active, false);
    auto lockers = tile->gameObject()->GetComponentsInChildren<LevelLocker>(true);
    // A zone is locked by player level, not by stars, so the tile's LevelLocker gets the entry's
    // requirement.
    if (!lockers.empty()) lockers.front()->UpdateLevelNeed(entry.levelNeed);
    // The zones' rows show the derby's own flags, whatever mode was chosen before.
    tile->InitTargetItems(kDerby, 0);
  }
  HideFrom(derbies, count);
  if (derbyGrid) derbyGrid->Reposition();
  if (derbyScroll) derbyScroll->ResetPosition();
}

// Stores derby and its variant in the session and moves from the variant page to the zones. The
// race goes back to 0 so that no number from another mode is left over.
void ModeSelector::ChooseDerby(SessionData::DerbyMode mode) {
  SessionData& s = *SessionData::Instance();
  s.singleMode = SessionData::SingleMode::Derby;
  s.derbyMode = mode;
  s.currentRace = 0;
  Show(derbyModesScreen, false);
  Show(derbyMapsScreen, true);
  s.currentScreen = derbyMapsScreen;
  SetText(derbyTitle, Tr("derby_zones"));
}

void ModeSelector::ChooseDerbyClassic() {
  ChooseDerby(SessionData::DerbyMode::Classic);
}

void ModeSelector::ChooseDerbyDeathMatch() {
  ChooseDerby(SessionData::DerbyMode::Deathmatch);
}

FreemodeSettings* ModeSelector::FreemodeSettingsOf(int stage, int map) {
  auto* list = MapsOf(kFreeride, stage);
  if (!list || map < 0 || map >= static_cast<int>(list->size())) return nullptr;
  return FreemodeSettingsFrom((*list)[map].settingsPrefab);
}

FreemodeSettings* ModeSelector::FreemodeSettingsFrom(const std::string& path) {
  if (path.empty()) return nullptr;
  // One copy is kept for each path. An entry whose object is gone is passed over, and a new copy
  // is made.
  for (auto& [p, fs] : settingsCopies_)
    if (p == path && fs) return fs.get();
  dm::TemplateRef t = dm::Engine::Get().LoadTemplate(path);
  if (!t) {
    dm::Log::Error("free-ride settings " + path + " not found");
    return nullptr;
  }
  // The copy stays switched off: its coins are no triggers and its spots no objects in the
  // menu's world; it only tells the zones and the coins' order.
  if (!settingsHolder_) {
    settingsHolder_ = dm::CreateObject("FreemodeSettingsCopies");
    // Switched off before the first copy is put under it, so no copy is ever active in the scene.
    settingsHolder_->SetActive(false);
  }
  dm::GameObject* copy = dm::Instantiate(*t, &settingsHolder_->transform());
  FreemodeSettings* fs = copy->GetComponentInChildren<FreemodeSettings>(true);
  if (!fs) {
    dm::Log::Error("free-ride settings " + path + " hold no FreemodeSettings");
    // Destroyed and not stored, so a later call for this path tries again.
    dm::Destroy(copy);
    return nullptr;
  }
  settingsCopies_.emplace_back(path, fs);
  return fs;
}

// Builds one tile for each biome of free-ride map 0 in stage 0. Group b of the coin container
// belongs to biome b, so both must be in the same order.
void ModeSelector::SetUpFreemode() {
  SessionData& s = *SessionData::Instance();
  s.currentStage = 0;
  s.singleMode = SessionData::SingleMode::Freeride;
  FreemodeSettings* fs = FreemodeSettingsOf(0, 0);
  size_t count = fs ? fs->bioms.size() : 0;
  std::vector<Coin*> coins;
  if (fs && fs->coinsContainer) {
    // Numbered in the order the match numbers them: the numbers index the saved coin flags.
    coins = fs->coinsContainer->GetComponentsInChildren<Coin>(true);
    for (size_t i = 0; i < coins.size(); ++i) coins[i]->coinNumber = static_cast<int>(i);
  }
  auto& saved = GameData::SavedValues().GetRace(kFreeride, 0, 0);
  for (size_t b = 0; b < count; ++b) {
    StageItem* tile = TileAt(freemodes, freemodePrefab, freemodeGrid.get(), b);
    if (!tile) {
      count = b;
      break;
    }
    tile->gameObject()->SetActive(true);
    if (tile->portrait)
      tile->portrait->spriteName = b < fs->biomSprites.size() ? fs->biomSprites[b] : "";
    dm::GameObject* zone = fs->bioms[b].get();
    SetText(tile->title, zone ? Tr(zone->name) : "");
    tile->HideStates();
    int c = 0, n = 0;
    dm::Transform* group =
        fs->coinsContainer && static_cast<int>(b) < fs->coinsContainer->transform().childCount()
            ? fs->coinsContainer->transform().GetChild(static_cast<int>(b))
            : nullptr;
    // Without a coin group both counts stay 0, and the tile shows as done with "0 / 0".
    if (group) {
      n = group->childCount();
      for (Coin* coin : group->gameObject()->GetComponentsInChildren<Coin>(true))
        if (saved.LoadCoin(coin->coinNumber)) ++c;
    }
    // With 12 of 20 coins found, the tile shows "12 / 20", a bar filled to 0.6, and the reward for
    // the 8 left. Since c < n, n can't be 0 in the division.
    if (c < n) {
      Show(tile->unlockContainer, true);
      SetText(tile->progressTxt, std::to_string(c) + " / " + std::to_string(n));
      if (tile->progressFill)
        tile->progressFill->SetFillAmount(static_cast<float>(c) / static_cast<float>(n));
      SetText(tile->rewardCash, std::to_string(GameConstants::rewardCoinOffline * (n - c)));
    } else {
      Show(tile->doneContainer, true);
      SetText(tile->completedPercent, std::to_string(n) + " / " + std::to_string(n));
    }
  }
  HideFrom(freemodes, count);
  if (freemodeGrid) freemodeGrid->Reposition();
  if (freemodeScroll) freemodeScroll->ResetPosition();
  s.currentRace = 0;
  s.currentScreen = freemodeMapsScreen;
}

// Runs the step at once or hands it to the garage as the listener for its drive button.
void ModeSelector::ThroughGarage(void (ModeSelector::*go)()) {
  SessionData& s = *SessionData::Instance();
  GarageManager* garage = GarageManager::Instance.get();
  // A menu without a garage screen has no car to confirm: straight on.
  if (s.isStartFromGarage || !garage || !garage->garageGui) {
    (this->*go)();
    return;
  }
  garage->garageGui->SetActive(true);
  // The listener may fire much later, so it holds a reference to check instead of a bare pointer
  // and does nothing once the selector is gone.
  dm::Ref<ModeSelector> self(this);
  garage->SendListenerToDriveToGame([self, go] {
    if (ModeSelector* m = self.get()) (m->*go)();
  });
}

void ModeSelector::StartFreemode() {
  SessionData& s = *SessionData::Instance();
  s.currentRace = 0;
  // The same condition under which ThroughGarage opens the garage. The two must agree, or the mode
  // page would be hidden with no garage in its place.
  if (!s.isStartFromGarage && GarageManager::Instance && GarageManager::Instance->garageGui) {
    Show(modesScreen, false);
    s.currentScreen = modesScreen;
  }
  ThroughGarage(&ModeSelector::LoadScene);
}

void ModeSelector::ClickScene() {
  Show(popupLoading, true);
  if (LoadingScreen::Instance()) {
    // The load waits 0.1 s so the popup can appear first.
    Invoke("LoadScene", 0.1f, [this] { LoadScene(); });
  } else {
    LoadScene();
  }
}

// Follows the session's mode, stage and race to a catalogue entry, whose mapIndex picks the
// scene's name.
void ModeSelector::LoadScene() {
  SessionData& s = *SessionData::Instance();
  int mode = static_cast<int>(s.singleMode);
  // In free ride currentRace is the tapped biome, not a map: biome 2 still loads the scene of map
  // 0.
  int j = s.singleMode == SessionData::SingleMode::Freeride ? 0 : s.currentRace;
  auto* list = MapsOf(mode, s.currentStage);
  const auto& scenes = GameData::SceneData().scenesInfos;
  std::string scene;
  if (list && j >= 0 && j < static_cast<int>(list->size())) {
    int k = (*list)[j].mapIndex;
    // An index out of range leaves the name empty, which is handled below like a missing map.
    if (k >= 0 && k < static_cast<int>(scenes.size())) scene = scenes[k].name;
  }
  // A choice that names no scene, or a load that can't start, leaves the player on the menu
  // with the loading popup gone, not under it for good.
  if (scene.empty()) {
    dm::Log::Alert("mode " + std::to_string(mode) + ", stage " + std::to_string(s.currentStage) +
                   ", race " + std::to_string(j) + " names no scene of the scene catalogue");
    Show(popupLoading, false);
    return;
  }
  if (!SceneLoader::LoadLevelByName(scene)) Show(popupLoading, false);
}

// Career maps lead back to the stage list; other modes press the back button, so its own click
// handling does the rest.
void ModeSelector::CloseMaps() {
  Show(mapsScreen, false);
  if (currentMode != SessionData::SingleMode::Race) {
    if (btnBackToModeChoose) btnBackToModeChoose->PublicOnClick();
  } else {
    Show(stagesScreen, true);
  }
}

void ModeSelector::ResetMode() {
  // Only the stage is reset; mode and race keep their values.
  SessionData::Instance()->currentStage = 0;
}
