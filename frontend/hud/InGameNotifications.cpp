/*
 * Fills and replays the match's pop-up notices. A Show call hands its notice object to Replay,
 * which wakes it and restarts its tweens, then writes whichever labels are set. Creation publishes
 * the component twice, as Instance and as the inherited Current.
 */
#include "frontend/hud/InGameNotifications.h"

#include "platform/localization.h"

dm::Ref<InGameNotifications> InGameNotifications::Instance;

namespace {
void ForgetNotices() {
  InGameNotifications::Instance.reset();
}
// A new engine starts without the last run's notices.
[[maybe_unused]] const bool kResetRegistered = (dm::RegisterEngineReset(&ForgetNotices), true);
}  // namespace

void InGameNotifications::OnCreate() {
  Instance = this;
  Current = this;
}

// The object is activated before its tweens are touched. A notice already on screen starts over
// instead of stacking a second copy.
void InGameNotifications::Replay(dm::GameObject* notice) {
  if (!notice) return;
  notice->SetActive(true);
  for (auto* t : notice->GetComponents<dm::ui::Tweener>()) {
    // Tweeners of other kinds on the object are left as they are.
    if (!dynamic_cast<dm::ui::TweenAlpha*>(t) && !dynamic_cast<dm::ui::TweenPosition*>(t) &&
        !dynamic_cast<dm::ui::TweenScale*>(t))
      continue;
    t->ResetToBeginning();
    t->PlayForward();
  }
}

namespace {
void SetText(const dm::Ref<dm::ui::Label>& l, const std::string& s) {
  if (l) l->text = s;
}
}  // namespace

void InGameNotifications::ShowDaily() {
  Replay(daily.get());
}

void InGameNotifications::ShowBonus() {
  Replay(bonus.get());
}

void InGameNotifications::ShowKills(int amount, int reward) {
  Replay(yourKills.get());
  SetText(yourKillsText, std::to_string(amount));
  SetText(yourKillsReward, std::to_string(reward));
}

void InGameNotifications::ShowCoins(const std::string& total, int reward) {
  Replay(coins.get());
  SetText(coinsText, total);
  SetText(coinsReward, std::to_string(reward));
}

// One label serves all common texts, so a newer one replaces the text still showing.
void InGameNotifications::ShowCommon(const std::string& s) {
  Replay(common.get());
  SetText(commonText, s);
}

void InGameNotifications::ShowDestroyed(const std::string& who, const std::string& by) {
  // Nicknames are other players' own text: shown as typed, never as markup.
  const std::string victim = dm::ui::EscapeMarkup(who);
  // For who "Ann" and an empty by, the line is Ann and the first phrase; with by "Bob" it is Ann,
  // the second phrase, then Bob.
  if (by.empty())
    ShowCommon(victim + " " + dm::Texts::Get("has_been_destroyed"));
  else
    ShowCommon(victim + " " + dm::Texts::Get("has_been_destroyed_by") + " " +
               dm::ui::EscapeMarkup(by));
}
