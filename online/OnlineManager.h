// The menu scene's online controller: the connection with the saved nickname and user id, the
// lobby and its live room list, joining a listed, random or friend's room, the room wizard
// (mode, map, laps, player count, prize bank) and the friends list; it hears the room
// service's callbacks. The connection outlives it: the match scene loads while in the room.
//
// The menu's own pieces it opens (the garage with its drive button, a panel's entrance) belong
// to the front end, which it does not include: the screen that builds it hands them in.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/network.h"
#include "platform/ui.h"
#include "state/GameConstants.h"

class RoomItem;
class MapItemOnline;
namespace Quorvel {
class FriendItem;
}

// A free-ride zone as the wizard lists it: the zone object's name (a text key) and its picture.
struct FreeRideZone {
  std::string name;
  std::string sprite;
};

class OnlineManager : public dm::NetworkCallbacks {
 public:
  static dm::Ref<OnlineManager> Instance;

  dm::Ref<dm::GameObject> modesPopup;
  dm::Ref<dm::GameObject> commonPopup;
  std::string gameplaySceneName = "Gameplay Scene Name";
  std::string gamemodeName = "CLASSIC";
  dm::Ref<dm::GameObject> onlinePanel;
  dm::Ref<dm::GameObject> chooseMapPanel;
  dm::Ref<dm::GameObject> chooseLapsPanel;
  dm::Ref<dm::GameObject> chooseDerbyPanel;
  dm::Ref<dm::GameObject> playerCountPanel;
  dm::Ref<dm::GameObject> chooseModePanel;
  dm::Ref<dm::GameObject> informer;
  dm::Ref<dm::GameObject> minusEnemyButton;
  dm::Ref<dm::GameObject> plusEnemyButton;
  dm::Ref<dm::ui::Label> enemiesCountText;
  dm::Ref<dm::GameObject> minusLapsButton;
  dm::Ref<dm::GameObject> plusLapsButton;
  dm::Ref<dm::ui::Label> lapsCountText;
  dm::Ref<dm::GameObject> lobbyPanel;
  dm::Ref<dm::ui::ScrollView> lobbyScroll;
  dm::Ref<dm::ui::Grid> lobbyGrid;
  dm::TemplateRef lobbyRoomPrefab;
  dm::Ref<dm::GameObject> noRoomsYet;
  dm::Ref<dm::GameObject> btnRandom;
  dm::Ref<dm::GameObject> btnCreateExtra;
  dm::Ref<dm::GameObject> btnCreateNew;
  dm::Ref<dm::GameObject> friendListPanel;
  dm::Ref<dm::ui::ScrollView> friendScroll;
  dm::Ref<dm::ui::Grid> friendGrid;
  dm::TemplateRef friendPrefab;
  dm::Ref<dm::ui::InputField> friendInputField;
  dm::Ref<dm::ui::InputField> friendNameInputField;
  dm::Ref<dm::GameObject> addFriendButton;
  dm::Ref<dm::ui::Label> totalFriendsTxt;
  dm::Ref<dm::GameObject> noFriendsYet;
  int playersInRoomCount = GameConstants::MaxPlayersInDerby;
  std::vector<dm::Ref<RoomItem>> UIRoomButtons;
  std::vector<dm::Ref<Quorvel::FriendItem>> UIFriendList;
  int _totalPlayers = 0;
  int playersOnServer = 0;
  std::map<std::string, std::string> _friendList;
  dm::Ref<dm::ui::ScrollView> mapsScroll;
  dm::Ref<dm::ui::Grid> mapsGrid;
  dm::TemplateRef mapPrefab;
  dm::Ref<dm::ui::Label> modeNameTxt;
  std::vector<dm::Ref<MapItemOnline>> maps;
  dm::Ref<dm::GameObject> bankGO;
  dm::Ref<dm::ui::Label> bankAmountText;
  int bankAmount = 0;
  std::string levelTitle;
  int laps = 0;

  // The front end's pieces, handed in by the screen that builds the controller. Each may be
  // empty: no garage (the room action then runs at once), no entrance to play.
  // Shows the garage screen with its drive button bound to `drive`.
  std::function<void(std::function<void()> drive)> openGarageToDrive;
  // Plays the garage screen's entrance forward.
  std::function<void()> replayGarageEntrance;
  // Plays a panel's entrance forward.
  std::function<void(dm::GameObject* panel)> playEntrance;
  // The zones of the free-ride map whose settings template is given.
  std::function<std::vector<FreeRideZone>(const std::string& settingsPrefab)> freeRideZones;

  // Connection, lobby and joining.
  void TryToConnect();
  void Connect();
  void ConnectToServer();
  void UpdatePlayerInfo();
  void CancelConnect();
  void JoinRandom();
  void JoinSelectedRoom(RoomItem* row);
  void JoinSelectedRoom(Quorvel::FriendItem* row);
  bool isRoomStillExists(RoomItem* row) const;
  bool isRoomStillExists(Quorvel::FriendItem* row) const;
  void LoadLevel();
  void ExitRoom();
  void ExitLobby();
  void HideLobby();
  // The scene a room's "Map" loads (some maps share one scene).
  static std::string SceneOfMap(const std::string& map);

  // The room wizard.
  void SetGamemode(const std::string& mode);
  void SetMultiMode(const std::string& mode);
  void OpenDerbyChoice();
  void ChooseDerbyClassic();
  void ChooseDerbyDeathMatch();
  void BtnCloseMaps();
  void OpenMaps();
  void SetLapCountPanel();
  void MinusLapsButtonClick();
  void PlusLapsButtonClick();
  void ConfirmLaps();
  void SetPlayerCountPanel();
  void MinusEnemyButtonClick();
  void PlusEnemyButtonClick();
  void SetBankAmount();
  void SetBankGOActive(bool flag);
  void SetPlayersPopupActive(bool flag);
  void ConfirmPlayers();
  void CreateRoom(int mapIndex);
  // The options and properties of the room the wizard's choices make.
  dm::net::RoomOptions RoomOptionsOfChoice() const;

  // Friends.
  void UpdateFriends();
  void AddFriend();
  void CopyToClipboard();

  // The service's callbacks.
  void OnConnectedToMaster() override;
  void OnDisconnected(dm::net::DisconnectCause cause) override;
  void OnFriendListUpdate(const std::vector<dm::net::FriendInfo>& friends) override;
  void OnCreatedRoom() override;
  void OnJoinedRoom() override;
  void OnLeftRoom() override;
  void OnJoinedLobby() override;
  void OnLeftLobby() override;
  void OnRoomListUpdate(const std::vector<dm::net::RoomInfo>& rooms) override;

  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;
  void OnDestroy() override;

 private:
  void FillMaps();
  void ShowNoService();
  void ThroughGarage(std::function<void()> action);
  void ClearFriendRows();
  static std::string RandomRoomName();
};
