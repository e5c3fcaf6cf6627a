/*
 * Fills a friends-list row from the lobby's data and passes its button presses to OnlineManager,
 * GameData or the clipboard. Check stores the room, map and mode on the row, and JoinRoom hands
 * over the row itself so the manager can read them. Fitting the width waits for an active row and
 * one more frame.
 */
#include "online/FriendItem.h"

#include "online/OnlineManager.h"
#include "platform/localization.h"
#include "state/GameData.h"

using namespace dm;

namespace Quorvel {

void FriendItem::Check(const net::FriendInfo& info, const std::string& name,
                       const std::string& room, const std::string& /*players*/, bool full,
                       const std::string& map, const std::string& mode, bool visible) {
  friendInfo = info;
  // Names and room names come from other players: shown as typed, never as markup.
  if (infoName) infoName->text = ui::EscapeMarkup(name);
  if (deleteName) deleteName->text = ui::EscapeMarkup(name);
  if (infoId) infoId->text = ui::EscapeMarkup(info.userId);
  isFull = full;
  isVisible = visible;
  if (info.online && info.inRoom) {
    roomNameString = map;
    roomName = room;
    if (infoTxt) infoTxt->text = ui::EscapeMarkup(room);
    roomModeName = mode;
    if (infoBtnConnect) infoBtnConnect->SetActive(visible && !full);
    if (infoOnlineDot) infoOnlineDot->color = colorOn;
  } else {
    roomName.clear();
    if (infoTxt) infoTxt->text = Texts::Get("offline");
    if (infoBtnConnect) infoBtnConnect->SetActive(false);
    if (infoOnlineDot) infoOnlineDot->color = colorOff;
  }
}

void FriendItem::JoinRoom() {
  if (OnlineManager* m = OnlineManager::Instance.get()) m->JoinSelectedRoom(this);
}

void FriendItem::DeleteFriend() {
  // Removed before the lobby refreshes its friends, so the refresh comes after the change.
  GameData::RemoveFriend(friendInfo.userId);
  if (OnlineManager* m = OnlineManager::Instance.get()) m->UpdateFriends();
}

void FriendItem::CopyID() {
  Clipboard::Set(friendInfo.userId);
}

void FriendItem::SetWidth(ui::Panel* panel) {
  w = panel;
  // An inactive row only remembers the panel; OnStart then does the fitting.
  if (gameObject()->activeInHierarchy()) StartRoutine(FitWidth());
}

Routine FriendItem::FitWidth() {
  co_await NextFrame();
  // The panel may have gone during the awaited frame. The width is cut to a whole number: 400.6
  // gives 370.
  ui::Panel* panel = w.get();
  if (!panel) co_return;
  if (auto* widget = GetComponent<ui::Widget>())
    widget->width = static_cast<float>(static_cast<int>(panel->width() - 30));
  isW = true;
}

void FriendItem::OnStart() {
  if (!isW && w) SetWidth(w.get());
}

}  // namespace Quorvel
