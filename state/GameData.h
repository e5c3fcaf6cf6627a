// The data hub: owns the player record, loads each catalogue on first use, gives the level
// rules and the money rule, and wraps every preference-backed value under a typed accessor.
// Everything is static and reaches the one hub loaded from the resource "GameData".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "state/CarInfo.h"
#include "state/CustomizeData.h"
#include "state/GameSettings.h"
#include "state/ModesData.h"
#include "state/ProfileData.h"
#include "state/SavedValues.h"
#include "state/SceneData.h"

// What the settings hand to the vehicle kit (speed units, mobile controls, tilt, effects).
struct VehicleKitSettings {
  int units = 0;             // KMH 0, MPH 1
  int mobileController = 0;  // 0 touch screen, 1 gyro, 2 steering wheel
  float gyroSensitivity = 2;
  bool dontUseSkidmarks = false;
  bool dontUseAnyParticleEffects = false;
};

class GameData {
 public:
  // The hub asset; null (and one alert) when the resource is missing or malformed.
  static GameData* Instance();
  // Forgets the hub, the record and every catalogue, as at process start (tests, tools).
  static void ResetInstance();

  // Catalogues, loaded on first use and kept. A broken catalogue is a dm::ContentError.
  static ::ModesData& ModesData();
  static ::SceneData& SceneData();
  static ::ProfileData& ProfileData();
  static ::GameSettings& GameSettings();
  static std::vector<Quorvel::CarInfo>& carInfos();
  // The template of a catalogue car; null with "WTF CAR INDEX" past the end of the catalogue.
  static dm::TemplateRef LoadCarPrefab(int index);
  // Registers every car template with the networking service, once per process.
  static void RegisterCarsForOnline();
  static bool onlineCarsRegistered();

  // The player record.
  static ::SavedValues& SavedValues();
  static void Init();
  static void Save(bool saveToCloud = false);
  static void Load();
  // What the player is told once the menu stands: the localisation key of the text (the stored
  // record could not be read, or the key file was replaced while no popup hub stood), and where
  // the unreadable copy was kept. Cleared by TakeLoadFailure.
  static std::optional<std::string> PendingLoadFailure();
  static std::optional<std::string> TakeLoadFailure();
  static const std::string& LastKeptAsideKey();
  static inline const std::string kLoadFailureText = "save_unreadable";
  // The texts of the failure popup when a save fails, and when the key file was not a key and
  // a new key was made (told at once while a popup hub stands, else as the pending notice).
  static inline const std::string kSaveFailedText = "save_failed";
  static inline const std::string kKeyReplacedText = "save_key_replaced";

  static ::SavedValues::CarInfo* GetCar(const std::string& name);
  static bool IsCarOpened(const std::string& name);
  static void UnlockCar(const std::string& name);
  static int TotalExp();
  static void SetTotalExp(int value);
  // Adds to TotalExp, saturating at the int range.
  static void AddExp(int64_t delta);
  static int TotalKills();
  static void SetTotalKills(int value);
  static int Money();
  static void SetMoney(int value);
  static int TotalMoney();
  static void SetTotalMoney(int value);
  static int PlayerAva();
  static void SetPlayerAva(int value);
  static std::string PlayerName();
  static void SetPlayerName(const std::string& name);
  static std::vector<std::string> FriendList();
  static void SetFriendList(const std::vector<std::string>& friends);
  static bool AddFriend(const std::string& userID, const std::string& name);
  static bool RemoveFriend(const std::string& userID);

  // Level rules, from TotalExp.
  static int Level();
  static float ExpForNextLevel();
  static float CurrentLevelExp();
  static float ExpNeedForTheLevel(int n);
  // Pure forms of the same rules for any experience.
  static int LevelForExp(float exp);
  static float BandWidthForExp(float exp);
  static float ExpInsideBand(float exp);

  // Preference-backed values.
  static int PlayerCar();
  static void SetPlayerCar(int index);
  static int SessionCount();
  static bool ConsentAsked();
  static void SetConsentAsked(bool asked);
  static int BestCombo();
  static void SetBestCombo(int value);
  static int DalyRewardDayCollected();
  static void SetDalyRewardDayCollected(int day);
  static std::string UserID();
  static int AvatarID();
  static bool FirstLaunch();
  static bool CheckInternetAvailability();
  // `popup`: the menu's daily-reward popup, opened when the calendar holds none of its own.
  static void ShowSessionFirstDailyRewardPopup(dm::GameObject* popup = nullptr);

  // Values kept for older screens.
  static int Fuel();
  static void SetFuel(int value);
  static int PlayersDestroyed();
  static void SetPlayersDestroyed(int value);
  static int BestCrash();
  static void SetBestCrash(int value);
  static int BestJump();
  static void SetBestJump(int value);
  static int BestDrift();
  static void SetBestDrift(int value);
  static bool IsCrashPointsQuestCompleted();
  static void SetIsCrashPointsQuestCompleted(bool value);
  static std::string TestDriveCar();
  static void SetTestDriveCar(const std::string& car);
  static bool IsItemUnlocked(const std::string& name);
  static void UnlockItem(const std::string& name);
  static int GetCoinsCollectedOnMap(const std::string& map);
  static int GetTotalCoinsOnMap(const std::string& map);
  static std::vector<int> AvatarList();
  static bool AddAvatar(int id);
  static void SubmitLevelAchieve();
  static int lastLevel();
  static void ResetAllGameData();

  // Settings: each setter stores the value and applies it.
  static float FPSLimit();
  static void SetFPSLimit(float value);
  static int GraphicQuality();
  static void SetGraphicQuality(int value);
  static int Units();
  static void SetUnits(int value);
  static int ControlType();
  static void SetControlType(int value);
  static float VolumeFx();
  static void SetVolumeFx(float value);
  static float VolumeMusic();
  static void SetVolumeMusic(float value);
  static float Gyro();
  static void SetGyro(float value);
  static void SetGyroSensitivity(float sensitivity);
  static void SetVolumeToMixers();
  static float ValueToVolume(float value, float maxVolume);
  // What the settings applied last (also handed to dm::VehicleSettings).
  static const VehicleKitSettings& AppliedVehicleSettings();
  static int QualityLevel();

 private:
  GameData() = default;
  struct State;
  static State& S();
};
