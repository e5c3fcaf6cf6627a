/*
 * Copies the player's saved name, avatar, level and experience into the panel. Experience is
 * polled on update and redrawn when the total differs from tmpExp, while the name and avatar
 * change only when their update methods are called, by OnStart or by the profile popup.
 */
#include "frontend/profile/ButtonProfile.h"

#include "frontend/profile/ProfileManager.h"
#include "frontend/widgets/PopupManager.h"
#include "platform/localization.h"
#include "state/GameData.h"
#include "state/SessionData.h"

void ButtonProfile::OnStart() {
  // In the menu the profile popup fills the name and avatar in as it wakes.
  if (!ProfileManager::Instance) {
    UpdateNameGUI();
    UpdateAvaGUI();
  }
  UpdateExpGUI();
  tmpExp = static_cast<float>(GameData::TotalExp());
  SessionData* session = SessionData::Instance();
  SetPrem(session->isPrem, session->isX2exp);
}

void ButtonProfile::OnUpdate() {
  float total = static_cast<float>(GameData::TotalExp());
  if (total != tmpExp) {
    UpdateExpGUI();
    tmpExp = total;
  }
}

// The borders follow the premium flag alone: double experience without premium shows the arrow but
// keeps the disabled gradients.
void ButtonProfile::SetPrem(bool border, bool arrow) {
  if (arrowX2) arrowX2->SetActive(border || arrow);
  if (border) {
    if (border1) border1->SetGradient(color1top, color1down);
    if (border2) border2->SetGradient(color2top, color2down);
  } else {
    if (border1) border1->SetGradient(colorDisableTop, colorDisableDown);
    if (border2) border2->SetGradient(colorDisableTop, colorDisableDown);
  }
}

void ButtonProfile::UpdateNameGUI() {
  if (mainName) mainName->text = GameData::PlayerName();
}

void ButtonProfile::UpdateAvaGUI() {
  if (!mainAva) return;
  const auto& avas = GameData::ProfileData().avasInfos;
  int ava = GameData::PlayerAva();
  // A stored avatar the catalogue no longer holds shows the first one.
  if (ava < 0 || static_cast<size_t>(ava) >= avas.size()) ava = 0;
  // An empty catalogue leaves the sprite unchanged. The fallback to the first entry affects only
  // the picture, not the saved choice.
  if (!avas.empty()) mainAva->spriteName = avas[static_cast<size_t>(ava)].shopIcon;
}

void ButtonProfile::UpdateExpGUI() {
  float current = GameData::CurrentLevelExp();
  float next = GameData::ExpForNextLevel();
  if (levelText) levelText->text = std::to_string(GameData::Level());
  if (expText)
    expText->text = dm::ui::format::Number(current, "0") + "/" + dm::ui::format::Number(next, "0");
  // 50 of 200 experience fills the bar to 0.25. A next value of zero gives an empty bar rather
  // than a division by zero.
  if (expFill) expFill->SetFillAmount(next > 0 ? current / next : 0.0f);
}

void ButtonProfile::OpenProfile() {
  if (ProfileManager* profile = ProfileManager::Instance.get()) {
    profile->OpenProfile();
    return;
  }
  if (PopupManager::Instance)
    PopupManager::Instance->ShowUnSuccess(dm::Texts::Get("cannot_open_ingame"));
}
