// The online parts of the match HUD's top line (the room's name, the ping, the player count)
// and the player list panel: one row per player in the room, most kills first, rebuilt each
// time the panel opens.
#pragma once

#include <vector>

#include "platform/engine.h"
#include "platform/ui.h"

class InGameGUI;
class PlayerItem;

class OnlinePlayerList : public dm::Component {
 public:
  // The scene's list, set on creation.
  static dm::Ref<OnlinePlayerList> Instance;

  dm::TemplateRef playerPrefab;
  dm::Ref<dm::GameObject> playerListPanel;
  dm::Ref<dm::ui::ScrollView> playerScroll;
  dm::Ref<dm::ui::Grid> playerGrid;
  std::vector<dm::Ref<PlayerItem>> UIPlayerList;
  dm::Ref<InGameGUI> gui;
  int oldPlayers = -1;
  int newPlayers = 0;

  // Handlers of the open and close buttons.
  void OpenPlayers();
  void ClosePlayers();
  void UpdatePlayers();

  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;

 private:
  void Relayout();
  dm::Routine RelayoutNextFrame();
};
