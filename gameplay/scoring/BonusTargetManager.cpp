/*
 * Draws targets, gives each a listener and takes them through being reached, paid and replaced.
 * InitNew fills the target list and CreateListeners then builds the listeners and rows. From there
 * the shared listener event drives CheckTarget, which finds a target by its listener's position
 * and updates the rows at the same position. A reached target has its listener object switched
 * off, and later steps read that as the mark of completion. Position is the only link between the
 * lists, so a change to the targets has to be matched in the listener, HUD and pause lists.
 */
#include "gameplay/scoring/BonusTargetManager.h"

#include <algorithm>

#include "gameplay/modes/MatchHud.h"
#include "gameplay/modes/MatchStartPanel.h"
#include "gameplay/scoring/BonusTargetItem.h"
#include "gameplay/scoring/Listener.h"
#include "platform/localization.h"
#include "platform/sound.h"
#include "state/AdsManager.h"
#include "state/CurrencyManager.h"
#include "state/GameData.h"
#include "state/SessionData.h"

dm::Ref<BonusTargetManager> BonusTargetManager::Instance;

namespace {
void ForgetManager() {
  BonusTargetManager::Instance.reset();
}
// A new engine starts with no bonus targets drawn.
[[maybe_unused]] const bool kResetRegistered = (dm::RegisterEngineReset(&ForgetManager), true);

constexpr int kMaxTargets = 3;
constexpr int kFreeride = 1, kDerby = 2;  // a race is mode 0

void SetShown(dm::GameObject* go, bool on) {
  if (go) go->SetActive(on);
}
void SetLabelShown(const dm::Ref<dm::ui::Label>& l, bool on) {
  if (l) l->gameObject()->SetActive(on);
}
// Like the other small helpers here, accepts an empty reference, so a row may lack a widget.
void SetText(const dm::Ref<dm::ui::Label>& l, const std::string& s) {
  if (l) l->text = s;
}
void SetFill(const dm::Ref<dm::ui::Sprite>& s, float f) {
  if (s) s->SetFillAmount(f);
}
float FillOf(const dm::Ref<dm::ui::Sprite>& s) {
  return s ? s->fillAmount() : 0;
}
// A row's title from its key, and with rewards its reward block.
void SetUpRow(BonusTargetItem* row, const BonusTargetInfo& t, bool withRewards) {
  if (!row) return;
  row->wordID = t.wordID;
  SetText(row->title, dm::Texts::Get(t.wordID));
  if (!withRewards) return;
  SetShown(row->rewardsParent.get(), true);
  SetText(row->rewardCoins, dm::ui::format::Number(t.rewardCash));
  SetText(row->rewardExp, dm::ui::format::Number(t.rewardExp));
}
// Experience rewards are floats but are booked and paid as whole numbers: 12.9 becomes 12.
int Whole(float v) {
  return Listener::TruncToInt(v);
}
MatchHud* Hud() {
  return MatchHud::Current.get();
}
}  // namespace

void BonusTargetManager::OnCreate() {
  Instance = this;
}

// The event is shared by all listeners, so values from listeners that are not this manager's
// arrive here too; CheckTarget filters them out.
void BonusTargetManager::OnEnable() {
  token_ = Listener::OnValueAdded.Add(this, [this](Listener* l, float v) { CheckTarget(l, v); });
}

void BonusTargetManager::OnDisable() {
  Listener::OnValueAdded.Remove(token_);
}

const std::vector<BonusTargetInfo>& BonusTargetManager::Pool() const {
  const ModesData& modes = GameData::ModesData();
  return mode == kDerby ? modes.derbyTargets : modes.freerideTargets;
}

// Mode, race and stage are copied from the session here, and CollectRewards later uses these
// copies to find the saved record. Mode has to be set before Pool is called, since it selects the
// pool.
void BonusTargetManager::InitNew() {
  SessionData& s = *SessionData::Instance();
  mode = s.MultiplayerMode ? static_cast<int>(s.multiMode) : static_cast<int>(s.singleMode);
  race = s.currentRace;
  stage = s.currentStage;
  const auto& pool = Pool();
  randomIndexes.clear();
  // Starts with every pool index and removes random ones until three are left. With five entries,
  // removing position 1 and then position 3 turns 0 1 2 3 4 into 0 2 3. A pool of three or fewer
  // is taken whole.
  for (int i = 0; i < static_cast<int>(pool.size()); ++i) randomIndexes.push_back(i);
  // The survivors keep the pool's order.
  while (randomIndexes.size() > kMaxTargets)
    randomIndexes.erase(randomIndexes.begin() +
                        dm::Random::Range(0, static_cast<int>(randomIndexes.size())));
  currentTargets.clear();
  for (int i : randomIndexes) currentTargets.push_back(pool[i]);
  CreateListeners();
}

// The new object becomes a child of the manager, which is how CreateListeners later finds and
// removes it.
dm::Ref<Listener> BonusTargetManager::MakeListener(const BonusTargetInfo& target) {
  dm::TemplateRef tpl = dm::Engine::Get().LoadTemplate(target.listener);
  if (!tpl) return nullptr;
  dm::GameObject* go = dm::Instantiate(*tpl, transform());
  return go->GetComponentInChildren<Listener>(true);
}

void BonusTargetManager::AddHudRow(const BonusTargetInfo& target) {
  MatchHud* hud = Hud();
  BonusTargetItem* row = hud ? hud->InstantiateBonusTargetItem() : nullptr;
  SetUpRow(row, target, false);
  // An empty row is stored as well, so the positions after it still match their targets.
  hudBonusTargetItems.push_back(row);
}

void BonusTargetManager::AddPauseRow(const BonusTargetInfo& target) {
  MatchHud* hud = Hud();
  BonusTargetItem* row = hud ? hud->InstantiatePauseTargetItem() : nullptr;
  SetUpRow(row, target, true);
  pauseBonusTargetItems.push_back(row);
}

void BonusTargetManager::CreateListeners() {
  // Listeners of an earlier build stop counting at once; they are gone at the frame's end.
  for (dm::Transform* child : std::vector<dm::Transform*>(transform()->children())) {
    // The loop walks a copy of the child list, so destroying children cannot disturb the
    // iteration. Switching the object off first matters because destruction is not immediate.
    child->gameObject()->SetActive(false);
    dm::Destroy(child->gameObject());
  }
  currentListeners.clear();
  hudBonusTargetItems.clear();
  startBonusTargetItems.clear();
  pauseBonusTargetItems.clear();
  MatchStartPanel* panel = MatchStartPanel::Current.get();
  if (currentTargets.empty()) {
    // With no targets the loop below does nothing, so the target areas of the HUD and the panel
    // are hidden instead.
    if (MatchHud* hud = Hud()) hud->HideBonusTargets();
    if (panel) panel->HideBonusTargets();
  }
  for (const BonusTargetInfo& t : currentTargets) {
    currentListeners.push_back(MakeListener(t));
    AddHudRow(t);
    AddPauseRow(t);
    BonusTargetItem* start = panel ? panel->InstantiateBonusTargetItem() : nullptr;
    SetUpRow(start, t, true);
    startBonusTargetItems.push_back(start);
  }
  collectAllX2 = panel ? panel->CollectAllX2Row() : nullptr;
}

// The shortest of the four lists bounds the positions that can be used in all of them.
size_t BonusTargetManager::AlignedCount() const {
  return std::min({currentTargets.size(), hudBonusTargetItems.size(), startBonusTargetItems.size(),
                   pauseBonusTargetItems.size()});
}

void BonusTargetManager::CheckTarget(Listener* listener, float val) {
  if (!listener) return;
  // The lists hold no key for a listener, so it is matched by address and its position becomes the
  // target's index.
  auto it = std::find_if(currentListeners.begin(), currentListeners.end(),
                         [listener](const dm::Ref<Listener>& l) { return l.get() == listener; });
  if (it == currentListeners.end()) return;  // a daily quest's, or one already collected
  size_t i = static_cast<size_t>(it - currentListeners.begin());
  if (i >= AlignedCount()) return;
  // A reached target's listener stands still; a value it still reports must not book it twice.
  if (!listener->gameObject()->activeInHierarchy()) return;
  const BonusTargetInfo& t = currentTargets[i];
  BonusTargetItem* hud = hudBonusTargetItems[i].get();
  BonusTargetItem* pause = pauseBonusTargetItems[i].get();
  BonusTargetItem* start = startBonusTargetItems[i].get();
  std::string text = dm::ui::format::Number(val, t.targetFormat) + " / " +
                     dm::ui::format::Number(t.target, t.targetFormat);
  if (hud) {
    SetText(hud->progress, text);
    // The bar shows the reached share of the target: a value of 3 against 12 fills 0.25.
    SetFill(hud->fill, val / t.target);
  }
  if (pause) {
    SetText(pause->progress, text);
    // Copies the HUD bar's fill when there is one, so both bars show the same amount.
    SetFill(pause->fill, hud ? FillOf(hud->fill) : val / t.target);
  }
  if (start) {
    // The start row shows the goal alone with an empty bar, not the running value.
    SetText(start->progress, dm::ui::format::Number(t.target, t.targetFormat));
    SetFill(start->fill, 0);
  }
  // Reaching the target exactly is enough. What follows runs once per target, because both
  // branches end by switching the listener off.
  if (val < t.target) return;
  if (MatchHud* h = Hud()) h->ShowBonusNotice();
  dm::Sound::PlayUISound("UI_complete_notif", 1);
  if (mode == kFreeride) {
    TargetToCollect(static_cast<int>(i));
  } else {
    // Outside free ride the reward only goes into the session totals here; the saved record is
    // paid by CollectRewards.
    ShowReward(static_cast<int>(i));
    TargetDone(static_cast<int>(i));
  }
}

// Changes the session's totals only: the wallet and the saved experience stay as they are, and
// nothing is saved.
int BonusTargetManager::ShowReward(int index) {
  if (index < 0 || index >= static_cast<int>(currentTargets.size())) return 0;
  const BonusTargetInfo& t = currentTargets[index];
  SessionData& s = *SessionData::Instance();
  s.currentTargetsRewards += Whole(t.rewardExp);
  s.currentCoinReward += t.rewardCash;
  return t.rewardCash;
}

void BonusTargetManager::TargetDone(int index) {
  if (index < 0 || index >= static_cast<int>(AlignedCount())) return;
  // Stops further counting and also marks the target as reached, which CollectRewards checks.
  if (Listener* l = currentListeners[index].get()) l->gameObject()->SetActive(false);
  for (auto* rows : {&hudBonusTargetItems, &startBonusTargetItems, &pauseBonusTargetItems})
    if (BonusTargetItem* row = (*rows)[index].get()) {
      SetLabelShown(row->progress, false);
      SetLabelShown(row->title, false);
      SetLabelShown(row->done, true);
    }
}

void BonusTargetManager::TargetToCollect(int index) {
  if (index < 0 || index >= static_cast<int>(AlignedCount())) return;
  // Switched off while it waits, so the target cannot be reached a second time before the player
  // collects it.
  if (Listener* l = currentListeners[index].get()) l->gameObject()->SetActive(false);
  if (BonusTargetItem* row = hudBonusTargetItems[index].get()) {
    SetLabelShown(row->progress, false);
    SetLabelShown(row->title, false);
    // The HUD row only leads to the pause popup; the collect button itself is on the pause row.
    SetShown(row->btnOpenPause.get(), true);
  }
  if (BonusTargetItem* row = pauseBonusTargetItems[index].get()) {
    SetLabelShown(row->progress, false);
    SetLabelShown(row->title, false);
    // This button's active state is what marks a row as waiting, for both the doubled sum and
    // CollectAllX2. It must be set before the update below.
    SetShown(row->btnCollect.get(), true);
  }
  UpdateBtnCollectAllX2();
}

int BonusTargetManager::GiveReward(int index) {
  if (index < 0 || index >= static_cast<int>(currentTargets.size())) return 0;
  const BonusTargetInfo& t = currentTargets[index];
  GameData::AddExp(Whole(t.rewardExp));
  if (CurrencyManager* wallet = CurrencyManager::Instance()) wallet->AddCoins(t.rewardCash);
  // Saves at once, after both experience and coins were added, so one save holds the whole
  // payment.
  GameData::Save();
  return t.rewardCash;
}

int BonusTargetManager::CreateRandomTargetIndex() {
  const auto& pool = GameData::ModesData().freerideTargets;
  int size = static_cast<int>(pool.size());
  bool anyFree = false;
  for (int i = 0; i < size && !anyFree; ++i)
    anyFree = std::find(randomIndexes.begin(), randomIndexes.end(), i) == randomIndexes.end();
  // The draw below repeats until it hits an unused index and would never end if there were none.
  // An empty pool also leaves here.
  if (!anyFree) return -1;
  // The target just collected may come back.
  do {
    newIndex = dm::Random::Range(0, size);
  } while (std::find(randomIndexes.begin(), randomIndexes.end(), newIndex) != randomIndexes.end());
  // Extends three of the lists; the caller adds the HUD and pause rows to bring the others level.
  randomIndexes.push_back(newIndex);
  currentTargets.push_back(pool[newIndex]);
  currentListeners.push_back(MakeListener(pool[newIndex]));
  return newIndex;
}

void BonusTargetManager::Collect(BonusTargetItem* item) {
  if (!item) return;
  auto it = std::find_if(pauseBonusTargetItems.begin(), pauseBonusTargetItems.end(),
                         [item](const dm::Ref<BonusTargetItem>& r) { return r.get() == item; });
  if (it == pauseBonusTargetItems.end()) return;
  size_t index = static_cast<size_t>(it - pauseBonusTargetItems.begin());
  if (index >= currentTargets.size() || index >= hudBonusTargetItems.size() ||
      index >= currentListeners.size() || index >= randomIndexes.size())
    return;
  // Pays before the erasing below, because the reward is read from the target at this index.
  GiveReward(static_cast<int>(index));
  if (BonusTargetItem* hud = hudBonusTargetItems[index].get()) SetShown(hud->gameObject(), false);
  SetShown(item->gameObject(), false);
  // Removes the same position from all five lists. Freeing the pool index before the new draw lets
  // that draw pick it again, and the new target goes to the end.
  randomIndexes.erase(randomIndexes.begin() + static_cast<long>(index));
  currentTargets.erase(currentTargets.begin() + static_cast<long>(index));
  hudBonusTargetItems.erase(hudBonusTargetItems.begin() + static_cast<long>(index));
  pauseBonusTargetItems.erase(pauseBonusTargetItems.begin() + static_cast<long>(index));
  currentListeners.erase(currentListeners.begin() + static_cast<long>(index));
  // The start rows stay as they were made.
  if (CreateRandomTargetIndex() >= 0) {
    AddHudRow(currentTargets.back());
    AddPauseRow(currentTargets.back());
  }
  UpdateBtnCollectAllX2();
}

void BonusTargetManager::UpdateBtnCollectAllX2() {
  int sum = 0;
  for (size_t i = 0; i < pauseBonusTargetItems.size() && i < currentTargets.size(); ++i)
    if (BonusTargetItem* row = pauseBonusTargetItems[i].get();
        row && row->btnCollect && row->btnCollect->activeSelf())
      sum += currentTargets[i].rewardCash;
  if (BonusTargetItem* x2 = collectAllX2.get()) {
    if (2 * sum <= 0) {
      x2->gameObject()->SetActive(false);
    } else {
      // Moves the doubled row behind its siblings: with four children under the parent it gets
      // index 3.
      x2->transform()->SetSiblingIndex(
          x2->transform()->parent() ? x2->transform()->parent()->childCount() - 1 : 0);
      x2->gameObject()->SetActive(true);
      // The label shows the doubled total: waiting rows worth 100 and 250 coins give 700.
      SetText(x2->rewardCoins, std::to_string(2 * sum));
      SetText(x2->rewardExp, std::to_string(2 * sum));
    }
  }
  // Runs whether or not anything is waiting, since rows may have been added or hidden just before.
  if (MatchHud* hud = Hud()) hud->RepositionPauseTargets();
}

void BonusTargetManager::TryCollectX2ByAds() {
  // The ad reports back later, so the callback holds a reference and tests it before using the
  // manager.
  dm::Ref<BonusTargetManager> self(this);
  AdsManager::ShowRewarded(
      [self] {
        if (self) self->AdsWatched();
      },
      AdsManager::BonusTargetAllX2);
}

void BonusTargetManager::CollectAllX2() {
  std::vector<dm::Ref<BonusTargetItem>> waiting;
  // The waiting rows are gathered first because Collect removes and appends pause rows.
  // Replacements made during the loop are not in this list and are left alone.
  for (const auto& row : pauseBonusTargetItems)
    if (row && row->btnCollect && row->btnCollect->activeSelf()) waiting.push_back(row);
  for (auto it = waiting.rbegin(); it != waiting.rend(); ++it) {
    BonusTargetItem* row = it->get();
    // The position is looked up again for every row, as earlier collections may have shifted it.
    auto at = std::find_if(pauseBonusTargetItems.begin(), pauseBonusTargetItems.end(),
                           [row](const dm::Ref<BonusTargetItem>& r) { return r.get() == row; });
    if (!row || at == pauseBonusTargetItems.end()) continue;
    // Once here and once more by the collection itself.
    GiveReward(static_cast<int>(at - pauseBonusTargetItems.begin()));
    // Must come after the extra payment, since it removes the target: 100 coins are paid here and
    // above, 200 in total.
    Collect(row);
  }
  UpdateBtnCollectAllX2();
}

void BonusTargetManager::CollectRewards() {
  auto& saved = GameData::SavedValues().GetRace(mode, stage, race);
  for (size_t i = 0; i < currentTargets.size() && i < currentListeners.size(); ++i) {
    Listener* l = currentListeners[i].get();
    // A listener object that is still active means its target was not reached. A mark in the saved
    // record means it was already paid.
    if (!l || l->gameObject()->activeSelf() || saved.LoadTarget(static_cast<int>(i))) continue;
    // Marked before the payment stores the record, so the mark is in the same save.
    saved.SaveTarget(static_cast<int>(i));
    GiveReward(static_cast<int>(i));
  }
}

int BonusTargetManager::GetRewardCash(int index) const {
  return index >= 0 && index < static_cast<int>(currentTargets.size())
             ? currentTargets[index].rewardCash
             : 0;
}

float BonusTargetManager::GetRewardExp(int index) const {
  return index >= 0 && index < static_cast<int>(currentTargets.size())
             ? currentTargets[index].rewardExp
             : 0.0f;
}
