// The match screens' online pieces against a real room service (dentmoor-rooms on a free port):
// the chat between this game and another client, the player list as the room changes, the
// ready toggle reaching the others through the own car's stream, and which pieces a session
// shows at all.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "content/hud/match_ui_parts.h"
#include "content/screen_parts.h"
#include "frontend/hud/Chat.h"
#include "frontend/hud/ChatLine.h"
#include "frontend/hud/OnlinePlayerList.h"
#include "frontend/hud/PlayerItem.h"
#include "gameplay/modes/CarSpawner.h"
#include "online/ButtonReadyOnlineRace.h"
#include "online/NetworkCarSync.h"
#include "platform/network.h"
#include "state/GameConstants.h"
#include "tests/frontend/hud/hud_screen.h"
#include "tests/server/child_process.h"
#include "tests/server/rooms_harness.h"

namespace {

namespace net = dm::net;
namespace drv = dm::ui::driver;
namespace Network = dm::Network;
using match_ui::kChatViewId;

const std::string kChat = "MatchUI/HUD/Chat";
// Built from kChat when the program starts, so it has to stay below it: constants of one source
// file are initialised in the order they are written.
const std::string kInput = kChat + "/Input";

// Gives a test its own service process, this game with the match screens as one player, and plain
// clients in `peers_` as the others. A test adds its peers, calls JoinRoomOf to bring the game
// into a room and load the screens, then acts on one side and waits with Run until the other side
// shows the effect. What comes over the wire needs such a wait, while what the game does on its
// own side can be checked at once.
class OnlineHudTest : public dmtest::HudScreen {
 protected:
  // The client is given the address of `rec` as its listener, so a Peer must not move once it is
  // set up. That is why AddPeer makes it on the heap.
  struct Peer {
    std::unique_ptr<net::Client> client;
    roomstest::Recorder rec;
    // Lets a test write ann->LeaveRoom() for the client, while ann.rec and ann.ChatHeard() stay
    // with the dot for what was recorded.
    net::Client* operator->() { return client.get(); }
    // The chat lines this player heard, as "nickname: text".
    std::vector<std::string> ChatHeard() const {
      std::vector<std::string> out;
      // The recorder keeps the calls of the room in the order they came, so the result is in that
      // order too. Calls with another name or another number of arguments are passed over.
      for (const auto& c : rec.calls)
        if (c.name == "RPCChat" && c.args.size() == 2)
          out.push_back(*net::AsString(c.args[0]) + ": " + *net::AsString(c.args[1]));
      return out;
    }
  };

  void SetUp() override {
    HudScreen::SetUp();
    dm::Resources::SetContentRoot(DENTMOOR_CONTENT_DIR);
    // Port 0 leaves the choice to the system, so the real number has to be read back from the
    // service before a client can connect. If none is found, the service's own output goes into
    // the failure message.
    ASSERT_TRUE(service_.Start({DENTMOOR_ROOMS_PROGRAM, "--port", "0"}));
    port_ = roomstest::ListeningPort(service_);
    ASSERT_NE(port_, 0) << service_.output;
    dm::Settings::Set("net.server", "127.0.0.1:" + std::to_string(port_));
    // Shorter than the 5 seconds Run waits by default, so a connection that dies shows as a
    // timeout within the wait.
    dm::Settings::Set("net.timeout_ms", "3000");
    session().MultiplayerMode = true;
    session().multiMode = SessionData::MultiMode::Race;
    GameData::RegisterCarsForOnline();
    // The recorder is a member of this fixture and must be taken off again in TearDown before the
    // fixture goes.
    Network::AddListener(&here);
  }
  void TearDown() override {
    // Taken off before the disconnect, so the recorder hears nothing of the shutdown. The game and
    // the peers go first and the service is signalled last, so the clients still have it while
    // they close.
    Network::RemoveListener(&here);
    Network::Disconnect();
    peers_.clear();
    HudScreen::TearDown();
    service_.Signal(SIGTERM);
    service_.Wait(5);
  }

  // Steps the game and polls the other players until done, in real time (the service is real).
  bool Run(const std::function<bool()>& done, double seconds = 5) {
    // The steady clock keeps the deadline right when the system time is changed. The condition is
    // tested after a round of work, so at least one frame normally runs before Run can succeed.
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
      // The engine's frame also drives this game's own network client; the peers have no engine
      // and must be polled by hand, or they would neither send nor hear.
      engine().Step();
      for (auto& p : peers_) p->client->Poll();
      if (done()) return true;
      // Gives the service process time to answer instead of spinning through frames.
      std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    // One last look, for a condition that came true as the time ran out.
    return done();
  }
  Peer& AddPeer(const std::string& nick, const std::string& userId,
                const net::Properties& props = {}) {
    // The vector holds pointers, so the reference returned here stays good when later peers make
    // the vector grow.
    auto p = std::make_unique<Peer>();
    net::ClientConfig cfg;
    cfg.timeoutMs = 3000;
    p->client = std::make_unique<net::Client>(cfg);
    // The listener is in place before Connect, so the first events of the connection are recorded
    // too.
    p->client->AddListener(&p->rec);
    p->client->SetNickname(nick);
    p->client->SetUserId(userId);
    if (!props.empty()) p->client->SetLocalPlayerProperties(props);
    p->client->Connect("127.0.0.1", port_);
    Peer& ref = *p;
    peers_.push_back(std::move(p));
    // EXPECT and not ASSERT: an ASSERT returns without a value, which a function that returns a
    // reference cannot do.
    EXPECT_TRUE(Run([&] { return ref->IsConnectedAndReady(); })) << nick << " never connected";
    return ref;
  }
  // `owner` makes the room, this game joins it and loads the match screens, as it would the
  // room's scene.
  void JoinRoomOf(Peer& owner, const net::RoomOptions& options, const std::string& room = "Match") {
    ASSERT_TRUE(owner->JoinOrCreateRoom(room, options));
    // The room has to exist before this game asks to join it by name. The wait also makes the
    // owner the earlier member, and so the room's master.
    ASSERT_TRUE(Run([&] { return owner->InRoom(); }));
    Network::SetNickName("Here");
    Network::SetUserId("A1");
    // The name and the user id are set before this call, so the connection is made with them.
    ASSERT_TRUE(Network::ConnectUsingSettings());
    ASSERT_TRUE(Run([] { return Network::IsConnectedAndReady(); }));
    ASSERT_TRUE(Network::JoinRoom(room));
    ASSERT_TRUE(Run([] { return Network::InRoom(); }));
    Load();
    gui().StartGame();  // the play screen, where the chat and the list button stand
    Frames(1);
  }
  void JoinAsPeer(Peer& p, const std::string& room = "Match") {
    ASSERT_TRUE(p->JoinRoom(room));
    ASSERT_TRUE(Run([&] { return p->InRoom(); }));
  }
  bool Say(Peer& p, const std::string& nick, const std::string& text) {
    // Sends the call straight from the peer's client, past the game's chat box and its allowance,
    // so a test can send many lines in a row. AllBuffered also keeps the line in the room for
    // players who join later.
    return p->SendRpc(kChatViewId, "RPCChat", net::RpcTarget::AllBuffered, 0, {nick, text});
  }
  // The lines the chat shows, oldest first, as their labels hold them (markup and all).
  static std::vector<std::string> ChatLines() {
    std::vector<std::string> out;
    dm::GameObject* lines = drv::Find(kChat + "/Lines");
    // Without the chat on the scene there are no lines, which a test sees as an empty result and
    // not as a crash.
    if (!lines) return out;
    for (dm::Transform* t : lines->transform().children())
      if (t->gameObject()->activeSelf())
        if (auto* l = t->gameObject()->GetComponent<ChatLine>()) out.push_back(l->text->text);
    return out;
  }
  // The instance comes with the loaded screens, so this may be called only after Load.
  static OnlinePlayerList& List() { return *OnlinePlayerList::Instance; }
  // The rows of the open list in the grid's order.
  static std::vector<PlayerItem*> Rows() {
    std::vector<PlayerItem*> out;
    // Rows are read afresh on each call. Opening the list makes new ones, so pointers from an
    // earlier call must not be used after that.
    for (dm::Transform* t : List().playerGrid->GetChildList())
      if (auto* r = t->gameObject()->GetComponent<PlayerItem>()) out.push_back(r);
    return out;
  }
  static std::vector<std::string> RowNames() {
    std::vector<std::string> out;
    // The name as stored in the row, without the escaping its label needs.
    for (PlayerItem* r : Rows()) out.push_back(r->_Nickname);
    return out;
  }
  // Looks at the object's own flag and not at its parents; a missing object counts as inactive.
  static bool Active(const dm::Ref<dm::GameObject>& go) { return go && go->activeSelf(); }

  roomstest::Recorder here;  // what this game's own client heard
  uint16_t port_ = 0;
  roomstest::ChildProcess service_;
  std::vector<std::unique_ptr<Peer>> peers_;
};

TEST_F(OnlineHudTest, ChatLinesGoBothWaysThroughTheServiceAndReachALateJoiner) {
  Peer& ann = AddPeer("Ann", "B2");
  JoinRoomOf(ann, roomstest::RaceRoom(4));

  ASSERT_TRUE(drv::Type(kInput, "hello there"));
  ASSERT_TRUE(drv::Submit(kInput));
  EXPECT_EQ(drv::Text(kInput), "") << "a sent line leaves the input empty";
  // No frame has run since the submit, so this line cannot have come back from the service.
  EXPECT_EQ(ChatLines(), std::vector<std::string>{"[b]Here[/b]: hello there"})
      << "the sender's own line shows at once";
  ASSERT_TRUE(Run([&] { return !ann.ChatHeard().empty(); }));
  EXPECT_EQ(ann.ChatHeard(), std::vector<std::string>{"Here: hello there"});

  ASSERT_TRUE(Say(ann, "Ann", "hi back"));
  ASSERT_TRUE(Run([] { return ChatLines().size() == 2; }));
  EXPECT_EQ(ChatLines()[1], "[b]Ann[/b]: hi back");
  // The path names the first row, the oldest line. Read through the driver the bold tags are gone,
  // while ChatLines returns them.
  EXPECT_EQ(drv::Text(kChat + "/Lines/ChatLine"), "Here: hello there");

  // The room's earlier lines wait for whoever joins later.
  Peer& cat = AddPeer("Cat", "C3");
  JoinAsPeer(cat);
  ASSERT_TRUE(Run([&] { return cat.ChatHeard().size() == 2; }));
  EXPECT_EQ(cat.ChatHeard(), (std::vector<std::string>{"Here: hello there", "Ann: hi back"}));
  // The service turned down nothing this game sent.
  EXPECT_TRUE(here.refusals.empty());
}

TEST_F(OnlineHudTest, MarkupInANicknameALineAndARoomNameShowsAsTyped) {
  const std::string nick = "[ff0000]Red[-]";
  const std::string text = "[b]big[/b] [i]";
  Peer& red = AddPeer(nick, "B2");
  JoinRoomOf(red, roomstest::RaceRoom(4), "[b]Hall");
  Frames(1);
  // A tag opens with a bracket, and a doubled one stands for the bracket itself. Just the opening
  // bracket is doubled, so "[b]Hall" is stored as "[[b]Hall" and shown as typed.
  EXPECT_EQ(gui().onlineRoomName->text, "[[b]Hall");
  EXPECT_EQ(gui().onlineRoomName->plainText(), "[b]Hall");

  ASSERT_TRUE(Say(red, nick, text));
  ASSERT_TRUE(Run([] { return ChatLines().size() == 1; }));
  // The name "[ff0000]Red[-]" becomes "[[ff0000]Red[[-]" and the text is escaped the same way. The
  // one real tag pair left is the bold the chat itself puts round the name.
  EXPECT_EQ(ChatLines()[0], "[b][[ff0000]Red[[-][/b]: [[b]big[[/b] [[i]");
  EXPECT_EQ(drv::Text(kChat + "/Lines/ChatLine"), nick + ": " + text)
      << "read back, the line is the name and the text exactly as they were typed";

  List().OpenPlayers();
  std::vector<PlayerItem*> rows = Rows();
  ASSERT_EQ(rows.size(), 2u);
  // The row is picked by name, so the test does not depend on how the list orders these two
  // players.
  PlayerItem* row = rows[0]->_Nickname == nick ? rows[0] : rows[1];
  EXPECT_EQ(row->playerName->plainText(), nick);
  EXPECT_EQ(row->deleteName->plainText(), nick);
}

TEST_F(OnlineHudTest, TheChatKeepsTheLastSevenLines) {
  Peer& ann = AddPeer("Ann", "B2");
  JoinRoomOf(ann, roomstest::RaceRoom(4));
  for (int i = 1; i <= 8; ++i) ASSERT_TRUE(Say(ann, "Ann", "line " + std::to_string(i)));
  ASSERT_TRUE(
      Run([] { return ChatLines().size() == 7 && ChatLines()[6] == "[b]Ann[/b]: line 8"; }));
  EXPECT_EQ(ChatLines()[0], "[b]Ann[/b]: line 2") << "the oldest line went";
  Frames(1);
  // The child count includes hidden rows, so it would show 8 if the oldest line had merely been
  // switched off.
  EXPECT_EQ(drv::Find(kChat + "/Lines")->transform().childCount(), 7) << "and is gone for good";
}

TEST_F(OnlineHudTest, TheInputTakesAHundredLettersAndFastTypingNeverBreaksTheServicesRule) {
  Peer& ann = AddPeer("Ann", "B2");
  JoinRoomOf(ann, roomstest::RaceRoom(4));

  ASSERT_TRUE(drv::Type(kInput, std::string(150, 'x')));
  EXPECT_EQ(drv::Text(kInput), std::string(100, 'x'));
  // A hundred of the widest letters stay under the service's cap on a line.
  std::string wide;
  // One letter here is four bytes of UTF-8. Of the 120 typed, 100 are kept, which makes 400 bytes:
  // the input's limit counts letters and not bytes.
  for (int i = 0; i < 120; ++i) wide += "\xF0\x9F\x98\x80";
  ASSERT_TRUE(drv::Get<dm::ui::InputField>(kInput)->value().size() == 100);
  // Emptied first, so that `kept` holds nothing but the wide letters.
  drv::Get<dm::ui::InputField>(kInput)->SetValue("");
  ASSERT_TRUE(drv::Type(kInput, wide));
  const std::string kept = drv::Text(kInput);
  EXPECT_EQ(kept.size(), 400u);
  ASSERT_TRUE(drv::Submit(kInput));
  ASSERT_TRUE(Run([&] { return ann.ChatHeard().size() == 1; }));
  EXPECT_EQ(ann.ChatHeard()[0], "Here: " + kept);

  // A player hammering the send button: lines go while the chat's own allowance lasts, the
  // rest wait in the input; the service never has a line to refuse.
  int sent = 0, held = 0;
  // No frame runs between these submits, so they come as one burst. The input tells what happened:
  // empty means the line went out, and text left in it means it was held.
  for (int i = 0; i < 20; ++i) {
    ASSERT_TRUE(drv::Type(kInput, "n"));
    ASSERT_TRUE(drv::Submit(kInput));
    if (drv::Text(kInput).empty())
      ++sent;
    else
      ++held;
    drv::Get<dm::ui::InputField>(kInput)->SetValue("");
  }
  // Both outcomes have to occur, or the burst did not reach the end of the allowance. The exact
  // split is left open.
  EXPECT_GE(sent, 1);
  EXPECT_GT(held, 0);
  // The 1 is the wide line from before. A held line must not turn up at the other player's end.
  ASSERT_TRUE(Run([&] { return static_cast<int>(ann.ChatHeard().size()) == 1 + sent; }));
  // A held line goes once the allowance has grown back.
  ASSERT_TRUE(drv::Type(kInput, "later"));
  // The condition submits again in each round. Run returns as soon as the input is empty, so
  // "later" is sent once.
  ASSERT_TRUE(Run([&] {
    drv::Submit(kInput);
    return drv::Text(kInput).empty();
  }));
  ASSERT_TRUE(Run([&] { return ann.ChatHeard().back() == "Here: later"; }));
  // A condition that stays false simply lets 0.3 seconds pass, time for a late refusal to arrive
  // before the next check.
  Run([] { return false; }, 0.3);
  // The message is built only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(here.refusals.empty()) << here.refusals.front().message;
  EXPECT_TRUE(Network::InRoom());
}

TEST_F(OnlineHudTest, ThePlayerListFollowsJoinsLeavesAndTheMastersHandOver) {
  // These properties are what Ann's row shows later: the kills as score and sorting key, the
  // avatar's index, and X2 for the gold frame.
  Peer& ann = AddPeer("Ann", "B2", {{"KILLS", 1}, {"AVATAR", 2}, {"X2", true}});
  JoinRoomOf(ann, roomstest::DerbyRoom(4));
  Frames(2);
  EXPECT_EQ(gui().onlineRoomName->text, "Match");
  EXPECT_EQ(gui().onlinePlayersNum->text, "2/4");
  // The measured time differs from run to run, so the start of the text is all that is compared.
  EXPECT_EQ(gui().ping->text.rfind("ping = ", 0), 0u) << gui().ping->text;

  Peer& bob = AddPeer("Bob", "C3", {{"KILLS", 3}});
  JoinAsPeer(bob);
  // Bob's client already knows it is in the room, but this game hears of it separately, so the
  // label is waited for.
  ASSERT_TRUE(Run([&] { return gui().onlinePlayersNum->text == "3/4"; }));

  ASSERT_TRUE(drv::Tap("MatchUI/HUD/Online/BtnPlayers"));
  Frames(1);
  EXPECT_TRUE(Active(List().playerListPanel));
  EXPECT_FALSE(Active(gui().popupHUD)) << "the play controls make way for the list";
  EXPECT_EQ(RowNames(), (std::vector<std::string>{"Bob", "Ann", "Here"})) << "most kills first";
  // These pointers hold until the list is opened again.
  std::vector<PlayerItem*> rows = Rows();
  EXPECT_EQ(rows[0]->scoreTxt->text, "3");
  EXPECT_EQ(rows[0]->playerID->text, "C3");
  const auto& avas = GameData::ProfileData().avasInfos;
  // Index 2, Ann's avatar, is read next, so a shorter table has to stop the test here.
  ASSERT_GT(avas.size(), 2u);
  EXPECT_EQ(rows[1]->ava->spriteName, avas[2].shopIcon);
  EXPECT_EQ(rows[1]->border->color, screen::kGold) << "a premium player keeps the frame";
  EXPECT_EQ(rows[0]->border->color, PlayerItem::kPlainBorder);
  EXPECT_EQ(rows[2]->border->color, PlayerItem::kPlainBorder);
  EXPECT_TRUE(Active(rows[0]->groupAdd));
  EXPECT_FALSE(Active(rows[0]->groupFriend));
  EXPECT_FALSE(Active(rows[2]->groupAdd)) << "no friend buttons on the player's own row";
  EXPECT_FALSE(Active(rows[2]->groupFriend));
  Frames(2);
  EXPECT_EQ(rows[0]->GetComponent<dm::ui::Widget>()->width,
            static_cast<int>(List().playerScroll->panel()->width() - 30));

  // The list is rebuilt when it opens, not while it is shown; the count follows at once.
  ASSERT_TRUE(ann->LeaveRoom());
  ASSERT_TRUE(Run([] { return Network::IsMasterClient(); }))
      << "the earliest-joined player left takes over";
  ASSERT_TRUE(Run([&] { return gui().onlinePlayersNum->text == "2/4"; }));
  EXPECT_EQ(RowNames().size(), 3u);
  List().ClosePlayers();
  EXPECT_FALSE(Active(List().playerListPanel));
  EXPECT_TRUE(Active(gui().popupHUD));
  List().OpenPlayers();
  Frames(1);
  EXPECT_EQ(RowNames(), (std::vector<std::string>{"Bob", "Here"}));

  ASSERT_TRUE(bob->LeaveRoom());
  ASSERT_TRUE(Run([&] { return gui().onlinePlayersNum->text == "1/4"; }));
  // The list is still open from before. Opening it again rebuilds the rows all the same.
  List().OpenPlayers();
  Frames(1);
  EXPECT_EQ(RowNames(), std::vector<std::string>{"Here"});

  gui().ShowGameOver(false, 1, 1);
  EXPECT_FALSE(Active(List().playerListPanel)) << "the results take the screen";
}

TEST_F(OnlineHudTest, FriendsAreAddedRenamedAndRemovedFromTheList) {
  Peer& ann = AddPeer("Ann", "B2");
  JoinRoomOf(ann, roomstest::RaceRoom(4));
  Peer& bob = AddPeer("Bob", "C3");
  JoinAsPeer(bob);
  // Bob's own InRoom says nothing about what this game has heard, and the list is built from this
  // game's view of the room.
  ASSERT_TRUE(Run([] { return Network::PlayerList().size() == 3; }));
  // An entry is "id,name". The match goes by the id, B2, so the outdated name does not hide the
  // friend.
  GameData::SetFriendList({"B2,Annie"});
  List().OpenPlayers();
  // Searches the current rows on each call, so it stays usable after the list has been rebuilt.
  auto row = [](const std::string& nick) {
    for (PlayerItem* r : Rows())
      if (r->_Nickname == nick) return r;
    // The cast gives both returns the same type, which a lambda without a stated return type
    // needs.
    return static_cast<PlayerItem*>(nullptr);
  };
  ASSERT_TRUE(row("Ann") && row("Bob"));
  EXPECT_TRUE(row("Ann")->_IsFriend);
  EXPECT_TRUE(Active(row("Ann")->groupFriend));
  EXPECT_FALSE(Active(row("Ann")->groupAdd));
  EXPECT_EQ(GameData::FriendList(), std::vector<std::string>{"B2,Ann"})
      << "a friend met under a new name is stored under it";

  row("Bob")->AddFriend();
  EXPECT_EQ(GameData::FriendList(), (std::vector<std::string>{"B2,Ann", "C3,Bob"}));
  EXPECT_TRUE(Active(row("Bob")->groupFriend));
  row("Ann")->RemoveFriend();
  EXPECT_EQ(GameData::FriendList(), std::vector<std::string>{"C3,Bob"});
  EXPECT_FALSE(row("Ann")->_IsFriend);
  EXPECT_TRUE(Active(row("Ann")->groupAdd));

  // A full list: the old name stays, the marker still shows, and nobody more can be added.
  std::vector<std::string> full{"B2,Annie"};
  // Filled up to the limit with ids that are not in the room, so Ann's is the one entry that
  // matches a row.
  for (int i = 0; static_cast<int>(full.size()) < GameConstants::MaxFriends; ++i)
    full.push_back("F" + std::to_string(i) + ",Friend" + std::to_string(i));
  GameData::SetFriendList(full);
  List().OpenPlayers();
  EXPECT_EQ(GameData::FriendList(), full);
  EXPECT_TRUE(Active(row("Ann")->groupFriend));
  EXPECT_FALSE(Active(row("Bob")->groupAdd));
  // The add button is hidden, so the method is called directly: it has to refuse a full list by
  // itself.
  row("Bob")->AddFriend();
  EXPECT_EQ(GameData::FriendList(), full);
  EXPECT_FALSE(row("Bob")->_IsFriend);
}

TEST_F(OnlineHudTest, TheReadyToggleGoesIntoTheOwnCarAndReachesTheOthers) {
  dm::Settings::Set("net.stream_rate", "60");
  Peer& ann = AddPeer("Ann", "B2");
  JoinRoomOf(ann, roomstest::RaceRoom(4));
  ButtonReadyOnlineRace& ready = *gui().btnReady;
  EXPECT_TRUE(ready.gameObject()->activeInHierarchy());
  ready.ToggleReady();  // no car yet: only the button's own state
  EXPECT_TRUE(ready.isReady);
  // Back to not ready, so the car starts with the flag off and the later change to on can be seen
  // in the stream.
  ready.ToggleReady();

  dm::GameObject* spot = dm::CreateObject("Spawn");
  spot->transform().SetPosition({0, 0.2f, 0});
  GameData::SetPlayerCar(0);
  dm::VehicleController* car = CarSpawner::SpawnPlayerOnline(&spot->transform());
  ASSERT_TRUE(car);
  auto* sync = car->GetComponent<NetworkCarSync>();
  ASSERT_TRUE(sync);
  // Ann's recorder holds packets under their view's id; this one picks out those of the car.
  const int id = sync->view()->viewId;
  // The ready flag is the car stream's 18th value.
  auto heardReady = [&](bool want) {
    return Run([&] {
      // Goes from the newest packet back and lets the first one of this car decide. An older
      // packet with the wanted value does not count, and with none received yet the wait goes on.
      for (auto it = ann.rec.streams.rbegin(); it != ann.rec.streams.rend(); ++it)
        if (it->viewId == id) return it->values.size() == 19 && net::AsBool(it->values[17]) == want;
      return false;
    });
  };
  EXPECT_TRUE(heardReady(false));

  ASSERT_TRUE(drv::Tap("MatchUI/HUD/Online/BtnReady"));
  Frames(1);
  EXPECT_TRUE(ready.isReady);
  EXPECT_TRUE(sync->isReady);
  EXPECT_EQ(ready.mySprite->color, ButtonReadyOnlineRace::kReadyColor);
  EXPECT_TRUE(heardReady(true));
  sync->isReady = false;
  Frames(1);
  EXPECT_TRUE(sync->isReady) << "the button keeps the car's flag to its own";

  ready.ToggleReady();
  // No frame has run since the toggle, so the toggle itself wrote the flag to the car.
  EXPECT_FALSE(sync->isReady);
  EXPECT_EQ(ready.mySprite->color, ButtonReadyOnlineRace::kNotReadyColor);
  EXPECT_TRUE(heardReady(false));

  session().isGameStarted = true;
  Frames(1);
  EXPECT_FALSE(ready.gameObject()->activeSelf()) << "the countdown has started";
}

// Which of the online pieces a session shows, from the scene's start (no room needed).
TEST_F(OnlineHudTest, OnlyOnlineSessionsHaveTheChatAndTheListAndOnlyARaceTheReadyToggle) {
  // `chat` stands for the chat, the list button, the ping and the player count, which appear
  // together; `ready` is for the toggle alone.
  struct Case {
    bool online;
    SessionData::MultiMode mode;
    bool chat, ready;
  } cases[] = {{false, SessionData::MultiMode::Race, false, false},
               {true, SessionData::MultiMode::Race, true, true},
               {true, SessionData::MultiMode::Derby, true, false},
               {true, SessionData::MultiMode::Freeride, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.online) + " " + std::to_string(static_cast<int>(c.mode)));
    // Set before Load, because the pieces are chosen when the scene starts.
    session().MultiplayerMode = c.online;
    session().multiMode = c.mode;
    Load();
    gui().StartGame();
    Frames(1);
    EXPECT_EQ(drv::Visible(kChat), c.chat);
    EXPECT_EQ(drv::Visible("MatchUI/HUD/Online/BtnPlayers"), c.chat);
    EXPECT_EQ(drv::Visible("MatchUI/HUD/Ping"), c.chat);
    EXPECT_EQ(drv::Visible("MatchUI/HUD/PlayersNum"), c.chat);
    EXPECT_EQ(drv::Visible("MatchUI/HUD/Online/BtnReady"), c.ready);
    auto* input = drv::Get<dm::ui::InputField>(kInput);
    // The driver has to find the input in the offline case too, where the chat is hidden.
    ASSERT_TRUE(input);
    input->SetValue("hi");
    auto* chat = drv::Get<Chat>(kChat);
    EXPECT_FALSE(chat->DoChat(input)) << "no room to send it to";
    EXPECT_EQ(input->value(), "hi");
  }
}

}  // namespace
