/*
 * Runs offline free ride from map setup to the payout of a coin. Creation loads the map's
 * settings, gathers the chosen zone's spawn spots and places the car; the start step then binds
 * the HUD, creates the marker and drops coins the saved record already holds. Each frame marks the
 * game as started and moves the marker to the nearest remaining coin. A coin's index in the list
 * is also its key in the save, so reordering a map's coins changes which ones count as collected.
 */
#include "gameplay/modes/FreemodeManager.h"

#include <string>

#include "gameplay/modes/CarSpawner.h"
#include "gameplay/modes/Coin.h"
#include "gameplay/modes/FreemodeSettings.h"
#include "gameplay/modes/MatchHud.h"
#include "gameplay/modes/MatchNotices.h"
#include "gameplay/modes/MatchStartPanel.h"
#include "platform/localization.h"
#include "platform/vehicle.h"
#include "state/AnalyticsManager.h"
#include "state/CurrencyManager.h"
#include "state/GameConstants.h"
#include "state/GameData.h"
#include "state/SessionData.h"

using namespace dm;

Ref<FreemodeManager> FreemodeManager::Instance;

namespace {
void ForgetManager() {
  FreemodeManager::Instance.reset();
}
// A new engine starts with no free ride.
[[maybe_unused]] const bool kResetRegistered = (RegisterEngineReset(&ForgetManager), true);

// Free ride keeps its one map's coins in the first entry of the first stage.
SavedValues::SavedRace& SavedFreeRide() {
  return GameData::SavedValues().GetRace(FreemodeManager::kSavedMode, 0, 0);
}

// Walks depth first and appends each object below t, at any depth but without t itself; out is not
// cleared first.
void Descendants(Transform& t, std::vector<Ref<GameObject>>& out) {
  for (int i = 0; i < t.childCount(); ++i) {
    Transform* c = t.GetChild(i);
    out.push_back(c->gameObject());
    Descendants(*c, out);
  }
}
}  // namespace

void FreemodeManager::OnCreate() {
  Instance = this;
  SessionData* s = SessionData::Instance();
  ModeData* mode = s->currentModeData;
  TemplateRef settings = mode && !mode->settingsPrefab.empty()
                             ? Engine::Get().LoadTemplate(mode->settingsPrefab)
                             : nullptr;
  if (settings) {
    GameObject* so = Instantiate(*settings, transform());
    so->SetActive(true);
    currentSettings = so->GetComponentInChildren<FreemodeSettings>(true);
  }
  FreemodeSettings* fs = currentSettings.get();
  if (!fs) {
    // Content free ride cannot run without: told even with the game's log off.
    Log::Alert("FreemodeManager: no free-ride settings for this map" +
               (mode ? " ('" + mode->settingsPrefab + "' of " + mode->name + ")" : std::string()));
    return;
  }
  // A zone outside the list, or an empty entry, leaves biomPoints empty, and the choice below
  // falls back to the map's general spawn points.
  int zone = s->currentBiom;
  if (zone >= 0 && zone < static_cast<int>(fs->bioms.size()))
    if (GameObject* z = fs->bioms[static_cast<size_t>(zone)].get())
      Descendants(z->transform(), biomPoints);
  GameObject* spot = nullptr;
  if (!biomPoints.empty())
    spot = biomPoints[static_cast<size_t>(Random::Range(0, static_cast<int>(biomPoints.size())))]
               .get();
  else if (!fs->spawnPoints.empty())
    spot = fs->spawnPoints[static_cast<size_t>(
                               Random::Range(0, static_cast<int>(fs->spawnPoints.size())))]
               .get();
  // Reached when both lists are empty, and also when the entry drawn is itself empty.
  if (!spot) {
    Log::Alert("FreemodeManager: zone " + std::to_string(zone) +
               " has no spawn spot and the map no fallback spawn point");
    return;
  }
  CarSpawner::SpawnPlayerOffline(&spot->transform());
}

void FreemodeManager::OnStart() {
  gui = MatchHud::Current;
  if (MatchHud* g = gui.get()) g->ShowCoinsCounter();
  const std::string& marker = GameData::GameSettings().freemodeIndicatorPrefab;
  if (!marker.empty())
    if (TemplateRef t = Engine::Get().LoadTemplate(marker)) hudTransform = Instantiate(*t);
  InitCoins();
}

void FreemodeManager::InitCoins() {
  coins.clear();
  FreemodeSettings* fs = currentSettings.get();
  if (fs && fs->coinsContainer)
    for (Coin* c : fs->coinsContainer->GetComponentsInChildren<Coin>(true)) coins.push_back(c);
  SavedValues::SavedRace& saved = SavedFreeRide();
  for (size_t i = 0; i < coins.size(); ++i) {
    Coin* c = coins[i].get();
    c->coinNumber = static_cast<int>(i);
    if (saved.LoadCoin(c->coinNumber)) {
      c->isCollected = true;
      // Gone at once: its entry reads empty from now on, and nothing can touch it before the
      // frame's end takes it.
      c->gameObject()->SetActive(false);
      Destroy(c->gameObject());
      // The entry is emptied rather than erased, so later coins keep their numbers and the size
      // stays the map's total: with 30 coins and numbers 0 and 4 saved, the text still ends in 30.
      coins[i].reset();
    }
  }
  // The count comes from the record, not from the flags read above; CollectCoin writes both
  // together, which keeps them in step.
  coinsCollected = saved.goal;
  UpdateUI();
  if (MatchStartPanel* panel = MatchStartPanel::Current.get())
    panel->SetCoinsCollected(CoinsText(" / "));
}

std::string FreemodeManager::CoinsText(const char* separator) const {
  return std::to_string(coinsCollected) + separator + std::to_string(coins.size());
}

void FreemodeManager::UpdateUI() {
  if (MatchHud* g = gui.get()) g->SetCoinsCollected(CoinsText("/"));
}

// GameModManager::OnStart clears both session flags before it creates this manager, so they have
// to be raised again here for play to begin.
void FreemodeManager::WaitPreparing() {
  isStarted = true;
  SessionData* s = SessionData::Instance();
  s->isGameOn = true;
  s->isGameStarted = true;
}

void FreemodeManager::OnUpdate() {
  WaitPreparing();
  FindClosest();
}

void FreemodeManager::FindClosest() {
  GameObject* marker = hudTransform.get();
  VehicleSceneManager* vsm = VehicleSceneManager::Instance();
  VehicleController* car = vsm ? vsm->activePlayerVehicle.get() : nullptr;
  if (!marker || !marker->activeSelf() || !car) return;
  // Also true on a map without coins (0 >= 0). Once hidden, the marker fails the activeSelf test
  // above, so later frames stop there.
  if (coinsCollected >= static_cast<int>(coins.size())) {
    marker->SetActive(false);
    return;
  }
  Vec3 from = car->transform()->position();
  Coin* nearest = nullptr;
  // Compared with squared distances, so this limit is about 3162 units; squaring keeps the order
  // and saves a square root.
  float best = 9999999;
  for (auto& ref : coins) {
    Coin* c = ref.get();
    if (!c || c->isCollected) continue;
    Vec3 d = c->transform()->position() - from;
    float sq = Vec3::Dot(d, d);
    if (sq < best) {
      best = sq;
      nearest = c;
    }
  }
  // Covers coins that all lie beyond the limit: the marker then goes to the first coin if it is
  // still there.
  if (!nearest && !coins.empty() && coins[0] && !coins[0]->isCollected) nearest = coins[0].get();
  if (nearest)
    marker->transform().SetPosition(nearest->transform()->position() + Vec3(0, 2.25f, 0));
}

// Call it once per coin: the count and the payout go up on every call, without checking whether
// coinNum is already saved. The caller also handles the Coin object, since its isCollected is not
// touched here.
void FreemodeManager::CollectCoin(int coinNum) {
  coinsCollected += 1;
  SavedValues::SavedRace& saved = SavedFreeRide();
  saved.SaveCoin(coinNum);
  saved.goal = coinsCollected;
  CurrencyManager::Instance()->AddCoins(GameConstants::rewardCoinOffline);
  // Saving comes after the coin's flag and the new count are both in the record, so the next visit
  // reads a matching pair.
  GameData::Save();
  if (MatchNotices* n = MatchNotices::Current.get())
    n->ShowCoins(Texts::Get("collected") + " " + CoinsText("/"), GameConstants::rewardCoinOffline);
  UpdateUI();
  AnalyticsManager::CoinCollect(coinsCollected);
}

void FreemodeManager::StartFreemode() {
  if (MatchHud* g = gui.get()) g->StartFreemode();
}
