// The match screens' online pieces: the player list button and panel with its row template, the
// room chat with its line template, and the ready toggle of an online race. Offline they go as
// the scene starts.
#include <memory>
#include <string>

#include "content/hud/match_ui_parts.h"
#include "content/screen_parts.h"
#include "frontend/hud/Chat.h"
#include "frontend/hud/ChatLine.h"
#include "frontend/hud/DisableIfOffline.h"
#include "frontend/hud/InGameGUI.h"
#include "frontend/hud/OnlinePlayerList.h"
#include "frontend/hud/PlayerItem.h"
#include "frontend/widgets/CustomButton.h"
#include "online/ButtonReadyOnlineRace.h"
#include "platform/engine.h"
#include "platform/network.h"
#include "platform/ui.h"

using namespace dm;

namespace match_ui {

using screen::Node;
using screen::Picture;
using screen::Text;

namespace {

// Builds the online part of the HUD and joins each widget to the component that drives it.
// BuildOnlineHud is the entry and reads the HUD popup and its labels from the gui, so the HUD must
// be built first. The player list and the chat each receive a template, a recipe that makes a new
// row or line whenever it is run. Click handlers hold Refs and test them before use, so a click
// that outlives its target does nothing.
CustomButton* Captioned(GameObject* parent, const std::string& name, const std::string& caption,
                        Vec3 pos, std::function<void()> fn, float w, float h, int depth) {
  CustomButton* b = Button(parent, name, pos, std::move(fn), w, h, depth);
  // This label also keeps AddCaptions, which runs after the screens are built, from naming the
  // button itself: BtnClose stays "X" instead of turning into "CLOSE".
  ui::Label* l = Text(b->gameObject(), "Caption", caption);
  l->fontSize = 18;
  return b;
}

TemplateRef PlayerRowTemplate() {
  return std::make_shared<Template>("UI/Match/PlayerRow", [] {
    GameObject* go = CreateObject("PlayerRow");
    Picture(go, 700, 70, 27);
    auto* row = go->AddComponent<PlayerItem>();
    // Taken inside the builder, so the buttons of each row act on that row's own PlayerItem.
    Ref<PlayerItem> self(row);
    GameObject* frame = Node("Border", go);
    // Eight units larger than the row's back both ways and one depth lower, so a rim of 4 units
    // shows around it.
    row->border = Picture(frame, 708, 78, 26);
    row->border->color = screen::kGold;  // a premium player's frame
    GameObject* info = Node("Info", go);
    row->infoGroup = info;
    row->ava = Picture(Node("Avatar", info, {-310, 0, 0}), 56, 56, 28);
    row->ava->color = Color::White();
    row->playerName = Text(info, "Name", "", {-180, 12, 0});
    row->playerID = Text(info, "Id", "", {-180, -16, 0});
    row->playerID->fontSize = 14;
    row->scoreTxt = Text(info, "Kills", "0", {120, 0, 0});
    // Raised over the row's back, which is at depth 27.
    for (ui::Label* l : {row->playerName.get(), row->playerID.get(), row->scoreTxt.get()})
      l->depth = 28;
    row->groupFriend = Node("Friend", info, {260, 0, 0});
    Picture(Node("Marker", row->groupFriend.get(), {-60, 0, 0}), 30, 30, 28)->color = screen::kGold;
    // Stands at 260 + 20 = 280, exactly where ADD stands, so the row has room for only one of them
    // at a time.
    Captioned(
        row->groupFriend.get(), "BtnRemove", "REMOVE", {20, 0, 0},
        [self] {
          if (PlayerItem* r = self.get()) r->RemoveFriend();
        },
        100, 50, 29);
    row->groupAdd = Captioned(
                        info, "BtnAdd", "ADD", {280, 0, 0},
                        [self] {
                          if (PlayerItem* r = self.get()) r->AddFriend();
                        },
                        100, 50, 29)
                        ->gameObject();
    // A sibling of Info, not its child, so it can show while Info is hidden.
    row->deleteGroup = Node("Delete", go, {}, false);
    row->deleteName = Text(row->deleteGroup.get(), "Name", "", {-100, 0, 0});
    row->deleteName->depth = 28;
    return go;
  });
}

TemplateRef ChatLineTemplate() {
  return std::make_shared<Template>("UI/Match/ChatLine", [] {
    GameObject* go = CreateObject("ChatLine");
    auto* l = go->AddComponent<ui::Label>();
    l->fontSize = 18;
    l->width = 420;
    l->height = 24;
    l->depth = 8;
    go->AddComponent<ChatLine>()->text = l;
    return go;
  });
}

// The list component gets a node of its own beside the panel, so it stays active while the panel
// is hidden. The button that opens the panel hangs under `online` and goes with it offline.
void BuildPlayerList(GameObject* root, GameObject* online) {
  auto* list = Node("OnlinePlayerList", root)->AddComponent<OnlinePlayerList>();
  Ref<OnlinePlayerList> self(list);
  GameObject* panel = Node("PlayerList", root, {}, false);
  panel->AddComponent<ui::Panel>()->depth = 25;
  Picture(panel, 900, 600, 25);
  panel->AddComponent<ui::HitArea>();  // the list takes the touches meant for the play screen
  list->playerListPanel = panel;
  GameObject* view = Node("List", panel, {0, -20, 0});
  // Cuts the rows to a window of 760 by 460, wide enough for the 708 units of a row's frame.
  auto* clip = view->AddComponent<ui::Panel>();
  clip->clipping = ui::Panel::Clipping::SoftClip;
  clip->clipSize = Vec2{760, 460};
  clip->depth = 26;
  list->playerScroll = view->AddComponent<ui::ScrollView>();
  list->playerScroll->movement = ui::ScrollView::Movement::Vertical;
  // Puts the first row at the top of the window: half of 460 is 230, less half of an 80-unit cell,
  // so its centre is at 190 and its upper edge meets the window's. A new clip or cell height needs
  // this sum changed too.
  list->playerGrid = Grid(Node("Grid", view, {0, 230 - 40, 0}), 80);
  list->playerGrid->cellWidth = 760;
  list->playerPrefab = PlayerRowTemplate();
  Captioned(
      panel, "BtnClose", "X", {400, 260, 0},
      [self] {
        if (OnlinePlayerList* l = self.get()) l->ClosePlayers();
      },
      60, 60, 28);
  Captioned(
      online, "BtnPlayers", "PLAYERS", {-560, 310, 0},
      [self] {
        if (OnlinePlayerList* l = self.get()) l->OpenPlayers();
      },
      120, 60, 5);
}

// The chat, its network view and its input are one unit under the HUD, not under the Online node
// that BuildOnlineHud makes.
void BuildChat(GameObject* hud) {
  GameObject* go = Node("Chat", hud, {-420, -150, 0});
  // The chat's scene view: numbered by the scene, so every client's chat is the same view.
  go->AddComponent<NetworkView>()->viewId = kChatViewId;
  auto* chat = go->AddComponent<Chat>();
  Ref<Chat> self(chat);
  GameObject* lines = Node("Lines", go, {0, 100, 0});
  auto* table = lines->AddComponent<ui::Table>();
  // One column, so each chat line gets a row of its own.
  table->columns = 1;
  chat->chatLinesContent = table;
  chat->chatLinePrefab = ChatLineTemplate();
  GameObject* input = Node("Input", go, {-40, -100, 0});
  auto* field = input->AddComponent<ui::InputField>();
  field->width = 340;
  field->height = 44;
  field->depth = 6;
  // Well inside the service's cap on a line, however wide its letters.
  field->characterLimit = static_cast<int>(net::kChatInputMaxChars);
  field->color = Color{0.22f, 0.26f, 0.34f, 1};
  field->label = Text(input, "Text");
  input->AddComponent<ui::HitArea>();
  // A second Ref, because the handler touches the field as well as the chat and either may be gone
  // when it runs.
  Ref<ui::InputField> in(field);
  auto send = [self, in] {
    // A sent line leaves the input empty for the next; one held back stays to send again.
    if (self && in && self->DoChat(in.get())) in->SetValue("");
  };
  // The same handler serves the field's submit and the SEND button, so both treat a held-back line
  // alike.
  field->onSubmit.Add(send);
  Captioned(go, "BtnSend", "SEND", {190, -100, 0}, send, 90, 44, 6);
}

}  // namespace

void BuildOnlineHud(GameObject* root, InGameGUI* gui) {
  GameObject* hud = gui->popupHUD.get();
  GameObject* online = Node("Online", hud);
  online->AddComponent<DisableIfOffline>();
  // The ping and the player count stand on the HUD's top line in online play only.
  for (ui::Label* l : {gui->ping.get(), gui->onlinePlayersNum.get()}) {
    // These labels belong to the HUD, outside the Online node, so each needs the component itself.
    // It is added before the label is switched on, whatever state the HUD left the label in.
    l->gameObject()->AddComponent<DisableIfOffline>();
    l->gameObject()->SetActive(true);
  }
  BuildPlayerList(root, online);
  BuildChat(hud);
  // Built without a handler, because the click needs the toggle component, which can only be added
  // once the button exists.
  CustomButton* ready = Captioned(online, "BtnReady", "READY", {0, -200, 0}, nullptr, 160, 60, 5);
  auto* toggle = ready->gameObject()->AddComponent<ButtonReadyOnlineRace>();
  Ref<ButtonReadyOnlineRace> r(toggle);
  ready->myClickEvent.Add([r] {
    if (r) r->ToggleReady();
  });
  gui->btnReady = toggle;
}

}  // namespace match_ui
