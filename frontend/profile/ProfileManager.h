// The profile popup of the menu: the player's name editor and the avatar list, where avatars
// are chosen, bought with coins or videos through their tile's lock, or come with a level.
#pragma once

#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/ui.h"

class AvaItem;
class ButtonProfile;
class LockItemBuy;
class GridReposer;

class ProfileManager : public dm::Component {
 public:
  static dm::Ref<ProfileManager> Instance;

  // The longest name, in characters: the name travels as the online nickname and is kept in
  // the friends of other players, whose stored entries ("id,name") must stay under 256 bytes.
  static constexpr int MaxNameLength = 16;

  dm::Ref<dm::GameObject> myPopup;
  dm::Ref<ButtonProfile> myButton;
  dm::Ref<dm::ui::InputField> nameField;
  std::string tempName;
  std::string playerName;
  dm::Ref<dm::GameObject> shopAvaSelector;
  dm::Ref<dm::ui::ScrollView> avasScroll;
  dm::Ref<dm::ui::Grid> avasGrid;
  std::vector<dm::Ref<AvaItem>> avas;
  dm::TemplateRef avaPrefab;
  int playerAva = 0;
  dm::Ref<dm::GameObject> buyPopup;
  dm::Ref<dm::ui::Sprite> buyPortrait;
  dm::Ref<dm::GameObject> borderOff;
  dm::Ref<dm::GameObject> borderOn;
  dm::Ref<LockItemBuy> btnCoins;
  dm::Ref<LockItemBuy> btnAds;
  int avasPerLine = 5;
  dm::Ref<AvaItem> currentAva;
  // The grid's fitter whose OnReposed sets the avatars per line.
  dm::Ref<GridReposer> avasReposer;

  void OpenProfile();
  void CloseProfile();
  void SelectAva(int i);
  void SetAva(int i);
  void EditName();
  void Submit();
  void SavePlayerName();
  void ResetName();
  void ClosePlayerName() {}
  void SetAvasPerLine(int val);
  // The name as stored: empty becomes "PLAYER", and at most MaxNameLength characters are kept.
  static std::string CleanName(const std::string& name);

  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnStart() override;
  void OnDestroy() override;

 private:
  void BuildList();
  dm::EventToken reposedToken_ = 0;
  dm::Ref<GridReposer> subscribed_;
};
