// One row of the match's player list: the player's avatar, name, user id and kills, a grey
// border unless the player is premium, and the friend marker with its remove button or the
// add-friend button (neither on the local player's own row).
#pragma once

#include <string>

#include "platform/engine.h"
#include "platform/ui.h"

class PlayerItem : public dm::Component {
 public:
  static constexpr dm::Color kPlainBorder{0.5f, 0.5f, 0.5f, 1};

  dm::Ref<dm::GameObject> infoGroup;
  dm::Ref<dm::ui::Sprite> ava;
  dm::Ref<dm::ui::Label> playerName;
  dm::Ref<dm::ui::Label> playerID;
  dm::Ref<dm::GameObject> groupFriend;
  dm::Ref<dm::GameObject> groupAdd;
  dm::Ref<dm::ui::Label> scoreTxt;
  int score = 0;
  dm::Ref<dm::ui::Sprite> border;
  dm::Ref<dm::GameObject> deleteGroup;
  dm::Ref<dm::ui::Label> deleteName;
  std::string _UserId;
  std::string _Nickname;
  bool _IsFriend = false;
  dm::Ref<dm::ui::Panel> w;
  bool isW = false;

  void Check(const std::string& nickname, const std::string& userId, int kills, bool isFriend,
             int avatar, bool isMine, bool premium);
  // Handlers of the row's buttons.
  void AddFriend();
  void RemoveFriend();
  void SetWidth(dm::ui::Panel* panel);

  void OnStart() override;

 private:
  dm::Routine FitWidth();
};
