/*
 * Fills the start panel for the chosen mode and prepares the session values that the match pays
 * from. OnStart picks the online or offline branch, stores the mode as an index, shows that mode's
 * title and goals, and calls one setup method. Those methods read the index again for their level
 * label, so it must be set first. A career race missing from the catalogue clears the session's
 * tables and marks the start as refused. In the offline derby the bot buttons change botsCount,
 * and UpdateBotsCount carries it to the session and the display.
 */
#include "frontend/hud/PlayStartPanel.h"

#include "frontend/hud/InGameGUI.h"
#include "frontend/hud/MatchLinks.h"
#include "gameplay/scoring/BonusTargetItem.h"
#include "platform/localization.h"
#include "state/GameConstants.h"
#include "state/GameData.h"
#include "state/SessionData.h"

dm::Ref<PlayStartPanel> PlayStartPanel::Instance;

namespace {
// Registered during static initialization through the comma expression below, so the reset is in
// place without an explicit call.
void ForgetPanel() {
  PlayStartPanel::Instance.reset();
}
// A new engine starts without the last run's panel.
[[maybe_unused]] const bool kResetRegistered = (dm::RegisterEngineReset(&ForgetPanel), true);

// Scene lists may be shorter than the enum that indexes them. An index out of range gives null,
// like an unset entry, and callers test for just that.
template <class T>
T* At(const std::vector<dm::Ref<T>>& v, int i) {
  return i >= 0 && i < static_cast<int>(v.size()) ? v[i].get() : nullptr;
}

void SetShown(dm::GameObject* go, bool on) {
  if (go) go->SetActive(on);
}

void SetText(const dm::Ref<dm::ui::Label>& l, const std::string& text) {
  if (l) l->text = text;
}

std::string Tr(const std::string& key) {
  return dm::Texts::Get(key);
}

}  // namespace

dm::GameObject* Goal::rewardBlock() const {
  // Null for a row without a reward label or a label without a parent; SetShown accepts that null.
  if (!reward) return nullptr;
  dm::Transform* p = reward->gameObject()->transform().parent();
  return p ? p->gameObject() : nullptr;
}

void PlayStartPanel::OnCreate() {
  Instance = this;
  Current = this;
}

void PlayStartPanel::OnStart() {
  SessionData& s = *SessionData::Instance();
  if (s.MultiplayerMode) {
    // The enum value doubles as the index into titleSwitch, titleLevelNum and the goals lists, so
    // the order of those scene lists must match the enum. The single-player branch uses its own
    // enum the same way.
    mode = static_cast<int>(s.multiMode);
    SetShown(At(titleSwitch, mode), true);
    SetShown(At(goalsSwitchOnline, mode), true);
    switch (s.multiMode) {
      case SessionData::MultiMode::Derby:
        SetDerbyOnline();
        break;
      case SessionData::MultiMode::Freeride:
        SetFreemodeOnline();
        break;
      case SessionData::MultiMode::Race:
        SetRaceOnline();
        break;
    }
  } else {
    mode = static_cast<int>(s.singleMode);
    SetShown(At(titleSwitch, mode), true);
    SetShown(At(goalsSwitchOffline, mode), true);
    switch (s.singleMode) {
      case SessionData::SingleMode::Derby:
        SetDerbyOffline();
        break;
      case SessionData::SingleMode::Freeride:
        SetFreemodeOffline();
        break;
      case SessionData::SingleMode::Race:
        SetRaceOffline();
        break;
    }
  }
  // When bonus targets cannot be set up, their containers are hidden here and in the match HUD, so
  // no empty block is left on the start panel, in play or on pause.
  if (!MatchLinks::InitBonusTargets()) {
    dm::Log::Error("NO BONUSTARGETMANAGER in scene");
    SetShown(bonusTargetContainer.get(), false);
    if (InGameGUI* gui = InGameGUI::Instance.get()) {
      SetShown(gui->bonusTargetContainer.get(), false);
      SetShown(gui->pauseTargetContainer.get(), false);
    }
  }
}

void PlayStartPanel::TapToStart() {
  for (auto& go : hideOnStart) SetShown(go.get(), false);
  for (auto& go : showOnStart) SetShown(go.get(), true);
}

void PlayStartPanel::HideBonusTargets() {
  SetShown(bonusTargetContainer.get(), false);
}

// Returns null when the template or the grid is unset, and callers must also expect null if the
// template carries no BonusTargetItem.
BonusTargetItem* PlayStartPanel::InstantiateBonusTargetItem() {
  if (!bonusTargetItemPrefab || !bonusTargetParent) return nullptr;
  dm::GameObject* go =
      dm::Instantiate(*bonusTargetItemPrefab, &bonusTargetParent->gameObject()->transform());
  // The grid is laid out again after the new child is attached, so the row gets its place at once.
  bonusTargetParent->Reposition();
  return go->GetComponent<BonusTargetItem>();
}

void PlayStartPanel::SetRaceOffline() {
  SessionData& s = *SessionData::Instance();
  SetText(description, Tr("desc_race_offline"));
  // Races are counted from 0 in the session and shown from 1: currentRace 4 reads as 5.
  if (auto* t = At(titleLevelNum, mode))
    t->text = Tr("track") + " " + std::to_string(s.currentRace + 1);
  // The saved star count decides below which goal rows are already done.
  int earned = MatchLinks::StarsOfTheRace(0, s.currentStage, s.currentRace);

  auto& modes = GameData::ModesData().modes;
  ModeData* entry = nullptr;
  // Stage and race are checked before indexing, so a stale session value leaves entry null instead
  // of reading past a list. Career races live in the first mode of the catalogue.
  if (!modes.empty() && s.currentStage >= 0 &&
      s.currentStage < static_cast<int>(modes[0].stages.size())) {
    auto& races = modes[0].stages[s.currentStage].modesDatas;
    if (s.currentRace >= 0 && s.currentRace < static_cast<int>(races.size()))
      entry = &races[s.currentRace];
  }
  if (!entry) {
    // Nothing of the last match may be paid from: the tables go and the race does not start.
    s.timeReqs.clear();
    s.rewards.clear();
    s.expRewards.clear();
    // The method leaves before the goal rows are filled, and startRefused() reports the refusal
    // from then on.
    startRefused_ = true;
    dm::Log::Alert("start panel: no career race " + std::to_string(s.currentStage) + "/" +
                   std::to_string(s.currentRace) + " in the mode catalogue; the race cannot start");
    return;
  }
  // The session takes copies: the race manager pays from them, and nothing the session does
  // later may write into the catalogue entry.
  const auto& times = entry->GetTimes();
  const auto& rewards = entry->GetRewards();
  s.timeReqs.assign(times.begin(), times.end());
  s.rewards.assign(rewards.begin(), rewards.end());
  // Experience equals coins in the career race, so both tables hold the same numbers.
  s.expRewards = s.rewards;

  for (int i = 0; i < static_cast<int>(goalsRaceOffline.size()); ++i) {
    Goal* g = goalsRaceOffline[i].get();
    if (!g) continue;
    // A table shorter than the list of rows yields 0, which shows as 00:00, rather than a read
    // past its end.
    auto timeAt = [&](int k) {
      return k < static_cast<int>(s.timeReqs.size()) ? s.timeReqs[k] : 0.0f;
    };
    // The one-star limit (9999 s) is never shown: the row shows three times the best limit.
    double shown = i == 0 ? timeAt(2) * 3.0 : timeAt(i);
    // With a best limit of 60 s in entry 2, the first row shows 03:00; the other rows show their
    // own limit.
    SetText(g->info, dm::ui::format::TimeSpan(shown, "mm\\:ss"));
    // Stars are earned from the first row up: with 2 earned, rows 0 and 1 are marked completed and
    // lose their reward block, and row 2 still shows its reward.
    if (i < earned) {
      SetShown(g->completed.get(), true);
      SetShown(g->rewardBlock(), false);
    } else {
      int rw = i < static_cast<int>(s.rewards.size()) ? s.rewards[i] : 0;
      int ex = i < static_cast<int>(s.expRewards.size()) ? s.expRewards[i] : 0;
      SetText(g->reward, std::to_string(rw));
      SetText(g->rewardExp, std::to_string(ex));
    }
  }
}

void PlayStartPanel::SetRaceOnline() {
  SessionData& s = *SessionData::Instance();
  SetText(description, Tr("desc_race_online"));
  if (auto* t = At(titleLevelNum, mode))
    t->text = Tr("track") + " " + std::to_string(s.currentRace + 1);
  // Both tables are sized to three before the loop writes by index, which also drops whatever the
  // last match left there.
  s.rewards = std::vector<int>(3, 0);
  s.expRewards = std::vector<int>(3, 0);
  for (int i = 0; i < 3; ++i) {
    // The product is taken in 64 bits, since a bank of 100,000,000 at 50 percent passes the int
    // range before the division. Fractions are dropped: 999 at 50 percent pays 499.
    s.rewards[i] = static_cast<int>(static_cast<int64_t>(s.currentBank) *
                                    GameConstants::RewardsPercentsForOnlineRace[i] / 100);
    s.expRewards[i] = s.rewards[i];
    // The share is stored even when the scene has no row for it, so the payout does not depend on
    // the panel's layout.
    if (Goal* g = At(goalsRaceOnline, i)) SetText(g->reward, std::to_string(s.rewards[i]));
  }
}

void PlayStartPanel::SetDerbyOffline() {
  // The count starts from 2 each time this setup runs, and UpdateBotsCount must follow to put it
  // into the session and set the buttons.
  botsCount = 2;
  UpdateBotsCount();
  SetText(coinReward, std::to_string(GameConstants::derbyKillCoinReward));
  SetText(expReward, dm::ui::format::Number(GameConstants::derbyKillExpReward, "0"));
  bool classic = SessionData::Instance()->derbyMode == SessionData::DerbyMode::Classic;
  SetText(description,
          Tr(classic ? "desc_derby_offline_classic" : "desc_derby_offline_deathmatch"));
  if (auto* t = At(titleLevelNum, mode)) t->text = Tr(classic ? "classic" : "deathmatch");
}

void PlayStartPanel::SetDerbyOnline() {
  SetText(derbyOnlineCoinReward, std::to_string(GameConstants::derbyKillCoinReward));
  bool classic = SessionData::Instance()->derbyMode == SessionData::DerbyMode::Classic;
  SetText(description, Tr(classic ? "desc_derby_online_classic" : "desc_derby_online_deathmatch"));
  if (auto* t = At(titleLevelNum, mode)) t->text = Tr(classic ? "classic" : "deathmatch");
}

void PlayStartPanel::SetFreemodeOffline() {
  SetText(description, Tr("desc_freeride_offline"));
  if (auto* t = At(titleLevelNum, mode)) t->text = Tr("bonus_hunt");
  if (goalFreemodeOffline)
    SetText(goalFreemodeOffline->reward, std::to_string(GameConstants::rewardCoinOffline));
}

void PlayStartPanel::SetFreemodeOnline() {
  SetText(description, Tr("desc_freeride_online"));
  if (auto* t = At(titleLevelNum, mode)) t->text = Tr("bonus_hunt");
  // Goal rows missing from the scene are skipped; the amounts come straight from the constants and
  // are not written to the session.
  for (int i = 0; i < 3; ++i)
    if (Goal* g = At(goalsFreemodeOnline, i))
      SetText(g->reward, std::to_string(GameConstants::rewardsCoinOnline[i]));
}

// The one place where the bot count reaches the session. Change botsCount and call this
// afterwards, or the match and the label keep the old number.
void PlayStartPanel::UpdateBotsCount() {
  SessionData::Instance()->botsCount = botsCount;
  SetText(botsCountText, std::to_string(botsCount));
  // A button disappears at its limit: the count stays between 1 and one less than the derby's
  // player maximum, which leaves a place for the player.
  SetShown(btnBotsMinus.get(), botsCount > 1);
  SetShown(btnBotsPlus.get(), botsCount < GameConstants::MaxPlayersInDerby - 1);
}

void PlayStartPanel::BtnMinus() {
  // The limit is tested here as well as through the button's visibility, so a late press cannot
  // take the count below 1.
  if (botsCount > 1) {
    --botsCount;
    UpdateBotsCount();
  }
}

void PlayStartPanel::BtnPlus() {
  // The same bound as the one that hides the plus button; the two must change together.
  if (botsCount < GameConstants::MaxPlayersInDerby - 1) {
    ++botsCount;
    UpdateBotsCount();
  }
}
