// The mode screen of the menu: career, derby or free ride, then a stage, a race map, a derby
// zone or a free-ride biome; the choice goes into the session before the map's scene loads.
// It also shows the mode page's summary lines.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/engine.h"
#include "platform/ui.h"
#include "state/SessionData.h"

class CustomButton;
class FreemodeSettings;
class MapItem;
class StageItem;

class ModeSelector : public dm::Component {
 public:
  static dm::Ref<ModeSelector> Instance;

  dm::Ref<dm::GameObject> popupLoading;
  std::string starOn, starOff;  // sprite names of the map tiles' stars
  dm::Ref<dm::GameObject> modesScreen, stagesScreen, mapsScreen;
  dm::Ref<CustomButton> btnBackToModeChoose;
  dm::Ref<dm::ui::Label> stageTitle;
  dm::Ref<dm::ui::ScrollView> stagesScroll;
  dm::Ref<dm::ui::Grid> stagesGrid;
  dm::TemplateRef stagePrefab;
  std::vector<dm::Ref<StageItem>> stages;
  dm::Ref<dm::ui::ScrollView> mapsScroll;
  dm::Ref<dm::ui::Grid> mapsGrid;
  dm::TemplateRef mapPrefab;
  std::vector<dm::Ref<MapItem>> maps;
  dm::Ref<dm::ui::Label> derbyTitle;
  dm::Ref<dm::ui::ScrollView> derbyScroll;
  dm::Ref<dm::ui::Grid> derbyGrid;
  dm::TemplateRef derbyPrefab;
  std::vector<dm::Ref<MapItem>> derbies;
  dm::Ref<dm::GameObject> derbyModesScreen, derbyMapsScreen;
  dm::Ref<dm::ui::ScrollView> freemodeScroll;
  dm::Ref<dm::ui::Grid> freemodeGrid;
  dm::TemplateRef freemodePrefab;
  std::vector<dm::Ref<StageItem>> freemodes;
  dm::Ref<dm::GameObject> freemodeMapsScreen;
  dm::Ref<dm::ui::Label> infoCareer, infoFreemode, infoOnline, infoDerby, infoTricks;
  SessionData::SingleMode currentMode = SessionData::SingleMode::Race;
  std::string statCareer, statFreemode, statOnline;
  int onlinePlayers = 0;
  bool stagesOpened = false;
  // The online panel: while it is shown the player-count probe leaves the connection up.
  dm::Ref<dm::GameObject> onlinePanel;

  // Stars of a saved race: the one rule the race manager pays by.
  static int GetStarsOfTheRace(int mode, int stage, int race);

  void UpdateInfos();
  void ClickScene();
  void LoadScene();
  // Screen handlers.
  void OpenStages();
  void SelectMode(int index);
  void SetUpDerbies();
  void ChooseDerbyClassic();
  void ChooseDerbyDeathMatch();
  void SetUpFreemode();
  void StartFreemode();
  void CloseMaps();
  void ResetMode();
  // The garage confirms the car first unless the player came from it; `go` then starts.
  void ThroughGarage(void (ModeSelector::*go)());

  // Stage cash of a career stage: A, all its rewards; B, what has been earned.
  static void StageCash(int stage, float& total, float& collected);
  // The zones and coins of a free-ride map, from a switched-off copy of its settings; null when
  // the map has none.
  FreemodeSettings* FreemodeSettingsOf(int stage, int map);
  FreemodeSettings* FreemodeSettingsFrom(const std::string& settingsPrefab);

  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;

 private:
  dm::Routine PlayerCount();
  void ChooseDerby(SessionData::DerbyMode mode);
  template <class T>
  T* TileAt(std::vector<dm::Ref<T>>& list, const dm::TemplateRef& prefab, dm::ui::Grid* grid,
            size_t i);
  template <class T>
  void HideFrom(std::vector<dm::Ref<T>>& list, size_t count);
  // Copies of the free-ride maps' settings by template path, under one switched-off holder.
  dm::Ref<dm::GameObject> settingsHolder_;
  std::vector<std::pair<std::string, dm::Ref<FreemodeSettings>>> settingsCopies_;
};
