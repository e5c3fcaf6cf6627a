// The online page: connecting with the player's identity, the lobby's room rows, joining a
// listed or random room at once or through the garage, the room wizard's steps and the room it
// makes, the friends list, and the roads without a service.
#include "online/FriendItem.h"
#include "online/MapItemOnline.h"
#include "online/OnlineManager.h"
#include "online/RoomItem.h"
#include "state/RoomState.h"
#include "state/SessionData.h"
#include "tests/online/lobby_fixture.h"

using namespace lobbytest;
using roomstest::Catalogue;
namespace net = dm::net;
namespace Network = dm::Network;

namespace {

// The row of a room, or null.
RoomItem* Row(OnlineManager& m, const std::string& room) {
  // A slot may be empty, so it is tested before use. The pointer returned belongs to the manager
  // and is good while that row lives; most tests ask again by name after the list may have
  // changed.
  for (auto& r : m.UIRoomButtons)
    if (r && r->roomNameString == room) return r.get();
  return nullptr;
}

TEST_F(LobbyTest, ConnectsWithThePlayersIdentityAndCarAndListsTheLobby) {
  GameData::SetPlayerName("Vex");
  auto& other = Other("Ann", "B2");
  EnterLobby();
  EXPECT_FALSE(drv::Visible("UI/Modes")) << "the lobby takes the mode popup's place";
  EXPECT_FALSE(drv::Visible("UI/Common"));
  EXPECT_FALSE(drv::Visible(kPage + "/Informer"));
  EXPECT_EQ(Network::NickName(), "Vex");
  // The user id: the device id's first four bytes, little-endian, in upper-case hex.
  EXPECT_EQ(Network::UserId(), GameData::UserID());
  // The bytes in order are 41 31 42 32; read little-endian, the last one comes first, which gives
  // 32423141.
  EXPECT_EQ(GameData::UserID(), "32423141");
  const net::Properties& p = Network::LocalPlayerProperties();
  // A missing key makes at() throw and fails the test. The conversion then checks that the value
  // was sent as the type the other players read.
  for (const char* key : {"CarWheels", "SkinID", "KILLS", "LEVEL", "AVATAR"})
    EXPECT_TRUE(net::AsInt(p.at(key))) << key;
  for (const char* key : {"Suspension", "Camber"}) EXPECT_TRUE(net::AsFloat(p.at(key))) << key;
  EXPECT_TRUE(net::AsBool(p.at("X2")));
  EXPECT_EQ(net::GetInt(p, "LEVEL"), GameData::Level());

  // With no rooms: the hint and the create button; then a room comes and the list turns.
  EXPECT_TRUE(drv::Visible(kLobby + "/NoRoomsYet"));
  EXPECT_TRUE(drv::Visible(kLobby + "/BtnCreateNew"));
  EXPECT_FALSE(drv::Visible(kLobby + "/BtnRandom"));
  ASSERT_TRUE(other->JoinOrCreateRoom("Room7", roomstest::RaceRoom(4, 2)));
  // The row is made when the service's list reaches this client, some frames after the other
  // player has made the room.
  ASSERT_TRUE(Run([&] { return Row(m(), "Room7"); }));
  RoomItem* row = Row(m(), "Room7");
  EXPECT_EQ(drv::Text(kLobby + "/Rooms/Grid/RoomRow/Name"), "Room7");
  EXPECT_EQ(row->playerNum->text, "1/4");
  // Tracks are counted from 0 in the data and from 1 on the screen.
  EXPECT_EQ(row->mapName->text, dm::Texts::Get("track") + " 1");
  EXPECT_EQ(row->roomMapName, Catalogue().raceMaps[0]);
  EXPECT_EQ(row->icMode->spriteName, row->modeSprites[0]);
  EXPECT_TRUE(row->btnPlay->activeSelf());
  EXPECT_FALSE(drv::Visible(kLobby + "/NoRoomsYet"));
  EXPECT_TRUE(drv::Visible(kLobby + "/BtnRandom"));
  EXPECT_TRUE(drv::Visible(kLobby + "/BtnCreateExtra"));

  // Connecting again while connected only shows the lobby.
  m().Connect();
  EXPECT_TRUE(drv::Visible(kLobby));
  EXPECT_TRUE(Network::IsConnectedAndReady());
}

// The mode screen counts the service's players over a connection of its own, made without an
// identity; the online entry then takes it over.
TEST_F(LobbyTest, AConnectionMadeWithoutAnIdentityIsTakenOverWithTheLobby) {
  ASSERT_TRUE(Network::ConnectUsingSettings());
  ASSERT_TRUE(Run([] { return Network::IsConnectedAndReady(); }));
  // Connected is not the same as being in the lobby; the online entry has to add that step to the
  // connection it finds.
  ASSERT_FALSE(Network::InLobby());
  m().TryToConnect();
  ASSERT_TRUE(Run([] { return Network::InLobby(); }));
  EXPECT_TRUE(drv::Visible(kLobby));
  EXPECT_EQ(Network::UserId(), GameData::UserID());
  // The identity reached the service: a room can be made.
  m().SetGamemode("RACE");
  SessionData::Instance()->currentRace = 0;
  m().SetPlayerCountPanel();
  m().ConfirmPlayers();
  ASSERT_TRUE(Run([] { return Network::InRoom(); }));
  // Read from the player in the room and not from the local setting alone.
  EXPECT_EQ(Network::LocalPlayer()->userId, GameData::UserID());
}

TEST_F(LobbyTest, RoomRowsFollowTheListAndFullRoomsGoLast) {
  auto& a = Other("Ann", "B2");
  auto& b = Other("Bo", "B3");
  EnterLobby();
  ASSERT_TRUE(a->JoinOrCreateRoom("Duel", roomstest::DerbyRoom(2)));
  // The row is waited for before the second room is made, so the order of the two rows is certain:
  // Duel first, Later second.
  ASSERT_TRUE(Run([&] { return Row(m(), "Duel"); }));
  ASSERT_TRUE(b->JoinOrCreateRoom("Later", roomstest::FreeRoom(4)));
  ASSERT_TRUE(Run([&] { return Row(m(), "Later"); }));
  RoomItem* duel = Row(m(), "Duel");
  // In modesOnline the index 0 is racing, 1 free ride and 2 derby. The room's zone is the first,
  // so its word is the one shown.
  EXPECT_EQ(duel->mapName->text,
            dm::Texts::Get(GameData::ModesData().modesOnline[2].stages[0].modesDatas[0].wordID));
  // A free ride room has no track or zone name to show here.
  EXPECT_EQ(Row(m(), "Later")->mapName->text, "-");
  EXPECT_EQ(duel->transform()->GetSiblingIndex(), 0);

  // The derby room fills: its row stays, moved to the end, without its play button.
  auto& c = Other("Cy", "B4");
  ASSERT_TRUE(c->JoinRoom("Duel"));
  // The pointer from before the update is still used: a change in the player count updates the row
  // in place and does not make a new one.
  ASSERT_TRUE(Run([&] { return duel->isFull; }));
  EXPECT_EQ(duel->playerNum->text, "2/2");
  EXPECT_FALSE(duel->btnPlay->activeSelf());
  EXPECT_TRUE(duel->fullGO->activeSelf());
  EXPECT_TRUE(duel->btnOff->activeSelf());
  // With two rows, the last place is index 1. Later, which still has room, moves up to 0.
  EXPECT_EQ(duel->transform()->GetSiblingIndex(), 1);
  // A direct join of the full room still goes to the service, whose refusal leaves the
  // waiting indicator up until the player leaves the page.
  m().JoinSelectedRoom(duel);
  EXPECT_TRUE(drv::Visible(kPage + "/Informer"));
  // The refusal changes nothing that could be waited for, so a fixed time is given for the answer.
  Run([] { return false; }, 0.3);
  EXPECT_FALSE(Network::InRoom());
  EXPECT_TRUE(drv::Visible(kPage + "/Informer"));
  // Emptied rooms leave the list.
  ASSERT_TRUE(b->LeaveRoom());
  ASSERT_TRUE(Run([&] { return !Row(m(), "Later"); }));
  // Duel stays although it is full, since it still has players.
  EXPECT_EQ(m().UIRoomButtons.size(), 1u);
}

TEST_F(LobbyTest, ARoomAddedAndRemovedInOneUpdateLeavesNoRow) {
  EnterLobby();
  // The updates are made by hand and given straight to the manager, because a service could not be
  // made to send such a list on demand.
  net::RoomInfo shown;
  shown.name = "Blink";
  shown.playerCount = 1;
  shown.maxPlayers = 4;
  shown.props = roomstest::RaceRoom(4).props;
  net::RoomInfo gone = shown;
  // The same name as `shown`, marked as removed. Taken in order, the second entry has to undo the
  // first within one update.
  gone.removed = true;
  m().OnRoomListUpdate({shown, gone});
  EXPECT_TRUE(m().UIRoomButtons.empty());
  EXPECT_TRUE(drv::Visible(kLobby + "/NoRoomsYet"));
  // A closed room or one without players makes no row either; a bad zone index names nothing.
  net::RoomInfo closed = shown;
  closed.open = false;
  net::RoomInfo empty = shown;
  empty.playerCount = 0;
  m().OnRoomListUpdate({closed, empty});
  EXPECT_TRUE(m().UIRoomButtons.empty());
  dmtest::LogCapture log;
  // Logging has to be on before the update, or the capture would have no message to find.
  dm::Log::SetEnabled(true);
  net::RoomInfo odd = shown;
  odd.props["Mode"] = std::string("DERBY");
  // Far beyond the derby zones there are. The row is still made, and the log names the bad index.
  odd.props["Race"] = int32_t(99);
  m().OnRoomListUpdate({odd});
  ASSERT_EQ(m().UIRoomButtons.size(), 1u);
  EXPECT_TRUE(log.Contains("derby zone 99"));
  odd.props["Mode"] = std::string("SOCCER");
  // The name is still "Blink", so this changes the existing row, now with a mode the manager does
  // not know.
  m().OnRoomListUpdate({odd});
  EXPECT_TRUE(log.Contains("WTF MODE"));
}

TEST_F(LobbyTest, AListedRoomIsJoinedAndItsMapLoadsWithTheRoomStateMirrored) {
  auto& a = Other("Ann", "B2");
  EnterLobby();
  // Four places and five laps. The bank of 2000 checked below fits the wizard's rule of players
  // times laps times 100.
  ASSERT_TRUE(a->JoinOrCreateRoom("Room12", roomstest::RaceRoom(4, 5)));
  ASSERT_TRUE(Run([&] { return Row(m(), "Room12"); }));
  // With this flag set, the play button joins at once. The garage tests clear it, and the same
  // button then opens the garage first.
  ASSERT_TRUE(SessionData::Instance()->isStartFromGarage);
  ASSERT_TRUE(TapObject(Row(m(), "Room12")->btnPlay.get()));
  // Both are needed: the room is entered first, and the message queue running again tells that the
  // map has been loaded, so the scene can be checked.
  ASSERT_TRUE(Run([] { return Network::InRoom() && Network::IsMessageQueueRunning(); }));
  EXPECT_EQ(engine().ActiveScene(), Catalogue().raceMaps[0]);
  EXPECT_TRUE(SessionData::Instance()->MultiplayerMode);
  EXPECT_EQ(SessionData::Instance()->multiMode, SessionData::MultiMode::Race);
  // The match reads the room the service gave.
  const RoomState& room = RoomState::Current();
  EXPECT_EQ(room.name, "Room12");
  EXPECT_EQ(room.GetInt("Laps"), 5);
  EXPECT_EQ(room.GetInt("Bank"), 2000);
  EXPECT_EQ(room.GetString("Mode"), "RACE");
  // In the order of joining: the creator, then this player.
  EXPECT_EQ(room.players, (std::vector<std::string>{"B2", GameData::UserID()}));
  EXPECT_EQ(room.localPlayer, GameData::UserID());
  EXPECT_FALSE(room.isMasterClient);
  // Asking again while nothing changed leaves what a caller holds as it is.
  const std::string* first = &room.players[0];
  // Comparing the addresses shows that the list was not rebuilt. A rebuild on each call would
  // leave a caller with a pointer to a string that is gone.
  EXPECT_EQ(&RoomState::Current().players[0], first);
  // The creator leaves: this client is master now, and the state says so.
  ASSERT_TRUE(a->LeaveRoom());
  ASSERT_TRUE(Run([] { return RoomState::Current().isMasterClient; }));
  EXPECT_EQ(RoomState::Current().players, std::vector<std::string>{GameData::UserID()});
  // Out of the room the state is empty again.
  Network::LeaveRoom();
  // No frame has run since the leave, so the state must follow the client at once.
  EXPECT_TRUE(RoomState::Current().properties.empty());
  EXPECT_TRUE(RoomState::Current().name.empty());
}

TEST_F(LobbyTest, RandomJoinTakesOneOfTheRowsAndNothingWithout) {
  EnterLobby();
  m().JoinRandom();  // an empty list: nothing happens
  // A few frames, so that a join wrongly started would have had time to show the waiting
  // indicator.
  Frames(3);
  EXPECT_FALSE(drv::Visible(kPage + "/Informer"));
  auto& a = Other("Ann", "B2");
  ASSERT_TRUE(a->JoinOrCreateRoom("Lone", roomstest::FreeRoom(4)));
  ASSERT_TRUE(Run([&] { return Row(m(), "Lone"); }));
  // With a single row the random choice can have just one result.
  ASSERT_TRUE(Tap(kLobby + "/BtnRandom"));
  ASSERT_TRUE(Run([] { return Network::InRoom(); }));
  EXPECT_EQ(Network::CurrentRoom()->name, "Lone");
}

TEST_F(LobbyTest, ThroughTheGarageTheRoomIsCheckedWhenThePlayerDrives) {
  auto& a = Other("Ann", "B2");
  EnterLobby();
  ASSERT_TRUE(a->JoinOrCreateRoom("Pair", roomstest::DerbyRoom(2)));
  ASSERT_TRUE(Run([&] { return Row(m(), "Pair"); }));
  // Sends the join through the garage: the tap hands the menu a `drive` callback and joins nothing
  // itself.
  SessionData::Instance()->isStartFromGarage = false;
  ASSERT_TRUE(TapObject(Row(m(), "Pair")->btnPlay.get()));
  EXPECT_EQ(menu.garageOpened, 1);
  // The screen to come back to from the garage. A join from the friends list stores that panel
  // instead.
  EXPECT_EQ(SessionData::Instance()->currentScreen.get(), m().lobbyPanel.get());
  EXPECT_TRUE(drv::Visible("UI/Common"));
  EXPECT_FALSE(Network::InRoom()) << "nothing is joined until the player drives";
  // Someone else takes the last place meanwhile: driving says so and the garage stays.
  auto& b = Other("Bo", "B3");
  ASSERT_TRUE(b->JoinRoom("Pair"));
  // The row is looked up again by name. The lobby goes on receiving updates while the garage is
  // open, and the check at driving time depends on them.
  ASSERT_TRUE(Run([&] { return Row(m(), "Pair")->isFull; }));
  // The callback must have been handed over before it can be called.
  ASSERT_TRUE(menu.drive);
  menu.drive();
  // The room is full by now, so the callback reports a failure and sends no join.
  EXPECT_EQ(menu.failures, std::vector<std::string>{"no_connection"});
  EXPECT_EQ(menu.garageEntrances, 1);
  Frames(5);
  EXPECT_FALSE(Network::InRoom());
  // The place comes free again: driving joins, with the car as the garage left it.
  ASSERT_TRUE(b->LeaveRoom());
  ASSERT_TRUE(Run([&] { return !Row(m(), "Pair")->isFull; }));
  // Changed after the connection was made with the old avatar. That 3 arrives below shows that the
  // player's properties are set again when the player drives.
  GameData::SetPlayerAva(3);
  // The same callback a second time: a failed try does not use it up.
  menu.drive();
  EXPECT_TRUE(drv::Visible(kPage + "/Informer"));
  ASSERT_TRUE(Run([] { return Network::InRoom(); }));
  EXPECT_EQ(net::GetInt(Network::LocalPlayerProperties(), "AVATAR"), 3);
  ASSERT_TRUE(Run([&] { return engine().ActiveScene() == Catalogue().derbyMaps[0]; }));
}

// The wizard's road through its steps, as the player taps it.
TEST_F(LobbyTest, TheWizardMakesARaceRoomWithItsCheckedPropertiesAndLoadsIt) {
  // Connected from the start to see the finished room in its own lobby at the end.
  auto& other = Other("Ann", "B2");
  EnterLobby();
  ASSERT_TRUE(Tap(kLobby + "/BtnCreateNew"));
  ASSERT_TRUE(drv::Visible(kPage + "/ChooseMode"));
  ASSERT_TRUE(Tap(kPage + "/ChooseMode/ModeRace"));
  EXPECT_FALSE(drv::Visible(kPage + "/ChooseMode"));
  ASSERT_TRUE(drv::Visible(kPage + "/ChooseMap"));
  EXPECT_EQ(drv::Text(kPage + "/ChooseMap/Title"), dm::Texts::Get("online_tracks"));
  const auto& races = GameData::ModesData().modesOnline[0].stages[0].modesDatas;
  // One tile for each race, in the same order, so a tile's index is the race's index.
  ASSERT_EQ(m().maps.size(), races.size());
  MapItemOnline* second = m().maps[1].get();
  EXPECT_EQ(second->title->text, dm::Texts::Get("track") + " 2");
  EXPECT_EQ(second->portrait->spriteName, races[1].icon);
  EXPECT_EQ(second->ta->delay, 0.1f);
  // The logos are indexed by mode, and just the chosen mode's logo may be on.
  EXPECT_TRUE(second->modesLogos[0]->activeSelf());
  EXPECT_FALSE(second->modesLogos[2]->activeSelf());

  // The first track: its laps (3) and the bank of four players.
  ASSERT_TRUE(TapObject(m().maps[0]->gameObject()));
  ASSERT_TRUE(drv::Visible(kPage + "/ChooseLaps"));
  EXPECT_TRUE(drv::Visible(kPage + "/Bank"));
  EXPECT_EQ(drv::Text(kPage + "/ChooseLaps/Count"), std::to_string(races[0].laps));
  // The bank is players times laps times 100: 4 x 3 x 100 = 1200.
  EXPECT_EQ(drv::Text(kPage + "/Bank/Amount"), std::to_string(4 * races[0].laps * 100));
  // Laps stop at 8, each button hiding itself at its bound.
  for (int i = 0; i < 7; ++i) Tap(kPage + "/ChooseLaps/Plus");
  EXPECT_EQ(m().laps, 8);
  EXPECT_FALSE(drv::Visible(kPage + "/ChooseLaps/Plus"));
  EXPECT_TRUE(drv::Visible(kPage + "/ChooseLaps/Minus"));
  ASSERT_TRUE(Tap(kPage + "/ChooseLaps/BtnOk"));
  ASSERT_TRUE(drv::Visible(kPage + "/PlayerCount"));
  EXPECT_EQ(drv::Text(kPage + "/PlayerCount/Count"), "4");
  // Six taps from 4 would give 10; the count stops at 8 after four of them.
  for (int i = 0; i < 6; ++i) Tap(kPage + "/PlayerCount/Plus");
  EXPECT_EQ(m().playersInRoomCount, 8);
  EXPECT_FALSE(drv::Visible(kPage + "/PlayerCount/Plus"));
  EXPECT_EQ(m().laps, 8) << "the laps chosen stand";
  // 8 players x 8 laps x 100. The amount follows both counters.
  EXPECT_EQ(drv::Text(kPage + "/Bank/Amount"), "6400");

  ASSERT_TRUE(Tap(kPage + "/PlayerCount/BtnOk"));
  ASSERT_TRUE(Run([] { return Network::InRoom() && Network::IsMessageQueueRunning(); }));
  // The race holds an index into the scene table, and the scene's name comes from there.
  EXPECT_EQ(engine().ActiveScene(), GameData::SceneData().scenesInfos[races[0].mapIndex].name);
  const net::Room* room = Network::CurrentRoom();
  // The rest of the name is a random number, so only the beginning can be compared; rfind with
  // position 0 is a starts-with test.
  EXPECT_EQ(room->name.rfind("Room", 0), 0u);
  EXPECT_EQ(room->maxPlayers, 8);
  EXPECT_EQ(net::GetString(room->props, "Map"), Catalogue().raceMaps[0]);
  EXPECT_EQ(net::GetString(room->props, "Mode"), "RACE");
  EXPECT_EQ(net::GetInt(room->props, "Race"), 0);
  EXPECT_EQ(net::GetInt(room->props, "Laps"), 8);
  EXPECT_EQ(net::GetInt(room->props, "Bank"), 6400);
  EXPECT_TRUE(RoomState::Current().isMasterClient);
  // The other player finds it in the lobby with the same properties.
  ASSERT_TRUE(h->PumpUntil([&] { return other->RoomList().count(room->name) > 0; }));
  const net::RoomInfo& listed = other->RoomList().at(room->name);
  EXPECT_EQ(net::GetInt(listed.props, "Bank"), 6400);
  EXPECT_EQ(listed.maxPlayers, 8);
}

TEST_F(LobbyTest, CountersKeepTheirBounds) {
  SessionData::Instance()->multiMode = SessionData::MultiMode::Race;
  SessionData::Instance()->currentRace = 0;
  // Takes the starting laps from the chosen race, so the mode and the race are set before it. No
  // connection is needed for the counters.
  m().SetLapCountPanel();
  // More clicks than there are laps to take away. The methods are called directly and so must keep
  // the bound themselves, even when the button is hidden.
  for (int i = 0; i < 10; ++i) m().MinusLapsButtonClick();
  EXPECT_EQ(m().laps, 1);
  EXPECT_FALSE(m().minusLapsButton->activeSelf());
  EXPECT_TRUE(m().plusLapsButton->activeSelf());
  m().gamemodeName = "DERBY";
  // The count starts anew here, and ten clicks down end at 2, the fewest players a room is made
  // for.
  m().SetPlayerCountPanel();
  for (int i = 0; i < 10; ++i) m().MinusEnemyButtonClick();
  EXPECT_EQ(m().playersInRoomCount, 2);
  EXPECT_FALSE(m().minusEnemyButton->activeSelf());
  // From 2, ten clicks would reach 12; the upper bound holds it at 8.
  for (int i = 0; i < 10; ++i) m().PlusEnemyButtonClick();
  EXPECT_EQ(m().playersInRoomCount, 8);
  EXPECT_FALSE(m().plusEnemyButton->activeSelf());
  EXPECT_TRUE(m().minusEnemyButton->activeSelf());
  // Unknown mode names change nothing.
  dmtest::LogCapture log;
  dm::Log::SetEnabled(true);
  m().SetMultiMode("SOCCER");
  EXPECT_TRUE(log.Contains("wtf online mode"));
  // The mode set at the start of the test stands: an unknown name is logged and leaves it alone.
  EXPECT_EQ(SessionData::Instance()->multiMode, SessionData::MultiMode::Race);
}

TEST_F(LobbyTest, DerbyAndFreeRideRoomsCarryTheirZoneAndTheCountersLastValues) {
  EnterLobby();
  // Derby, deathmatch, the second zone.
  m().SetGamemode("DERBY");
  m().OpenDerbyChoice();
  ASSERT_TRUE(Tap(kPage + "/ChooseDerby/BtnDeathmatch"));
  EXPECT_EQ(SessionData::Instance()->derbyMode, SessionData::DerbyMode::Deathmatch);
  ASSERT_TRUE(drv::Visible(kPage + "/ChooseMap"));
  // The second tile, so index 1 is what the room must carry as its "Race", for a derby zone just
  // as for a track.
  ASSERT_TRUE(TapObject(m().maps[1]->gameObject()));
  EXPECT_FALSE(drv::Visible(kPage + "/Bank")) << "the bank is a race's";
  ASSERT_TRUE(drv::Visible(kPage + "/PlayerCount"));
  // The options are read before the confirmation, to check what will be sent apart from what the
  // service returns.
  net::RoomOptions derby = m().RoomOptionsOfChoice();
  EXPECT_EQ(net::GetString(derby.props, "Mode"), "DERBY");
  EXPECT_EQ(net::GetInt(derby.props, "Race"), 1);
  EXPECT_EQ(net::GetInt(derby.props, "DerbyMode"), 1);
  // The lap panel was not opened on this road, so the lap counter still has its first value.
  EXPECT_EQ(net::GetInt(derby.props, "Laps"), 0);
  ASSERT_TRUE(Tap(kPage + "/PlayerCount/BtnOk"));
  ASSERT_TRUE(Run([] { return Network::InRoom(); }));
  EXPECT_EQ(net::GetString(Network::CurrentRoom()->props, "Map"), Catalogue().derbyMaps[1]);
  // Back in the menu, which the match scene replaced.
  Network::LeaveRoom();
  ASSERT_TRUE(engine().LoadScene("LobbyMenu"));
  // The reloaded scene brings a new manager, and the client has to return to the lobby from the
  // room. The steps below need both.
  ASSERT_TRUE(Run([] { return Network::InLobby() && OnlineManager::Instance; }));

  // Free ride: the tiles are the zones of the one free-ride map.
  m().freeRideZones = [](const std::string& settings) {
    EXPECT_EQ(settings,
              GameData::ModesData().modesOnline[1].stages[0].modesDatas[0].settingsPrefab);
    return std::vector<FreeRideZone>{{"zone_docks", "Zones/Docks"}, {"zone_hills", ""}};
  };
  m().SetGamemode("FREE");
  // Two tiles from one map: here the count follows the zones and not the entries of the mode's
  // data.
  ASSERT_EQ(m().maps.size(), 2u);
  EXPECT_TRUE(m().maps[0]->gameObject()->activeSelf());
  EXPECT_TRUE(m().maps[1]->gameObject()->activeSelf());
  EXPECT_EQ(m().maps[0]->portrait->spriteName, "Zones/Docks");
  EXPECT_EQ(m().maps[1]->modesTitles[1]->text, m().maps[1]->raceName);
  // The zone is chosen by its index, as a tap on the second tile would do.
  SessionData::Instance()->currentRace = 1;
  m().SetPlayerCountPanel();
  net::RoomOptions free = m().RoomOptionsOfChoice();
  EXPECT_EQ(net::GetInt(free.props, "Race"), 1);
  m().ConfirmPlayers();
  ASSERT_TRUE(Run([] { return Network::InRoom(); }));
  EXPECT_EQ(net::GetString(Network::CurrentRoom()->props, "Map"), Catalogue().freeRideMap);
  EXPECT_EQ(net::GetString(Network::CurrentRoom()->props, "Mode"), "FREE");
}

TEST_F(LobbyTest, ARoomNameAlreadyTakenJoinsThatRoomAndLoadsItsMap) {
  auto& a = Other("Ann", "B2");
  EnterLobby();
  // The name this client will draw next is taken by a derby room.
  dm::Random::InitState(77);
  const std::string name = "Room" + std::to_string(dm::Random::Range(0, 10000));
  dm::Random::InitState(77);
  ASSERT_TRUE(a->JoinOrCreateRoom(name, roomstest::DerbyRoom(4)));
  // The other player must hold the room first, or this client would be the one to make it.
  ASSERT_TRUE(h->PumpUntil([&] { return a->InRoom(); }));
  m().SetGamemode("RACE");
  // A race is chosen on purpose, so that what follows can be told apart from this client's own
  // choice.
  SessionData::Instance()->currentRace = 1;
  m().SetPlayerCountPanel();
  m().CreateRoom(GameData::ModesData().modesOnline[0].stages[0].modesDatas[1].mapIndex);
  ASSERT_TRUE(Run([] { return Network::InRoom() && Network::IsMessageQueueRunning(); }));
  EXPECT_EQ(Network::CurrentRoom()->name, name);
  EXPECT_EQ(net::GetString(Network::CurrentRoom()->props, "Mode"), "DERBY");
  // The map comes from the room that was joined and not from the map index given to CreateRoom.
  EXPECT_EQ(engine().ActiveScene(), Catalogue().derbyMaps[0]);
  // The session's mode was Race from the wizard and is corrected from the room's properties.
  EXPECT_EQ(SessionData::Instance()->multiMode, SessionData::MultiMode::Derby);
  EXPECT_EQ(RoomState::Current().GetString("Mode"), "DERBY");
}

// A plain test without the lobby: the lookup needs neither a manager nor a connection.
TEST(OnlineManagerScenes, SomeMapsLoadASharedScene) {
  struct Case {
    const char* map;
    const char* scene;
  };
  // The shared scene is not simply the name without its number: DerbyDockyard loads
  // DerbyDockyard2. A name without an entry of its own, such as Race_Circuit, comes back
  // unchanged.
  for (Case c :
       {Case{"DerbyIndustrial2", "DerbyIndustrial"}, Case{"DerbyBombsAway", "DerbyIndustrial"},
        Case{"DerbyHummers", "DerbyIndustrial"}, Case{"DerbyStadium2", "DerbyStadium"},
        Case{"DerbyDockyard", "DerbyDockyard2"}, Case{"DerbyDockyard3", "DerbyDockyard2"},
        Case{"DerbyIndustrial", "DerbyIndustrial"}, Case{"Race_Circuit", "Race_Circuit"}})
    EXPECT_EQ(OnlineManager::SceneOfMap(c.map), c.scene) << c.map;
}

// --- Friends ----------------------------------------------------------------------------------

TEST_F(LobbyTest, AFriendAddedByUserIdShowsOnlineInTheirRoomWithAJoinButton) {
  auto& a = Other("Ann", "B2");
  ASSERT_TRUE(a->JoinOrCreateRoom("Room5", roomstest::RaceRoom(4)));
  EnterLobby();
  // The room has to be listed before the friend's row is made, since the row offers a join only
  // for a room the lobby knows.
  ASSERT_TRUE(Run([&] { return Row(m(), "Room5"); }));
  ASSERT_TRUE(Tap(kLobby + "/BtnFriends"));
  ASSERT_TRUE(drv::Visible(kFriends));
  EXPECT_TRUE(drv::Visible(kFriends + "/NoFriendsYet"));
  EXPECT_EQ(drv::Text(kFriends + "/Total"), "(0/30)");
  ASSERT_TRUE(drv::Type(kFriends + "/IdInput", "b2"));
  ASSERT_TRUE(Tap(kFriends + "/BtnAdd"));
  // The id is put into upper case, and with no name known yet the id serves as the name too: "b2"
  // is stored as "B2,B2".
  EXPECT_EQ(GameData::FriendList(), std::vector<std::string>{"B2,B2"});
  EXPECT_EQ(drv::Text(kFriends + "/IdInput"), "");
  EXPECT_EQ(drv::Text(kFriends + "/Total"), "(1/30)");
  // Whether a friend is online is the service's answer, so the row comes some frames after the
  // add.
  ASSERT_TRUE(Run([&] { return m().UIFriendList.size() == 1; }));
  Quorvel::FriendItem* row = m().UIFriendList[0].get();
  EXPECT_TRUE(row->friendInfo.online);
  EXPECT_EQ(row->infoName->text, "B2");
  EXPECT_EQ(row->infoTxt->text, "Room5");
  EXPECT_EQ(row->infoOnlineDot->color, row->colorOn);
  EXPECT_TRUE(row->infoBtnConnect->activeSelf());
  EXPECT_FALSE(drv::Visible(kFriends + "/NoFriendsYet"));
  // Joining the friend's room goes there.
  ASSERT_TRUE(TapObject(row->infoBtnConnect.get()));
  // The friend's row leads into the same join as a room's row.
  ASSERT_TRUE(Run([] { return Network::InRoom(); }));
  EXPECT_EQ(Network::CurrentRoom()->name, "Room5");
}

TEST_F(LobbyTest, FriendRowsForEveryStateAndTheStoredListsLimits) {
  auto& inLobby = Other("Ann", "B2");
  auto& hidden = Other("Bo", "B3");
  ASSERT_TRUE(hidden->JoinOrCreateRoom("Started", roomstest::RaceRoom(4)));
  ASSERT_TRUE(h->PumpUntil([&] { return hidden->InRoom(); }));
  // A hidden room keeps its players but leaves the lobby's list, which gives a friend who is in a
  // room this client cannot see.
  ASSERT_TRUE(hidden->HideRoom());
  EXPECT_TRUE(inLobby->IsConnectedAndReady());
  GameData::AddFriend("B2", "Ann");
  GameData::AddFriend("B3", "[b]Bo[/b]");
  // Nobody with this id is connected, which gives the offline case.
  GameData::AddFriend("C9", "Gone");
  EnterLobby();
  ASSERT_TRUE(Run([&] { return m().UIFriendList.size() == 3; }));
  std::map<std::string, Quorvel::FriendItem*> rows;
  // Sorted by user id, so the checks do not depend on the order of the rows. The pointers are good
  // until the list is rebuilt, which the deletion below does.
  for (auto& r : m().UIFriendList) rows[r->friendInfo.userId] = r.get();
  // Online in the lobby reads as offline; in a room the lobby does not list: "NULL", online.
  EXPECT_EQ(rows["B2"]->infoTxt->text, dm::Texts::Get("offline"));
  EXPECT_EQ(rows["B2"]->infoOnlineDot->color, rows["B2"]->colorOff);
  EXPECT_EQ(rows["B3"]->infoTxt->text, "NULL");
  EXPECT_EQ(rows["B3"]->infoOnlineDot->color, rows["B3"]->colorOn);
  // Online but without a join button: there is no listed room to join.
  EXPECT_FALSE(rows["B3"]->infoBtnConnect->activeSelf());
  EXPECT_EQ(rows["B3"]->infoName->plainText(), "[b]Bo[/b]") << "a name is never markup";
  EXPECT_FALSE(rows["C9"]->friendInfo.online);
  EXPECT_FALSE(rows["C9"]->infoBtnConnect->activeSelf());

  // The friend's id to the clipboard, and this player's own.
  rows["C9"]->CopyID();
  EXPECT_EQ(dm::Clipboard::Get(), "C9");
  m().CopyToClipboard();
  EXPECT_EQ(dm::Clipboard::Get(), GameData::UserID());

  // Deleting rebuilds; deleting the last shows the hint at once and asks nothing.
  rows["C9"]->DeleteFriend();
  ASSERT_TRUE(Run([&] { return m().UIFriendList.size() == 2; }));
  GameData::SetFriendList({});
  m().UpdateFriends();
  EXPECT_TRUE(m().UIFriendList.empty());
  // The friends page has not been opened here, so the hint may be switched on without being
  // visible; its own flag is enough.
  EXPECT_TRUE(drv::Visible(kFriends + "/NoFriendsYet") || m().noFriendsYet->activeSelf());

  // A mistyped id is refused and stays to be put right; a full list hides the add button.
  ASSERT_TRUE(Tap(kLobby + "/BtnFriends"));
  ASSERT_TRUE(drv::Type(kFriends + "/IdInput", "NOT-ID"));
  ASSERT_TRUE(Tap(kFriends + "/BtnAdd"));
  EXPECT_EQ(menu.failures, std::vector<std::string>{"wrong_user_id"});
  // Nothing is stored for a refused id. Compare a good id, which is stored and clears the input.
  EXPECT_TRUE(GameData::FriendList().empty());
  EXPECT_EQ(drv::Text(kFriends + "/IdInput"), "NOT-ID");
  std::vector<std::string> full;
  // Fills the list to its limit of 30 with the distinct ids 100 to 129.
  for (int i = 0; i < GameConstants::MaxFriends; ++i)
    full.push_back(std::to_string(100 + i) + "," + std::to_string(i));
  GameData::SetFriendList(full);
  m().UpdateFriends();
  EXPECT_FALSE(m().addFriendButton->activeSelf());
  EXPECT_EQ(m().totalFriendsTxt->text, "(30/30)");
  m().friendInputField->SetValue("ABC");
  dmtest::LogCapture log;
  dm::Log::SetEnabled(true);
  // Called directly, as the button is hidden: the method has to keep the limit on its own.
  m().AddFriend();
  EXPECT_TRUE(log.Contains("Friendlist is FULL"));
  EXPECT_EQ(GameData::FriendList().size(), 30u);
}

TEST_F(LobbyTest, AFriendsRoomThroughTheGarageIsFoundAgainAfterTheRowsWereRebuilt) {
  auto& a = Other("Ann", "B2");
  ASSERT_TRUE(a->JoinOrCreateRoom("Room8", roomstest::RaceRoom(4)));
  GameData::AddFriend("B2", "Ann");
  EnterLobby();
  // The join button shows that the friend's room is known, which the join below needs.
  ASSERT_TRUE(Run([&] {
    return m().UIFriendList.size() == 1 && m().UIFriendList[0]->infoBtnConnect->activeSelf();
  }));
  SessionData::Instance()->isStartFromGarage = false;
  m().JoinSelectedRoom(m().UIFriendList[0].get());
  EXPECT_EQ(SessionData::Instance()->currentScreen.get(), m().friendListPanel.get());
  // Kept to compare addresses with and not to be read: the object goes when the rows are rebuilt.
  Quorvel::FriendItem* old = m().UIFriendList[0].get();
  // Another room comes and goes: the friend rows are made again meanwhile.
  auto& b = Other("Bo", "B3");
  ASSERT_TRUE(b->JoinOrCreateRoom("Other", roomstest::FreeRoom(4)));
  // The wait ends when the first friend row is another object, so the one the join began with no
  // longer exists.
  ASSERT_TRUE(Run([&] {
    return Row(m(), "Other") && !m().UIFriendList.empty() && m().UIFriendList[0].get() != old;
  }));
  ASSERT_TRUE(menu.drive);
  // The callback was made from a row that is gone, so it has to find the room again through the
  // friend or the room's name and must not hold the row itself.
  menu.drive();
  EXPECT_TRUE(menu.failures.empty());
  ASSERT_TRUE(Run([] { return Network::InRoom(); }));
  EXPECT_EQ(Network::CurrentRoom()->name, "Room8");
}

// --- Without a service ------------------------------------------------------------------------

TEST_F(LobbyTest, WithoutInternetTheOnlineEntryOpensTheNoInternetPopup) {
  dm::Settings::Set("device.internet", "none");
  m().TryToConnect();
  Frames(2);
  EXPECT_EQ(menu.noInternet, 1);
  // The entry stops before a connection is tried, so the page does not open and the mode popup
  // stays.
  EXPECT_FALSE(Network::IsConnected());
  EXPECT_FALSE(drv::Visible(kPage));
  EXPECT_TRUE(drv::Visible("UI/Modes"));
}

TEST_F(LobbyTest, WithNoServiceAnsweringTheNoInternetRoadRuns) {
  // Ends the harness and its clients, so nothing but the game itself is left to run.
  h.reset();
  dm::Settings::Set("net.server", "127.0.0.1:1");
  // A short timeout, so that giving up fits well within the 5 seconds of the loop below.
  dm::Settings::Set("net.timeout_ms", "300");
  m().TryToConnect();
  EXPECT_TRUE(drv::Visible(kPage + "/Informer"));
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // A loop of its own, since the harness that the usual waiting works with has been reset.
  while (menu.noInternet == 0 && std::chrono::steady_clock::now() < until) {
    engine().Step();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // Exactly once, however many ways the failed connection is reported.
  EXPECT_EQ(menu.noInternet, 1);
  EXPECT_FALSE(drv::Visible(kPage));
  EXPECT_FALSE(drv::Visible(kPage + "/Informer"));
  EXPECT_TRUE(drv::Visible("UI/Modes"));
  EXPECT_TRUE(drv::Visible("UI/Common"));
  // A service address that cannot be used is the same road, at once.
  dm::Settings::Set("net.server", "no port");
  m().TryToConnect();
  // No frame runs after the call, so the count must go from 1 to 2 within it.
  EXPECT_EQ(menu.noInternet, 2);
}

TEST_F(LobbyTest, CancelAndExitDisconnectAndBringTheModePopupBack) {
  EnterLobby();
  m().ExitLobby();
  Frames(2);
  EXPECT_FALSE(Network::IsConnected());
  EXPECT_FALSE(drv::Visible(kPage));
  EXPECT_TRUE(drv::Visible("UI/Modes"));
  EXPECT_EQ(menu.noInternet, 0) << "the player's own leave is no failure";
  m().TryToConnect();
  // No frame has run since the connection was started, so this cancels it while it is still being
  // made.
  m().CancelConnect();
  Frames(2);
  EXPECT_FALSE(Network::IsConnected());
  EXPECT_FALSE(drv::Visible(kPage));
}

}  // namespace
