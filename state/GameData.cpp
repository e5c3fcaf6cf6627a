#include "state/GameData.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <set>

#include "platform/calendar.h"
#include "platform/data.h"
#include "platform/network.h"
#include "platform/save.h"
#include "platform/sound.h"
#include "platform/typed_prefs.h"
#include "platform/vehicle.h"
#include "state/AnalyticsManager.h"
#include "state/CarEntryHolder.h"
#include "state/GameConstants.h"
#include "state/GameHooks.h"
#include "state/SessionData.h"

namespace {
int32_t Saturate(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

// Catalogue loading: a broken or missing file is told once and leaves the catalogue empty, so
// the game goes on and the message names the file and the field.
template <class T>
T LoadCatalogue(const std::string& path) {
  try {
    return T::FromData(dm::DataReader::FromResource(path));
  } catch (const dm::ContentError& e) {
    dm::Log::Alert(e.what());
    return T{};
  }
}
}  // namespace

struct GameData::State {
  bool looked = false;
  bool present = false;
  GameData hub;
  ::SavedValues authored;  // the record that comes with the hub asset
  ::SavedValues savedValues;
  std::optional<::ModesData> modesData;
  std::optional<::SceneData> sceneData;
  std::optional<::ProfileData> profileData;
  std::optional<::GameSettings> gameSettings;
  std::vector<Quorvel::CarInfo> cars;
  bool onlineCarsRegistered = false;
  int lastLevel = 1;
  bool saveToCloud = false;
  std::optional<std::string> loadFailure;
  std::string keptAside;
  // Causes of failed saves told in this run: each is told once.
  std::set<std::string> saveFailuresTold;
  // The unreadable record could not be copied aside: this run must not write over it.
  bool saveBlocked = false;
  VehicleKitSettings vehicle;
  int qualityLevel = 0;
};

namespace {
// A new engine starts as a fresh process does: no hub, record or catalogue loaded yet.
[[maybe_unused]] const bool kResetRegistered =
    (dm::RegisterEngineReset(&GameData::ResetInstance), true);
}  // namespace

GameData::State& GameData::S() {
  static State s;
  return s;
}

GameData* GameData::Instance() {
  auto& s = S();
  if (!s.looked) {
    s.looked = true;
    try {
      dm::DataReader r = dm::DataReader::FromResource("GameData");
      if (r.Has("savedValues")) {
        dm::DataReader v = r.Child("savedValues");
        s.authored.Money = v.Int("Money", 0);
        s.authored.TotalMoney = v.Int("TotalMoney", 0);
        s.authored.TotalExp = v.Int("TotalExp", 0);
        s.authored.TotalKills = v.Int("TotalKills", 0);
        s.authored.playerProfile.playerName = v.String("playerName", "");
        s.authored.playerProfile.PlayerAva = v.Int("PlayerAva", 0);
      }
      s.savedValues = s.authored;
      s.present = true;
    } catch (const dm::ContentError& e) {
      dm::Log::Alert(e.what());
      s.present = false;
    }
  }
  return s.present ? &s.hub : nullptr;
}

void GameData::ResetInstance() {
  S() = State{};
}

::ModesData& GameData::ModesData() {
  auto& s = S();
  if (!s.modesData) s.modesData = LoadCatalogue<::ModesData>("Infos/ModesData");
  return *s.modesData;
}
::SceneData& GameData::SceneData() {
  auto& s = S();
  if (!s.sceneData) s.sceneData = LoadCatalogue<::SceneData>("Infos/ScenesData");
  return *s.sceneData;
}
::ProfileData& GameData::ProfileData() {
  auto& s = S();
  if (!s.profileData) s.profileData = LoadCatalogue<::ProfileData>("Infos/ProfileData");
  return *s.profileData;
}
::GameSettings& GameData::GameSettings() {
  auto& s = S();
  if (!s.gameSettings) s.gameSettings = LoadCatalogue<::GameSettings>("Infos/GameSettings");
  return *s.gameSettings;
}

std::vector<Quorvel::CarInfo>& GameData::carInfos() {
  auto& s = S();
  if (s.cars.empty()) {
    std::vector<Quorvel::CarInfo> cars;
    try {
      for (const std::string& path : dm::Resources::ListFolder("Infos/Cars"))
        cars.push_back(Quorvel::CarInfo::FromData(dm::DataReader::FromResource(path)));
      s.cars = std::move(cars);
    } catch (const dm::ContentError& e) {
      // A half catalogue would move every later car to another index; keep none.
      dm::Log::Alert(e.what());
    }
  }
  return s.cars;
}

dm::TemplateRef GameData::LoadCarPrefab(int index) {
  auto& cars = carInfos();
  if (index < 0 || index >= static_cast<int>(cars.size())) {
    dm::Log::Error("WTF CAR INDEX");
    return nullptr;
  }
  auto& car = cars[index];
  if (!car.prefab && dm::Engine::Exists())
    if (dm::TemplateRef built = dm::Engine::Get().LoadTemplate("ReadyCars/" + car.prefabName)) {
      // Every car made from the template knows its entry: the stats read its base values, skins
      // and price. The entry is looked up when a car is made (by index, so the template holds no
      // copy of the entry that holds the template).
      std::string name = car.prefabName;
      car.prefab = std::make_shared<dm::Template>(built->path(), [built, index, name] {
        dm::GameObject* go = built->builder() ? built->builder()() : nullptr;
        auto& list = carInfos();
        if (go && index < static_cast<int>(list.size()) && list[index].prefabName == name)
          for (CarEntryHolder* holder : go->GetComponents<CarEntryHolder>())
            holder->SetCatalogueEntry(list[index]);
        return go;
      });
    }
  return car.prefab;
}

void GameData::RegisterCarsForOnline() {
  auto& s = S();
  if (s.onlineCarsRegistered) return;
  // Each car's template is loaded first, so the pool never holds an empty template.
  for (int i = 0; i < static_cast<int>(carInfos().size()); ++i) {
    auto prefab = LoadCarPrefab(i);
    if (!prefab) continue;
    // Online play wraps each car with its network parts; without it the bare car is pooled.
    if (GameHooks::registerNetworkTemplate)
      GameHooks::registerNetworkTemplate(carInfos()[i].prefabName, prefab);
    else
      dm::Network::RegisterTemplate(carInfos()[i].prefabName, prefab);
  }
  s.onlineCarsRegistered = true;
}

bool GameData::onlineCarsRegistered() {
  return S().onlineCarsRegistered;
}

// ---------------------------------------------------------------------------------------------
// The record

::SavedValues& GameData::SavedValues() {
  Instance();
  return S().savedValues;
}

void GameData::Init() {
  Instance();
  // Half-made key files of runs that died while making their key.
  dm::SaveKit::RemoveLeftovers();
  int count = Saturate(int64_t(SessionCount()) + 1);
  dm::Prefs::SetInt(GameConstants::SessionCount, count);
  dm::Log::Info("SessionCount: " + std::to_string(count));
  Load();
  AnalyticsManager::SessionsCount(count);
}

namespace {
// The save kit replaced a key file that was not a key (it said so in its own alert line): the
// player hears of it once, now when a popup hub stands, else when the menu does. An unreadable
// record told in the same load says more and takes the place.
void TellReplacedKey(std::optional<std::string>& pending) {
  if (!dm::SaveKit::TakeReplacedKeyFile()) return;
  if (GameHooks::openFailurePopup && GameHooks::openFailurePopup(GameData::kKeyReplacedText))
    return;
  if (!pending) pending = GameData::kKeyReplacedText;
}
}  // namespace

void GameData::Save(bool saveToCloud) {
  Instance();
  auto& s = S();
  s.saveToCloud = saveToCloud;
  std::string failure;
  std::string after = "; the game keeps it and tries again at the next save";
  if (s.saveBlocked) {
    dm::Log::Error("[GameData].Save skipped: the unreadable record could not be kept aside");
    failure = "the unreadable stored record could not be kept aside";
    after = "; nothing is written over it in this run";
  } else {
    dm::SaveKit::Save(GameConstants::SavedValuesKey, s.savedValues.Serialize(), true,
                      [&](dm::SaveResult r, const std::string& msg) {
                        if (r == dm::SaveResult::Success) return;
                        failure = msg.empty() ? dm::SaveResultName(r) : msg;
                        if (r == dm::SaveResult::Error)
                          dm::Log::Error("[GameData].SaveComplete(SaveResult.Error) " + msg);
                      });
    TellReplacedKey(s.loadFailure);
  }
  if (failure.empty()) {
    // The pending-save cue stays until a save really went through.
    if (dm::Engine::Exists() && SessionData::Exists()) SessionData::Instance()->isToSave = false;
    return;
  }
  // A failed save is told once a run for each cause: an alert line, and the failure popup while
  // a popup hub stands. The live record stays and goes with the next save.
  if (!s.saveFailuresTold.insert(failure).second) return;
  dm::Log::Alert("the player record could not be saved: " + failure + after);
  if (GameHooks::openFailurePopup) GameHooks::openFailurePopup(kSaveFailedText);
}

namespace {
// The newest copy kept aside under prefix: the latest stamp, and of the same stamp the highest
// "-n" (the second copy of a second is "-2", the third "-3", ...).
std::string NewestKeptAside(const std::string& prefix) {
  std::string best;
  std::pair<std::string, long> bestAt;
  for (const std::string& k : dm::Prefs::BlobKeys(prefix)) {
    std::string rest = k.substr(prefix.size());
    // The stamp is "YYYY-MM-DD_HH:MM:SS", 19 characters.
    std::pair<std::string, long> at{rest.substr(0, 19), 1};
    if (rest.size() > 20 && rest[19] == '-')
      at.second = std::strtol(rest.c_str() + 20, nullptr, 10);
    if (best.empty() || at > bestAt) {
      best = k;
      bestAt = at;
    }
  }
  return best;
}
}  // namespace

void GameData::Load() {
  Instance();
  auto& s = S();
  const std::string& key = GameConstants::SavedValuesKey;
  dm::SaveKit::Load(
      key, true,
      [&](std::optional<std::string> bytes, dm::SaveResult result, const std::string& msg) {
        std::string why = msg;
        if (result == dm::SaveResult::Success && !bytes) {
          // Nothing stored: the first launch.
          s.savedValues = ::SavedValues::Migrate(::SavedValues());
          return;
        }
        if (result == dm::SaveResult::Success) {
          if (auto record = ::SavedValues::Deserialize(*bytes, &why)) {
            s.savedValues = ::SavedValues::Migrate(std::move(*record));
            return;
          }
          result = dm::SaveResult::Error;
        }
        if (result == dm::SaveResult::EmptyData) {
          // The record the hub holds (at start-up, the one authored into the hub asset) is
          // stored as it is, without migration, and stays the live record.
          Save();
          return;
        }
        // Unreadable: keep it aside untouched, tell the player, go on with a fresh record.
        // A record that reads no better than at the last start is already kept: the newest
        // copy holds the same bytes, and a second copy would only fill the store.
        const std::string prefix = key + ".unreadable-";
        auto stored = dm::Prefs::ReadBlob(key);
        std::string newest = NewestKeptAside(prefix);
        if (stored && !newest.empty() && dm::Prefs::ReadBlob(newest) == stored) {
          s.keptAside = newest;
          dm::Log::Alert("the player record could not be read (" + why +
                         "); it is already kept as '" + newest + "' and a fresh record is used");
        } else {
          std::string stamp = dm::WallClock::Format(dm::WallClock::UtcNow());
          std::replace(stamp.begin(), stamp.end(), ' ', '_');
          std::string aside = prefix + stamp;
          for (int n = 2; dm::Prefs::ReadBlob(aside); ++n)
            aside = prefix + stamp + "-" + std::to_string(n);
          std::string copyWhy;
          if (dm::SaveKit::CopyRaw(key, aside, &copyWhy)) {
            s.keptAside = aside;
            dm::Log::Alert("the player record could not be read (" + why + "); it is kept as '" +
                           aside + "' and a fresh record is used");
          } else {
            s.saveBlocked = true;
            dm::Log::Alert("the player record could not be read (" + why + ") nor copied aside (" +
                           copyWhy + "); this run plays a fresh record and saves nothing");
          }
        }
        s.loadFailure = kLoadFailureText;
        s.savedValues = ::SavedValues::Migrate(s.authored);
      });
  TellReplacedKey(s.loadFailure);
}

std::optional<std::string> GameData::PendingLoadFailure() {
  return S().loadFailure;
}
std::optional<std::string> GameData::TakeLoadFailure() {
  auto f = S().loadFailure;
  S().loadFailure.reset();
  return f;
}
const std::string& GameData::LastKeptAsideKey() {
  return S().keptAside;
}

::SavedValues::CarInfo* GameData::GetCar(const std::string& name) {
  for (auto& c : SavedValues().carInfos)
    if (c.Name == name) return &c;
  return nullptr;
}
bool GameData::IsCarOpened(const std::string& name) {
  auto* c = GetCar(name);
  return c && c->IsUnlocked;
}
void GameData::UnlockCar(const std::string& name) {
  if (auto* c = GetCar(name)) c->IsUnlocked = true;
}

int GameData::TotalExp() {
  return SavedValues().TotalExp;
}
void GameData::SetTotalExp(int value) {
  int before = Level();
  SavedValues().TotalExp = value;
  int after = Level();
  if (after > before) AnalyticsManager::LevelUp(after);
}
void GameData::AddExp(int64_t delta) {
  SetTotalExp(Saturate(int64_t(TotalExp()) + delta));
}
int GameData::TotalKills() {
  return SavedValues().TotalKills;
}
void GameData::SetTotalKills(int value) {
  SavedValues().TotalKills = value;
}
int GameData::Money() {
  return SavedValues().Money;
}
void GameData::SetMoney(int value) {
  auto& v = SavedValues();
  if (value > v.Money) v.TotalMoney = Saturate(int64_t(v.TotalMoney) + int64_t(value) - v.Money);
  v.Money = value;
}
int GameData::TotalMoney() {
  return SavedValues().TotalMoney;
}
void GameData::SetTotalMoney(int value) {
  SavedValues().TotalMoney = value;
}
int GameData::PlayerAva() {
  return SavedValues().playerProfile.PlayerAva;
}
void GameData::SetPlayerAva(int value) {
  SavedValues().playerProfile.PlayerAva = value;
}
std::string GameData::PlayerName() {
  return SavedValues().playerProfile.PlayerName();
}
void GameData::SetPlayerName(const std::string& name) {
  SavedValues().playerProfile.SetPlayerName(name);
}

// ---------------------------------------------------------------------------------------------
// Friends

namespace {
std::pair<std::string, std::string> SplitFriend(const std::string& entry) {
  auto comma = entry.find(',');
  if (comma == std::string::npos) return {entry, ""};
  return {entry.substr(0, comma), entry.substr(comma + 1)};
}
bool StoreFriends(const std::vector<std::string>& friends) {
  if (!dm::TypedPrefs::SetStringArray(GameConstants::FriendListKey, friends)) return false;
  GameData::SavedValues().FriendList = dm::Prefs::GetString(GameConstants::FriendListKey);
  GameData::Save();
  return true;
}
}  // namespace

std::vector<std::string> GameData::FriendList() {
  const std::string& copy = SavedValues().FriendList;
  if (!copy.empty()) dm::Prefs::SetString(GameConstants::FriendListKey, copy);
  return dm::TypedPrefs::GetStringArray(GameConstants::FriendListKey);
}

void GameData::SetFriendList(const std::vector<std::string>& friends) {
  StoreFriends(friends);
}

bool GameData::AddFriend(const std::string& userID, const std::string& name) {
  auto list = FriendList();
  if (static_cast<int>(list.size()) >= GameConstants::MaxFriends) return false;
  bool renamed = false;
  for (auto& entry : list) {
    auto [id, current] = SplitFriend(entry);
    if (id != userID) continue;
    if (current == name) return true;
    entry = id + "," + name;
    renamed = true;
  }
  if (renamed) return StoreFriends(list);
  dm::Log::Info("friend added: " + userID + "," + name);
  list.push_back(userID + "," + name);
  return StoreFriends(list);
}

bool GameData::RemoveFriend(const std::string& userID) {
  auto list = FriendList();
  for (size_t i = list.size(); i-- > 0;) {
    if (SplitFriend(list[i]).first == userID) {
      list.erase(list.begin() + static_cast<long>(i));
      StoreFriends(list);
      break;
    }
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// Levels: level 1 is 0..1000, then each band is twice as wide as the one before.

namespace {
struct LevelWalk {
  int level;
  float band;
  float inside;
};
LevelWalk Walk(float e) {
  if (e <= 1000.0f) return {1, 1000.0f, e};
  float rest = e - 1000.0f;
  float band = 2000.0f;
  int level = 2;
  while (rest > band && level < 128) {
    rest -= band;
    band *= 2.0f;
    ++level;
  }
  return {level, band, rest};
}
}  // namespace

int GameData::LevelForExp(float exp) {
  return Walk(exp).level;
}
float GameData::BandWidthForExp(float exp) {
  return Walk(exp).band;
}
float GameData::ExpInsideBand(float exp) {
  return Walk(exp).inside;
}
int GameData::Level() {
  return LevelForExp(static_cast<float>(TotalExp()));
}
float GameData::ExpForNextLevel() {
  return BandWidthForExp(static_cast<float>(TotalExp()));
}
float GameData::CurrentLevelExp() {
  return ExpInsideBand(static_cast<float>(TotalExp()));
}
float GameData::ExpNeedForTheLevel(int n) {
  if (n <= 0) return 1000.0f;
  return std::ldexp(1000.0f, std::min(n, 120));
}

// ---------------------------------------------------------------------------------------------
// Preference-backed values

int GameData::PlayerCar() {
  const int stored =
      dm::Prefs::GetInt(GameConstants::PlayerCarKey, GameConstants::DefaultPlayerCar);
  // A stored index outside the catalogue (a shorter catalogue, a damaged preference) stands for
  // the default car, or the first one when the catalogue is shorter than that: the garage and the
  // match always have a car to show and spawn.
  const int count = static_cast<int>(carInfos().size());
  if (count == 0 || (stored >= 0 && stored < count)) return stored;
  return GameConstants::DefaultPlayerCar < count ? GameConstants::DefaultPlayerCar : 0;
}
void GameData::SetPlayerCar(int index) {
  dm::Prefs::SetInt(GameConstants::PlayerCarKey, index);
}
int GameData::SessionCount() {
  return dm::Prefs::GetInt(GameConstants::SessionCount, 0);
}
bool GameData::ConsentAsked() {
  return dm::TypedPrefs::GetBool(GameConstants::ConsentAsked, false);
}
void GameData::SetConsentAsked(bool asked) {
  dm::TypedPrefs::SetBool(GameConstants::ConsentAsked, asked);
}
int GameData::BestCombo() {
  return dm::Prefs::GetInt(GameConstants::BestCombo, 0);
}
void GameData::SetBestCombo(int value) {
  dm::Prefs::SetInt(GameConstants::BestCombo, value);
}
int GameData::DalyRewardDayCollected() {
  return dm::Prefs::GetInt(GameConstants::DayilyRewardDayCollected, 0);
}
void GameData::SetDalyRewardDayCollected(int day) {
  dm::Prefs::SetInt(GameConstants::DayilyRewardDayCollected, day);
}

std::string GameData::UserID() {
  if (!dm::Prefs::HasKey(GameConstants::UserIDSetKey)) {
    // The first four bytes of the device identifier, little-endian, in upper-case hex.
    std::string id = dm::Device::uniqueIdentifier();
    uint32_t v = 0;
    for (size_t k = 0; k < 4 && k < id.size(); ++k) v |= uint32_t(uint8_t(id[k])) << (8 * k);
    static const char* digits = "0123456789ABCDEF";
    std::string hex;
    do {
      hex.insert(hex.begin(), digits[v & 15]);
      v >>= 4;
    } while (v);
    dm::Prefs::SetString(GameConstants::UserIDKey, hex);
    dm::Prefs::SetInt(GameConstants::UserIDSetKey, 1);
  }
  return dm::Prefs::GetString(GameConstants::UserIDKey);
}

int GameData::AvatarID() {
  return dm::Prefs::GetInt(GameConstants::AvatarIDKey, 0);
}
bool GameData::FirstLaunch() {
  return SessionCount() == 0;
}
bool GameData::CheckInternetAvailability() {
  return dm::Device::internetReachability() != dm::NetworkReachability::NotReachable;
}

void GameData::ShowSessionFirstDailyRewardPopup(dm::GameObject* popup) {
  SessionData* session = SessionData::Instance();
  if (session->DailyRewardWasShown) return;
  if (!dm::DailyCalendar::IsWaitingTimeExpired()) return;
  if (DalyRewardDayCollected() != 14) dm::DailyCalendar::Show(popup);
  session->DailyRewardWasShown = true;
}

int GameData::Fuel() {
  return 10;
}
void GameData::SetFuel(int value) {
  dm::Prefs::SetInt(GameConstants::PlayerFuel, value);
}
int GameData::PlayersDestroyed() {
  return dm::Prefs::GetInt(GameConstants::PlayersDestroyed, 0);
}
void GameData::SetPlayersDestroyed(int v) {
  dm::Prefs::SetInt(GameConstants::PlayersDestroyed, v);
}
int GameData::BestCrash() {
  return dm::Prefs::GetInt(GameConstants::BestCrash, 0);
}
void GameData::SetBestCrash(int v) {
  dm::Prefs::SetInt(GameConstants::BestCrash, v);
}
int GameData::BestJump() {
  return dm::Prefs::GetInt(GameConstants::BestJump, 0);
}
void GameData::SetBestJump(int v) {
  dm::Prefs::SetInt(GameConstants::BestJump, v);
}
int GameData::BestDrift() {
  return dm::Prefs::GetInt(GameConstants::BestDrift, 0);
}
void GameData::SetBestDrift(int v) {
  dm::Prefs::SetInt(GameConstants::BestDrift, v);
}
bool GameData::IsCrashPointsQuestCompleted() {
  return dm::TypedPrefs::GetBool(GameConstants::CrashQuest, false);
}
void GameData::SetIsCrashPointsQuestCompleted(bool v) {
  dm::TypedPrefs::SetBool(GameConstants::CrashQuest, v);
}
std::string GameData::TestDriveCar() {
  return dm::Prefs::GetString(GameConstants::TestDriveCar, GameConstants::DefaultCar);
}
void GameData::SetTestDriveCar(const std::string& car) {
  dm::Prefs::SetString(GameConstants::TestDriveCar, car);
  dm::Prefs::SetInt(GameConstants::Format(GameConstants::IsCarTestDriveWasTaken, car), 1);
}
bool GameData::IsItemUnlocked(const std::string& name) {
  return dm::Prefs::GetInt(GameConstants::Format(GameConstants::IsUnlocked, name), 0) == 1;
}
void GameData::UnlockItem(const std::string& name) {
  dm::Prefs::SetInt(GameConstants::Format(GameConstants::IsUnlocked, name), 1);
}
int GameData::GetCoinsCollectedOnMap(const std::string& map) {
  return dm::Prefs::GetInt(GameConstants::Format(GameConstants::TotalCoinsCollectedOnMap, map), 0);
}
int GameData::GetTotalCoinsOnMap(const std::string& map) {
  if (map == "NEWFREEMODE") return 275;
  if (map == "FREEMODE_INDUSTRIAL") return 179;
  if (map == "CRASHARENA1") return 145;
  if (map == "City") return 72;
  return 0;
}
std::vector<int> GameData::AvatarList() {
  return dm::TypedPrefs::GetIntArray(GameConstants::AvatarListKey);
}
bool GameData::AddAvatar(int id) {
  auto list = AvatarList();
  if (std::find(list.begin(), list.end(), id) != list.end()) return false;
  list.push_back(id);
  dm::TypedPrefs::SetIntArray(GameConstants::AvatarListKey, list);
  return true;
}
void GameData::SubmitLevelAchieve() {
  S().lastLevel = std::max(S().lastLevel, Level());
}
int GameData::lastLevel() {
  return S().lastLevel;
}
void GameData::ResetAllGameData() {
  dm::Prefs::DeleteAll();
}

// ---------------------------------------------------------------------------------------------
// Settings

namespace {
// Hands what the settings decided to the vehicle kit.
void ApplyVehicle(const VehicleKitSettings& v) {
  auto& kit = dm::VehicleSettings::Instance();
  kit.units = v.units == 1 ? dm::SpeedUnit::MPH : dm::SpeedUnit::KMH;
  kit.mobileController = static_cast<dm::MobileController>(std::clamp(v.mobileController, 0, 2));
  kit.gyroSensitivity = v.gyroSensitivity;
  kit.dontUseSkidmarks = v.dontUseSkidmarks;
  kit.dontUseAnyParticleEffects = v.dontUseAnyParticleEffects;
}
}  // namespace

float GameData::FPSLimit() {
  return dm::Prefs::GetFloat(GameConstants::FPSLimit, 1.0f);
}
void GameData::SetFPSLimit(float value) {
  dm::Prefs::SetFloat(GameConstants::FPSLimit, value);
  if (dm::Engine::Exists()) dm::Engine::Get().SetTargetFrameRate(static_cast<int>(value * 60));
}
int GameData::GraphicQuality() {
  return dm::Prefs::GetInt(GameConstants::GraphicQuality,
                           dm::Device::systemMemorySize() > 4500 ? 1 : 0);
}
void GameData::SetGraphicQuality(int value) {
  dm::Prefs::SetInt(GameConstants::GraphicQuality, value);
  S().qualityLevel = value;
  S().vehicle.dontUseSkidmarks = value == 0;
  S().vehicle.dontUseAnyParticleEffects = value == 0;
  ApplyVehicle(S().vehicle);
}
int GameData::Units() {
  return dm::Prefs::GetInt(GameConstants::Units, 0);
}
void GameData::SetUnits(int value) {
  dm::Prefs::SetInt(GameConstants::Units, value);
  S().vehicle.units = value;
  ApplyVehicle(S().vehicle);
}
int GameData::ControlType() {
  return dm::Prefs::GetInt(GameConstants::ControlType, 0);
}
void GameData::SetControlType(int value) {
  dm::Prefs::SetInt(GameConstants::ControlType, value);
  S().vehicle.mobileController = value;
  ApplyVehicle(S().vehicle);
}
float GameData::VolumeFx() {
  return dm::Prefs::GetFloat(GameConstants::VolumeFx, 0.5f);
}
void GameData::SetVolumeFx(float value) {
  dm::Prefs::SetFloat(GameConstants::VolumeFx, value <= 0 ? 0.0001f : value);
}
float GameData::VolumeMusic() {
  return dm::Prefs::GetFloat(GameConstants::VolumeMusic, 0.5f);
}
void GameData::SetVolumeMusic(float value) {
  dm::Prefs::SetFloat(GameConstants::VolumeMusic, value);
}
float GameData::Gyro() {
  return dm::Prefs::GetFloat(GameConstants::Gyro, 0.5f);
}
void GameData::SetGyro(float value) {
  dm::Prefs::SetFloat(GameConstants::Gyro, value);
}
void GameData::SetGyroSensitivity(float sensitivity) {
  S().vehicle.gyroSensitivity = sensitivity;
  ApplyVehicle(S().vehicle);
}

float GameData::ValueToVolume(float value, float maxVolume) {
  return (maxVolume + 80.0f) * std::log10(std::clamp(value, 0.0001f, 1.0f)) * 0.25f + maxVolume;
}

void GameData::SetVolumeToMixers() {
  // The effects mixer, and the vehicle kit's mixer following it.
  dm::AudioMixer::FadeFloat("volume", ValueToVolume(VolumeFx(), 0), 0.5f, true, [](float v) {
    dm::VehicleSettings::Instance().audioMixer.SetFloat("volume", v);
  });
}

const VehicleKitSettings& GameData::AppliedVehicleSettings() {
  return S().vehicle;
}
int GameData::QualityLevel() {
  return S().qualityLevel;
}
