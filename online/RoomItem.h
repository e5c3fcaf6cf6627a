// One row of the lobby's room list: the room's name, its map or zone, its mode's icon, the
// player count, and the play button while the room takes players.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/ui.h"

class RoomItem : public dm::Component {
 public:
  std::string roomNameString;
  std::string roomMapName;
  std::string roomModeName;
  bool isFull = false;
  bool isVisible = false;
  // The row's inner layout helper: its delayed re-layout, set by the row's layout.
  std::function<void()> resizeGrid;
  dm::Ref<dm::ui::Sprite> icMode;
  dm::Ref<dm::ui::Label> roomName;
  dm::Ref<dm::ui::Label> mapName;
  dm::Ref<dm::ui::Label> playerNum;
  dm::Ref<dm::GameObject> fullGO;
  dm::Ref<dm::GameObject> btnPlay;
  dm::Ref<dm::GameObject> btnOff;
  // Race, free ride, derby.
  std::vector<std::string> modeSprites;
  dm::Ref<dm::ui::Panel> w;
  bool isW = false;

  void Check(const std::string& room, const std::string& players, bool full, bool visible,
             const std::string& map, const std::string& mode, int race);
  // Handler of the play button.
  void JoinRoom();
  void SetWidth(dm::ui::Panel* panel);
  // The room's name as the row shows it (the room to join).
  std::string ShownRoomName() const;

  void OnStart() override;

 private:
  dm::Routine FitWidth();
};
