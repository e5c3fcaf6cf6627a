// One row of the lobby's friends list: the friend's name and id, whether the friend is online
// in a room, and a button to join that room while the lobby lists it open and not full.
#pragma once

#include <string>

#include "platform/engine.h"
#include "platform/network/types.h"
#include "platform/ui.h"

namespace Quorvel {

class FriendItem : public dm::Component {
 public:
  dm::Color colorOn{0.3f, 0.85f, 0.3f, 1};
  dm::Color colorOff{0.55f, 0.55f, 0.55f, 1};
  // The "Map" of the friend's room: the scene to load on joining.
  std::string roomNameString;
  dm::net::FriendInfo friendInfo;
  // The friend's room: the room to join.
  std::string roomName;
  std::string roomModeName;
  dm::Ref<dm::GameObject> infoGroup;
  dm::Ref<dm::ui::Sprite> infoOnlineDot;
  dm::Ref<dm::ui::Label> infoName;
  dm::Ref<dm::ui::Label> infoId;
  dm::Ref<dm::ui::Label> infoTxt;
  dm::Ref<dm::GameObject> infoBtnConnect;
  bool isFull = false;
  bool isVisible = false;
  dm::Ref<dm::GameObject> deleteGroup;
  dm::Ref<dm::ui::Label> deleteName;
  dm::Ref<dm::ui::Panel> w;
  bool isW = false;

  void Check(const dm::net::FriendInfo& info, const std::string& name, const std::string& roomName,
             const std::string& players, bool full, const std::string& mapName,
             const std::string& modeName, bool visible);
  // Handlers of the row's buttons.
  void JoinRoom();
  void DeleteFriend();
  void CopyID();
  void SetWidth(dm::ui::Panel* panel);

  void OnStart() override;

 private:
  dm::Routine FitWidth();
};

}  // namespace Quorvel
