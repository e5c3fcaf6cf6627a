/*
 * Fills one player row and keeps its friend controls in step with the saved friend list. Check
 * sets the whole row, and the button handlers then work from the id and nickname it stored. Width
 * is fitted separately, a frame after SetWidth or from OnStart if the row was inactive then.
 */
#include "frontend/hud/PlayerItem.h"

#include "state/GameConstants.h"
#include "state/GameData.h"

using namespace dm;

namespace {
void SetShown(const Ref<GameObject>& go, bool on) {
  if (go) go->SetActive(on);
}
}  // namespace

void PlayerItem::Check(const std::string& nickname, const std::string& userId, int kills,
                       bool isFriend, int avatar, bool isMine, bool premium) {
  if (ava) {
    // The avatar index belongs to another player's data, so it is range-checked before the lookup.
    const auto& avas = GameData::ProfileData().avasInfos;
    ava->spriteName = avatar >= 0 && avatar < static_cast<int>(avas.size())
                          ? avas[static_cast<size_t>(avatar)].shopIcon
                          : std::string();
  }
  // A premium row keeps the border colour it already has, so grey is not undone if the same row is
  // filled again for a premium player.
  if (!premium && border) border->color = kPlainBorder;
  // Names and ids come from other players: shown as typed, never as markup.
  if (playerName) playerName->text = ui::EscapeMarkup(nickname);
  if (deleteName) deleteName->text = ui::EscapeMarkup(nickname);
  if (playerID) playerID->text = ui::EscapeMarkup(userId);
  score = kills;
  if (scoreTxt) scoreTxt->text = std::to_string(kills);
  // The unescaped values are kept, because the friend list stores and compares these and not the
  // label text.
  _UserId = userId;
  _Nickname = nickname;
  _IsFriend = isFriend;
  if (isFriend) {
    // A friend met under a new name is stored under it (a full list keeps the old one).
    GameData::AddFriend(userId, nickname);
    _IsFriend = true;
    SetShown(groupFriend, true);
    SetShown(groupAdd, false);
  } else {
    // Besides setting the buttons, this removes the id from the saved friend list.
    RemoveFriend();
  }
  // Must come after the friend branch, which has just shown one of the two groups.
  if (isMine) {
    SetShown(groupAdd, false);
    SetShown(groupFriend, false);
  }
}

void PlayerItem::AddFriend() {
  // A refused add leaves the row as it was.
  if (!GameData::AddFriend(_UserId, _Nickname)) return;
  _IsFriend = true;
  SetShown(groupFriend, true);
  SetShown(groupAdd, false);
}

void PlayerItem::RemoveFriend() {
  GameData::RemoveFriend(_UserId);
  _IsFriend = false;
  SetShown(groupFriend, false);
  SetShown(groupAdd, true);
  SetShown(infoGroup, true);
  SetShown(deleteGroup, false);
  // Counted after the removal, so the add button returns when that removal freed a place.
  if (static_cast<int>(GameData::FriendList().size()) >= GameConstants::MaxFriends)
    SetShown(groupAdd, false);
}

void PlayerItem::SetWidth(ui::Panel* panel) {
  w = panel;
  // An inactive row only remembers the panel; isW stays false and OnStart tries again.
  if (gameObject()->activeInHierarchy()) StartRoutine(FitWidth());
}

Routine PlayerItem::FitWidth() {
  co_await NextFrame();
  // The panel may be gone after the wait, so it is fetched again.
  ui::Panel* panel = w.get();
  if (!panel) co_return;
  // The width is cut to a whole number: a panel of 400.7 gives 370.
  if (auto* widget = GetComponent<ui::Widget>())
    widget->width = static_cast<float>(static_cast<int>(panel->width() - 30));
  isW = true;
}

void PlayerItem::OnStart() {
  if (!isW && w) SetWidth(w.get());
}
