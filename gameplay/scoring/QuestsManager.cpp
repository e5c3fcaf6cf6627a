/*
 * Keeps the quest slots as parallel lists: the target, listener and collected flag of one quest
 * share an index, and CreateListeners rebuilds all three together. At start the timers are read,
 * then the stored quests are restored. After that a listener's new value arrives through the
 * shared event, and CheckTarget finds its slot, compares the value with the target and stores the
 * slot. OnUpdate swaps the whole set once the end time has passed and runs the free-money
 * countdown.
 */
#include "gameplay/scoring/QuestsManager.h"

#include <algorithm>
#include <cmath>

#include "gameplay/modes/MatchHud.h"
#include "gameplay/scoring/Listener.h"
#include "gameplay/scoring/QuestsScreen.h"
#include "platform/sound.h"
#include "state/CurrencyManager.h"
#include "state/GameConstants.h"
#include "state/GameData.h"
#include "state/SessionData.h"

dm::Ref<QuestsManager> QuestsManager::Instance;

namespace {
void ForgetManager() {
  QuestsManager::Instance.reset();
}
// A new engine starts without the last run's quests.
[[maybe_unused]] const bool kResetRegistered = (dm::RegisterEngineReset(&ForgetManager), true);

// Slot 0 with "_type" gives "Quest1_type"; changing the format orphans progress already stored
// under the old keys.
std::string SlotKey(int i, const char* what) {
  return "Quest" + std::to_string(i + 1) + what;
}
bool InRange(int i, size_t size) {
  return i >= 0 && static_cast<size_t>(i) < size;
}
}  // namespace

std::string QuestsManager::TypeKey(int i) {
  return SlotKey(i, "_type");
}
std::string QuestsManager::ProgressKey(int i) {
  return SlotKey(i, "_progress");
}
std::string QuestsManager::CollectedKey(int i) {
  return SlotKey(i, "_collected");
}

// With dntDestroyOnLoad set, the first manager wins: it moves to the scene root and persists, and
// a later one destroys itself without touching Instance. With the flag off, the newest manager
// takes Instance and is not made persistent.
void QuestsManager::OnCreate() {
  if (!dntDestroyOnLoad) {
    Instance = this;
    return;
  }
  transform()->SetParent(nullptr);
  if (Instance && Instance.get() != this) {
    dm::Destroy(gameObject());
    return;
  }
  dm::MakePersistent(gameObject());
  Instance = this;
}

// A duplicate that destroys itself must not clear the reference to the manager that stays.
void QuestsManager::OnDestroy() {
  if (Instance.get() == this) Instance.reset();
}

void QuestsManager::OnEnable() {
  token_ = Listener::OnValueAdded.Add(this, [this](Listener* l, float v) { CheckTarget(l, v); });
}

void QuestsManager::OnDisable() {
  Listener::OnValueAdded.Remove(token_);
}

// Stored quests are restored even if their period ran out while the game was closed; the first
// OnUpdate then sees the passed end time and renews them.
void QuestsManager::OnStart() {
  LoadTimers();
  CreateListeners(false);
}

// Null means either an index out of range or a slot whose listener could not be created, so
// callers have to check.
Listener* QuestsManager::GetListener(int i) const {
  return InRange(i, currentListeners.size()) ? currentListeners[i].get() : nullptr;
}

// The pointer leads into currentTargets and dangles once CreateListeners rebuilds that list, so it
// must not be kept across a renewal.
const BonusTargetInfo* QuestsManager::GetTarget(int i) const {
  return InRange(i, currentTargets.size()) ? &currentTargets[i] : nullptr;
}

void QuestsManager::LoadTimers() {
  dm::WallClock::TimePoint now = dm::WallClock::UtcNow();
  std::optional<dm::WallClock::TimePoint> saved;
  if (dm::Prefs::HasKey(GameConstants::QuestsSavedTime))
    saved = dm::WallClock::Parse(dm::Prefs::GetString(GameConstants::QuestsSavedTime));
  endTimer =
      saved.value_or(now + std::chrono::seconds(static_cast<int>(GameConstants::QuestsUpdateTime)));
  freeMoneyTimer =
      dm::Prefs::GetFloat(GameConstants::FreemoneySavedTime, GameConstants::FreeMoneyTime);
  // A stored timer that is no number counts as a new one.
  if (!std::isfinite(freeMoneyTimer)) freeMoneyTimer = GameConstants::FreeMoneyTime;
  // No stored renewal time, or one that cannot be read: a new period starts now.
  if (!saved) NewTimers();
}

void QuestsManager::NewTimers() {
  endTimer = dm::WallClock::UtcNow() +
             std::chrono::seconds(static_cast<int>(GameConstants::QuestsUpdateTime));
  dm::Prefs::SetString(GameConstants::QuestsSavedTime, dm::WallClock::Format(endTimer));
}

void QuestsManager::SaveTimers() {
  dm::Prefs::SetFloat(GameConstants::FreemoneySavedTime, freeMoneyTimer);
}

void QuestsManager::CreateListeners(bool isNew) {
  const auto& pool = GameData::ModesData().dailyTargets;
  randomIndexes.clear();
  for (int i = 0; i < static_cast<int>(pool.size()); ++i) randomIndexes.push_back(i);
  // Entries are struck out at random until the limit is met, so no index repeats and the rest stay
  // in pool order: five entries and a limit of three might leave 0, 2, 4. A pool below the limit
  // simply gives fewer slots.
  while (randomIndexes.size() > static_cast<size_t>(GameConstants::MaxDailies))
    randomIndexes.erase(randomIndexes.begin() +
                        dm::Random::Range(0, static_cast<int>(randomIndexes.size())));

  // A slot keeps its stored quest while the pool still holds it (the last entry of that name).
  std::vector<bool> restored(randomIndexes.size(), false);
  if (!isNew) {
    for (size_t i = 0; i < randomIndexes.size(); ++i) {
      std::string stored = dm::Prefs::GetString(TypeKey(static_cast<int>(i)), "");
      if (stored.empty()) continue;
      for (size_t j = 0; j < pool.size(); ++j)
        if (pool[j].name == stored) {
          randomIndexes[i] = static_cast<int>(j);
          restored[i] = true;
        }
    }
    // A slot whose stored quest left the pool starts a new quest: one no other slot holds,
    // where the pool has one.
    for (size_t i = 0; i < randomIndexes.size(); ++i) {
      if (restored[i]) continue;
      auto heldElsewhere = [&](int idx) {
        for (size_t k = 0; k < randomIndexes.size(); ++k)
          if (k != i && randomIndexes[k] == idx) return true;
        return false;
      };
      // Restoring can make a slot clash with another's random pick. With four entries and picks 0,
      // 1, 3, restoring entry 1 into the first slot gives 1, 1, 3; the second slot, if not
      // restored, then draws from 0 and 2.
      if (!heldElsewhere(randomIndexes[i])) continue;
      std::vector<int> free;
      for (int j = 0; j < static_cast<int>(pool.size()); ++j)
        if (!heldElsewhere(j)) free.push_back(j);
      if (!free.empty())
        randomIndexes[i] = free[dm::Random::Range(0, static_cast<int>(free.size()))];
    }
  }

  currentTargets.clear();
  for (int i : randomIndexes) currentTargets.push_back(pool[i]);

  // The last set's counters stop at once; they are gone at the frame's end.
  for (dm::Transform* child : std::vector<dm::Transform*>(transform()->children())) {
    child->gameObject()->SetActive(false);
    dm::Destroy(child->gameObject());
  }
  currentListeners.clear();
  currentCollected.clear();
  for (const BonusTargetInfo& t : currentTargets) {
    Listener* l = nullptr;
    if (dm::TemplateRef tpl = dm::Engine::Get().LoadTemplate(t.listener))
      l = dm::Instantiate(*tpl, transform())->GetComponentInChildren<Listener>(true);
    // A listener that could not be created is still pushed, as null, so that the lists stay
    // aligned by slot.
    currentListeners.push_back(l);
    currentCollected.push_back(false);
  }

  // Storing the fresh set at once overwrites the old names, progress and collected flags, so a
  // restart cannot bring the previous quests back.
  if (isNew) {
    for (int i = 0; i < static_cast<int>(currentTargets.size()); ++i) SaveQuest(i);
    return;
  }
  for (int i = 0; i < static_cast<int>(currentTargets.size()); ++i) {
    if (!restored[i]) continue;  // a new quest inherits nothing of the slot's old one
    float progress = dm::Prefs::GetFloat(ProgressKey(i), 0);
    if (!std::isfinite(progress)) progress = 0;
    if (Listener* l = currentListeners[i].get()) l->SetValue(progress);
    currentCollected[i] = dm::Prefs::GetInt(CollectedKey(i), 0) == 1;
  }
}

void QuestsManager::SaveQuest(int i) {
  if (!InRange(i, currentTargets.size())) return;
  Listener* l = GetListener(i);
  dm::Prefs::SetString(TypeKey(i), currentTargets[i].name);
  dm::Prefs::SetFloat(ProgressKey(i), l ? l->GetValue() : 0.0f);
  dm::Prefs::SetInt(CollectedKey(i), InRange(i, currentCollected.size()) && currentCollected[i]);
}

// Values from listeners outside the current set are ignored. With a target of 3, reports of 1 and
// 2 are just stored, while 3 also gives the notice and switches the listener off through
// TargetDone.
void QuestsManager::CheckTarget(Listener* listener, float val) {
  if (!listener) return;
  auto it = std::find_if(currentListeners.begin(), currentListeners.end(),
                         [listener](const dm::Ref<Listener>& l) { return l.get() == listener; });
  if (it == currentListeners.end()) return;
  int i = static_cast<int>(it - currentListeners.begin());
  if (!InRange(i, currentTargets.size())) return;
  if (val >= currentTargets[i].target) {
    MatchHud* hud = MatchHud::Current.get();
    // The sound depends on the notice: without a match HUD, or when ShowDailyNotice returns false,
    // the quest completes silently.
    if (hud && hud->ShowDailyNotice()) dm::Sound::PlayUISound("UI_complete_notif", 1);
    TargetDone(i);
  }
  SaveQuest(i);
}

void QuestsManager::TargetDone(int index) {
  if (!InRange(index, currentListeners.size())) return;
  // The flag means a quest waits to be collected: a collected quest that reports its total
  // again (after a restart) does not raise it.
  bool collected = InRange(index, currentCollected.size()) && currentCollected[index];
  if (!collected) SessionData::Instance()->isAnyDailyDone = true;
  if (Listener* l = currentListeners[index].get()) l->gameObject()->SetActive(false);
}

void QuestsManager::CollectQuest(int i) {
  if (!InRange(i, currentCollected.size())) return;
  currentCollected[i] = true;
  SaveQuest(i);
}

// Neither progress nor the collected flag is looked at here, so each call pays again; the caller
// decides when a reward is due and marks the slot with CollectQuest.
int QuestsManager::GiveReward(int index) {
  const BonusTargetInfo* t = GetTarget(index);
  if (!t) return 0;
  GameData::AddExp(Listener::TruncToInt(t->rewardExp));
  if (CurrencyManager* wallet = CurrencyManager::Instance()) wallet->AddCoins(t->rewardCash);
  GameData::Save();
  return t->rewardCash;
}

// The ready flag itself is not stored. The timer's 0 is, and after a restart the first update
// takes it below zero and makes the money ready again.
void QuestsManager::FreeMoneyActivated() {
  freeMoneyTimer = 0;
  isReadyToCollectFreeMoney = true;
  if (QuestsScreen* screen = QuestsScreen::Current.get()) screen->MakeFreeAgain();
}

void QuestsManager::FreeMoneyCollected() {
  isReadyToCollectFreeMoney = false;
  freeMoneyTimer = GameConstants::FreeMoneyTime;
}

void QuestsManager::OnUpdate() {
  currentTime = dm::WallClock::UtcNow();
  // Measured against the device clock, so time away from the game counts. However many periods
  // were missed, one renewal follows and the next period runs from now: an end time of 12:00 first
  // seen at 15:00 leads to 19:00 with a 14400 s period.
  timer = std::chrono::duration<float>(endTimer - currentTime).count();
  if (timer <= 0) {
    CreateListeners(true);
    if (QuestsScreen* screen = QuestsScreen::Current.get()) screen->UpdateAllQuests();
    // Holds just until the next update, which computes timer again from the end time that
    // NewTimers sets.
    timer = 555;
    NewTimers();
  }
  // Real time: the free money counts on while the game stands paused.
  float dt = dm::Time::unscaledDeltaTime();
  if (!isReadyToCollectFreeMoney) {
    freeMoneyTimer -= dt;
    if (freeMoneyTimer <= 0 && !isReadyToCollectFreeMoney) FreeMoneyActivated();
  }
  saveTimer -= dt;
  if (saveTimer <= 0) {
    SaveTimers();
    saveTimer = 1;
  }
}
