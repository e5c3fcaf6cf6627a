/*
 * Shows the online room's name, ping and player count on the HUD, and fills the player list panel
 * on request. OnUpdate polls the network each frame for the small labels, while the rows are
 * rebuilt from scratch by UpdatePlayers, which OpenPlayers calls. Opening hides the HUD and
 * closing brings it back, so the two calls belong in pairs. The HUD reference is fetched again
 * wherever it is still empty, as this component may start before the HUD exists.
 */
#include "frontend/hud/OnlinePlayerList.h"

#include <algorithm>
#include <string>

#include "frontend/hud/InGameGUI.h"
#include "frontend/hud/PlayerItem.h"
#include "platform/network.h"
#include "state/GameData.h"

using namespace dm;

dm::Ref<OnlinePlayerList> OnlinePlayerList::Instance;

namespace {
void ForgetList() {
  OnlinePlayerList::Instance.reset();
}
// A new engine starts without the last run's list.
[[maybe_unused]] const bool kResetRegistered = (dm::RegisterEngineReset(&ForgetList), true);
}  // namespace

void OnlinePlayerList::OnCreate() {
  Instance = this;
}

void OnlinePlayerList::OnStart() {
  if (!Network::InRoom()) return;
  gui = InGameGUI::Instance;
  // Room names are the creator's to choose: shown as typed, never as markup.
  if (gui && gui->onlineRoomName)
    gui->onlineRoomName->text = ui::EscapeMarkup(Network::CurrentRoom()->name);
}

void OnlinePlayerList::OnUpdate() {
  const net::Room* room = Network::CurrentRoom();
  if (!Network::InRoom() || !room) return;
  if (!gui) gui = InGameGUI::Instance;
  InGameGUI* g = gui.get();
  if (g && g->ping) g->ping->text = "ping = " + std::to_string(Network::GetPing());
  newPlayers = room->playerCount();
  // The count label is rewritten only when the number changes, unlike the ping above; 3 players in
  // a room for 8 read "3/8".
  if (newPlayers != oldPlayers) {
    if (g && g->onlinePlayersNum)
      g->onlinePlayersNum->text =
          std::to_string(newPlayers) + "/" + std::to_string(room->maxPlayers);
    oldPlayers = newPlayers;
  }
}

void OnlinePlayerList::OpenPlayers() {
  if (!gui) gui = InGameGUI::Instance;
  if (gui) gui->ShowHUD(false);
  if (playerListPanel) playerListPanel->SetActive(true);
  UpdatePlayers();
  Relayout();
  // Laid out once more a frame later, when the rows destroyed by UpdatePlayers are gone from the
  // grid.
  StartRoutine(RelayoutNextFrame());
}

void OnlinePlayerList::ClosePlayers() {
  if (!gui) gui = InGameGUI::Instance;
  if (gui) gui->ShowHUD(true);
  if (playerListPanel) playerListPanel->SetActive(false);
}

void OnlinePlayerList::Relayout() {
  if (playerGrid) playerGrid->Reposition();
  if (playerScroll) playerScroll->ResetPosition();
}

Routine OnlinePlayerList::RelayoutNextFrame() {
  co_await NextFrame();
  Relayout();
}

void OnlinePlayerList::UpdatePlayers() {
  std::vector<std::string> friendIds;
  // An entry's id is the part before the first comma: "u17,Ann" gives "u17". Without a comma, find
  // returns npos and substr keeps the whole entry.
  for (const std::string& entry : GameData::FriendList())
    friendIds.push_back(entry.substr(0, entry.find(',')));
  // Outside a room the existing rows are left untouched.
  if (!Network::InRoom()) return;
  // A destroyed row stays a child until the frame ends: hidden now, the grid skips it.
  for (auto& row : UIPlayerList)
    if (PlayerItem* r = row.get()) {
      r->gameObject()->SetActive(false);
      Destroy(r->gameObject());
    }
  // Emptied before the prefab check, so the list never keeps references to rows already being
  // destroyed.
  UIPlayerList.clear();
  if (!playerPrefab || !playerGrid) return;
  ui::Panel* panel = playerScroll ? playerScroll->panel() : nullptr;
  for (const net::Player& p : Network::PlayerList()) {
    GameObject* go = Instantiate(*playerPrefab, &playerGrid->gameObject()->transform());
    auto* row = go->GetComponent<PlayerItem>();
    if (!row) continue;
    row->SetWidth(panel);
    UIPlayerList.emplace_back(row);
    // A player who has not published a property gets its default: 0 kills, no premium, avatar 0.
    int kills = net::GetInt(p.props, "KILLS", 0);
    bool premium = net::GetBool(p.props, "X2", false);
    int avatar = net::GetInt(p.props, "AVATAR", 0);
    bool isFriend = std::find(friendIds.begin(), friendIds.end(), p.userId) != friendIds.end();
    row->Check(p.nickname, p.userId, kills, isFriend, avatar, p.isLocal, premium);
  }
  // Most kills first; players level on kills keep their join order.
  std::stable_sort(
      UIPlayerList.begin(), UIPlayerList.end(),
      [](const Ref<PlayerItem>& a, const Ref<PlayerItem>& b) { return a->score > b->score; });
  // The grid's children are in creation order, so the sorted order has to be copied to them. Kills
  // of 2, 5 and 5 for A, B and C give B, C, A at indices 0, 1 and 2, ahead of old rows still
  // awaiting destruction.
  for (size_t i = 0; i < UIPlayerList.size(); ++i)
    UIPlayerList[i]->transform()->SetSiblingIndex(static_cast<int>(i));
  Relayout();
}
