/*
 * Check turns a room's properties into the row's texts, icon and buttons, and keeps the raw values
 * on the row, which JoinRoom then hands whole to the OnlineManager. Width is fitted apart from
 * that: SetWidth stores the panel and starts FitWidth, which waits a frame before it measures. A
 * row that was inactive at that time starts no routine, so OnStart asks again while isW is still
 * false.
 */
#include "online/RoomItem.h"

#include "online/OnlineManager.h"
#include "platform/localization.h"
#include "state/GameData.h"

using namespace dm;

void RoomItem::Check(const std::string& room, const std::string& players, bool full, bool visible,
                     const std::string& map, const std::string& mode, int race) {
  roomNameString = room;
  // Names come from other players: shown as they were made, never as markup.
  if (roomName) roomName->text = ui::EscapeMarkup(room);
  roomMapName = map;
  roomModeName = mode;

  auto sprite = [&](size_t i) {
    if (icMode && i < modeSprites.size()) icMode->spriteName = modeSprites[i];
  };
  if (mode == "DERBY") {
    sprite(2);
    const auto& online = GameData::ModesData().modesOnline;
    const ModeData* zone = nullptr;
    // The sign is tested before race becomes an index, so -1 ends in the error below instead of
    // wrapping to a huge position. The map label then keeps its earlier text.
    if (online.size() > 2 && !online[2].stages.empty() && race >= 0 &&
        race < static_cast<int>(online[2].stages[0].modesDatas.size()))
      zone = &online[2].stages[0].modesDatas[race];
    if (!zone)
      Log::Error("RoomItem: room '" + room + "' names derby zone " + std::to_string(race) +
                 ", which the catalogue does not have");
    else if (mapName)
      mapName->text = Texts::Get(zone->wordID);
  } else if (mode == "RACE") {
    sprite(0);
    // The index counts from 0 and the label from 1, so race 0 reads as track 1.
    if (mapName) mapName->text = Texts::Get("track") + " " + std::to_string(race + 1);
  } else if (mode == "FREE") {
    sprite(1);
    if (mapName) mapName->text = "-";
  } else {
    Log::Error("WTF MODE");
  }

  if (playerNum) playerNum->text = players;
  isFull = full;
  isVisible = visible;
  // A hidden room gets the same closed look as a full one, even with places left.
  const bool open = visible && !full;
  if (btnPlay) btnPlay->SetActive(open);
  if (btnOff) btnOff->SetActive(!open);
  if (fullGO) fullGO->SetActive(!open);
}

std::string RoomItem::ShownRoomName() const {
  return roomName ? roomName->plainText() : roomNameString;
}

void RoomItem::JoinRoom() {
  if (OnlineManager* m = OnlineManager::Instance.get()) m->JoinSelectedRoom(this);
}

void RoomItem::SetWidth(ui::Panel* panel) {
  w = panel;
  if (gameObject()->activeInHierarchy()) StartRoutine(FitWidth());
}

Routine RoomItem::FitWidth() {
  co_await NextFrame();
  ui::Panel* panel = w.get();
  if (!panel) co_return;
  // The cast drops the fraction: a panel 500.7 wide gives a widget width of 470.
  if (auto* widget = GetComponent<ui::Widget>())
    widget->width = static_cast<float>(static_cast<int>(panel->width() - 30));
  if (resizeGrid) resizeGrid();
  isW = true;
}

void RoomItem::OnStart() {
  if (!isW && w) SetWidth(w.get());
}
