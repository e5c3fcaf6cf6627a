/*
 * Starts a match and routes its later commands. Creation publishes Instance, fills the bots' name
 * pool and turns the session's or room's selection into a mode, stage, race and catalogue entry.
 * The start step resets the session's match state and creates the manager for that mode, which
 * reads the selection, so resolving has to come first. After that, the start tap, the manual reset
 * and the developer handlers look up the live manager or car and do nothing when it is absent.
 */
#include "gameplay/modes/GameModManager.h"

#include <optional>
#include <stdexcept>

#include "gameplay/car/CarHealth.h"
#include "gameplay/car/VehicleControllerMembers.h"
#include "gameplay/modes/CarInfo.h"
#include "gameplay/modes/CarSpawner.h"
#include "gameplay/modes/DerbyManager.h"
#include "gameplay/modes/FreemodeManager.h"
#include "gameplay/modes/MatchHud.h"
#include "gameplay/modes/OnlineFreeRide.h"
#include "gameplay/modes/RaceManager.h"
#include "gameplay/world/CameraManager.h"
#include "platform/data.h"
#include "platform/tween.h"
#include "state/AnalyticsManager.h"
#include "state/GameData.h"
#include "state/GameHooks.h"
#include "state/MusicManager.h"
#include "state/RoomState.h"
#include "state/SessionData.h"

using namespace dm;

Ref<GameModManager> GameModManager::Instance;

namespace {
// The optional tells "not read yet" apart from "read, but empty", so an empty list is not read
// again on each use.
std::optional<BotNameGenerator::NamesList>& CachedNames() {
  static std::optional<BotNameGenerator::NamesList> list;
  return list;
}
// Indexed by the numeric value of both singleMode and multiMode, so both enums must keep the order
// race, free ride, derby.
const char* const kModeNames[] = {"Race", "Freeride", "Derby"};

// The online mode managers belong to online play, which stands on the match: it registers each
// as a template under the name of its class, and the manager wakes inside this call.
void CreateOnlineManager(const char* name) {
  if (TemplateRef manager = Engine::Get().LoadTemplate(name)) Instantiate(*manager);
}

void ForgetMatch() {
  GameModManager::Instance.reset();
  CachedNames().reset();
}
// A new engine starts with no match running, and reads the names list again on first use (its
// content folder may be another).
[[maybe_unused]] const bool kResetRegistered = (RegisterEngineReset(&ForgetMatch), true);
}  // namespace

BotNameGenerator::NamesList& BotNameGenerator::CurrentNamesList() {
  auto& cached = CachedNames();
  if (!cached) {
    NamesList list;
    DataReader r = DataReader::FromResource("Texts/NamesList");
    list.names = r.StringArray("names");
    // The cache is filled only after the read has succeeded; if reading throws, it stays empty and
    // the next call tries again.
    cached = std::move(list);
  }
  return *cached;
}

std::string BotNameGenerator::GetRandomName() {
  auto& names = CurrentNamesList().names;
  if (names.empty()) return "";
  return names[static_cast<size_t>(Random::Range(0, static_cast<int>(names.size())))];
}

// Draws without replacement from a copy, so the cached list stays whole. From A, B, C with two
// wanted, index 1 takes B and leaves A, C, and the second draw picks from those two. A name listed
// twice can still come out twice.
std::vector<std::string> BotNameGenerator::GetRandomNames(int nbNames) {
  std::vector<std::string> copy = CurrentNamesList().names;
  if (static_cast<int>(copy.size()) < nbNames)
    throw std::runtime_error("Asking for more random names than there actually are!");
  std::vector<std::string> out;
  for (int i = 0; i < nbNames; ++i) {
    int index = Random::Range(0, static_cast<int>(copy.size()));
    out.push_back(copy[static_cast<size_t>(index)]);
    copy.erase(copy.begin() + index);
  }
  return out;
}

void BotNameGenerator::Forget() {
  CachedNames().reset();
}

// ---------------------------------------------------------------------------------------------

std::string GameModManager::ModeName() {
  SessionData* s = SessionData::Instance();
  if (s->MultiplayerMode) return std::string("Multi_") + kModeNames[static_cast<int>(s->multiMode)];
  return std::string("Single_") + kModeNames[static_cast<int>(s->singleMode)];
}

void GameModManager::OnCreate() {
  Instance = this;
  // The hook reads Instance when it is called, not now, so it turns false by itself once the
  // reference is empty.
  GameHooks::isMatchRunning = [] { return static_cast<bool>(GameModManager::Instance); };
  Tween::SetCapacity(1250, 50);
  CreateNamesForBots();
  ResolveMode();
}

void GameModManager::CreateNamesForBots() {
  try {
    // Throws when the list has fewer than 15 names. The retry below asks for exactly the list's
    // size, so a list of 9 gives all 9 in random order.
    botNames = BotNameGenerator::GetRandomNames(15);
  } catch (const std::exception& e) {
    // A short or broken names list must not stop the match: the pool takes what there is.
    Log::Error(e.what());
    try {
      botNames = BotNameGenerator::GetRandomNames(
          static_cast<int>(BotNameGenerator::CurrentNamesList().names.size()));
    } catch (const std::exception&) {
      // Reached when the list cannot be read at all, since the retry then throws as well; GetName
      // answers with an empty string in that case.
      botNames.clear();
    }
  }
}

// Hands out names from the front and removes them, so none is reused within one pool. With a full
// pool of 15, the sixteenth call draws a new one, and names from the first can return.
std::string GameModManager::GetName() {
  // An empty pool (a deathmatch keeps replacing its bots) is drawn afresh.
  if (botNames.empty()) CreateNamesForBots();
  if (botNames.empty()) return "";
  std::string name = botNames.front();
  botNames.erase(botNames.begin());
  return name;
}

// Writes the selection into the session for the mode managers to read. On entry offline,
// currentRace must still hold the player's choice, because in free ride that number is the zone
// and is replaced by 0 here.
void GameModManager::ResolveMode() {
  SessionData* s = SessionData::Instance();
  auto& catalogue = GameData::ModesData();
  if (s->MultiplayerMode) {
    const RoomState& room = RoomState::Current();
    s->currentStage = 0;
    s->currentRace = room.GetInt("Race");
    // Has to come before the free-ride branch zeroes currentRace: a room with Race 3 in mode FREE
    // ends with zone 3 and race 0, the mode's single catalogue entry.
    s->currentBiom = s->currentRace;
    s->derbyMode = static_cast<SessionData::DerbyMode>(room.GetInt("DerbyMode"));
    std::string mode = room.GetString("Mode");
    if (mode == "DERBY") {
      s->multiMode = SessionData::MultiMode::Derby;
    } else if (mode == "RACE") {
      s->multiMode = SessionData::MultiMode::Race;
      s->currentBank = room.GetInt("Bank");
      s->place = 0;
    } else if (mode == "FREE") {
      s->multiMode = SessionData::MultiMode::Freeride;
      s->currentRace = 0;
    } else {
      // multiMode keeps its earlier value here, and the catalogue lookup below goes on with it.
      Log::Error("WTF mode");
    }
    // Cleared before the range checks, so a selection outside the catalogue leaves null instead of
    // the previous match's entry.
    s->currentModeData = nullptr;
    int m = static_cast<int>(s->multiMode);
    if (m < static_cast<int>(catalogue.modesOnline.size()) &&
        !catalogue.modesOnline[m].stages.empty()) {
      auto& races = catalogue.modesOnline[m].stages[0].modesDatas;
      if (s->currentRace >= 0 && s->currentRace < static_cast<int>(races.size()))
        s->currentModeData = &races[s->currentRace];
    }
  } else {
    // Same order as online: the zone is copied before free ride sets the race to 0.
    s->currentBiom = s->currentRace;
    if (s->singleMode == SessionData::SingleMode::Freeride) s->currentRace = 0;
    s->currentModeData = nullptr;
    int m = static_cast<int>(s->singleMode);
    if (m < static_cast<int>(catalogue.modes.size())) {
      auto& stages = catalogue.modes[m].stages;
      if (s->currentStage >= 0 && s->currentStage < static_cast<int>(stages.size())) {
        auto& races = stages[s->currentStage].modesDatas;
        if (s->currentRace >= 0 && s->currentRace < static_cast<int>(races.size()))
          s->currentModeData = &races[s->currentRace];
      }
    }
  }
  // The match goes on without an entry, so code that reads currentModeData has to allow for null,
  // as FreemodeManager::OnCreate does.
  if (!s->currentModeData) Log::Error("GameModManager: the selection names no catalogue entry");
}

// The session is reset before a manager is created, so nothing the manager sets while waking is
// wiped afterwards. Level and experience are copied here, before the match can add to them.
void GameModManager::OnStart() {
  CarSpawner::ClearBots();
  SessionData* s = SessionData::Instance();
  s->isGameOn = false;
  s->isGameStarted = false;
  s->oldExp = static_cast<float>(GameData::TotalExp());
  s->oldLevel = GameData::Level();
  s->currentCoinReward = 0;
  s->currentExpReward = 0;
  s->currentTargetsRewards = 0;
  if (s->MultiplayerMode) {
    // Online the game counts as on from the bootstrap, while isGameStarted stays false at this
    // point.
    s->isGameOn = true;
    if (MatchHud* gui = MatchHud::Current.get()) gui->ShowOnlineRoomName();
    switch (s->multiMode) {
      case SessionData::MultiMode::Race:
        CreateOnlineManager("RaceManagerOnline");
        break;
      case SessionData::MultiMode::Freeride:
        CreateOnlineManager("FreemodeManagerOnline");
        break;
      case SessionData::MultiMode::Derby:
        CreateOnlineManager("DerbyManagerOnline");
        break;
    }
  } else {
    switch (s->singleMode) {
      case SessionData::SingleMode::Race:
        CreateObject("RaceManager")->AddComponent<RaceManager>();
        break;
      case SessionData::SingleMode::Freeride:
        CreateObject("FreemodeManager")->AddComponent<FreemodeManager>();
        break;
      case SessionData::SingleMode::Derby:
        CreateObject("DerbyManager")->AddComponent<DerbyManager>();
        break;
    }
  }
  // Relies on ResolveMode having run, since online the mode in the name comes from the room.
  AnalyticsManager::GameModeStarted(ModeName());
  if (CameraManager* cm = CameraManager::Instance.get())
    if (CameraFly* fly = cm->cameraFly.get()) fly->FindWaypoints();
  if (MusicManager* music = MusicManager::Instance()) music->PlayGameMusic();
}

// Online, the tap spawns the player's own car. Offline, it starts the countdown of a race or
// derby, while free ride just switches its HUD, its car having been placed when the manager was
// created.
void GameModManager::TapToStarted() {
  SessionData* s = SessionData::Instance();
  if (s->MultiplayerMode) {
    switch (s->multiMode) {
      case SessionData::MultiMode::Race:
        if (RaceManager* rm = RaceManager::instance()) {
          rm->SpawnPlayerOnline();
          // Set after the spawn call, so code waiting for isReady does not run ahead of it.
          rm->isReady = true;
        }
        break;
      case SessionData::MultiMode::Freeride:
        if (OnlineFreeRide* fm = OnlineFreeRide::Current.get()) fm->SpawnPlayerOnline();
        break;
      case SessionData::MultiMode::Derby:
        if (DerbyManager* dm = DerbyManager::Instance.get()) {
          dm->SpawnPlayerOnline();
          dm->isReady = true;
        }
        break;
    }
    return;
  }
  switch (s->singleMode) {
    case SessionData::SingleMode::Race:
      if (RaceManager* rm = RaceManager::instance()) rm->StartCountDown();
      break;
    case SessionData::SingleMode::Freeride:
      if (FreemodeManager* fm = FreemodeManager::Instance.get())
        if (MatchHud* gui = fm->gui.get()) gui->StartFreemode();
      break;
    case SessionData::SingleMode::Derby:
      if (DerbyManager* dm = DerbyManager::Instance.get()) dm->StartCountDown();
      break;
  }
}

// A car with a CarInfo record is reset through it, and a running race also restarts its minimum
// distance. A car without one is reset with null and the race is left alone.
void GameModManager::RespawnCar() {
  VehicleSceneManager* vsm = VehicleSceneManager::Instance();
  VehicleController* car = vsm ? vsm->activePlayerVehicle.get() : nullptr;
  if (!car) return;
  VehicleControllerMembers* members = VehicleControllerMembers::Of(car);
  if (CarInfo* record = car->GetComponent<CarInfo>()) {
    members->CheckReset(record);
    if (RaceManager* rm = RaceManager::instance()) rm->ResetMinDistance();
  } else {
    members->CheckReset(nullptr);
  }
}

void GameModManager::WinStars(int stars) {
  RaceManager* rm = RaceManager::instance();
  if (!rm) return;
  // Stored before the record is finished, so whatever finishing sets off already sees the forced
  // star count.
  rm->stars = stars;
  // Before the grid is prepared there is no record to finish.
  if (CarInfo* record = rm->GetPlayerInfo()) record->SetFinished(true);
}

void GameModManager::Win3stars() {
  WinStars(3);
}
void GameModManager::Win2stars() {
  WinStars(2);
}
void GameModManager::Win1stars() {
  WinStars(1);
}

// Wrecks the car through its CarHealth, as a stand-alone way to reach the losing end; without an
// active car or that component nothing happens.
void GameModManager::LoseWreck() {
  VehicleSceneManager* vsm = VehicleSceneManager::Instance();
  VehicleController* car = vsm ? vsm->activePlayerVehicle.get() : nullptr;
  if (!car) return;
  if (CarHealth* h = car->GetComponent<CarHealth>()) h->WreckCar();
}
