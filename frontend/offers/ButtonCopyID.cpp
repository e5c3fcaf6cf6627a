#include "frontend/offers/ButtonCopyID.h"

#include "platform/network.h"
#include "state/GameData.h"

void ButtonCopyID::OnStart() {
  if (idText) idText->text = GameData::UserID();
}

bool ButtonCopyID::CopyID() {
  // The id copied is the one the networking service knows the player by, set when connecting.
  const std::string& id = dm::Network::UserId();
  if (id.empty()) return false;
  dm::Clipboard::Set(id);
  return true;
}
