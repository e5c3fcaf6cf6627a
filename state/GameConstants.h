// The game's fixed vocabulary: preference key names, links, label tables and the shared
// numbers of the economy and of play. Links are deployment settings ("link.*"), read when asked.
#pragma once

#include <array>
#include <string>

struct GameConstants {
  // Links (settings "link.privacy_policy", "link.discord", "link.more_games", "link.rate").
  static std::string PrivacyPolicyURL();
  static std::string Discord();
  static std::string MoreGamesURL();
  static std::string RateURL();

  // Preference keys.
  static inline const std::string PlayerCarKey = "PlayerCar";
  static constexpr int DefaultPlayerCar = 8;
  static inline const std::string SessionCount = "SessionCount";
  static inline const std::string ConsentAsked = "ConsentAsked";
  static inline const std::string BestCombo = "best_combo";
  static inline const std::string DayilyRewardDayCollected = "DayilyRewardDayCollected";
  static inline const std::string QuestsSavedTime = "QuestsSavedTime";
  static inline const std::string FreemoneySavedTime = "FreemoneySavedTime";
  static inline const std::string GraphicQuality = "GraphicQuality";
  static inline const std::string Units = "Units";
  static inline const std::string ControlType = "ControlType";
  static inline const std::string FPSLimit = "FPSLimit";
  static inline const std::string VolumeFx = "VolumeFx";
  static inline const std::string VolumeMusic = "VolumeMusic";
  static inline const std::string Gyro = "Gyro";
  static inline const std::string PlayerFuel = "PlayerFuel";
  static inline const std::string BestCrash = "best_crash";
  static inline const std::string BestJump = "best_jump";
  static inline const std::string BestDrift = "best_drift";
  static inline const std::string PlayersDestroyed = "players_destroyed";
  static inline const std::string CrashQuest = "CrashQuestCompleted";
  static inline const std::string TestDriveCar = "TestDriveCar";
  static inline const std::string DefaultCar = "L04";
  // Key templates: "{0}" is replaced by a car, item or map name.
  static inline const std::string IsCarTestDriveWasTaken = "{0}_test_drive_was_taken";
  static inline const std::string IsUnlocked = "{0}_opened";
  static inline const std::string TotalCoinsCollectedOnMap = "coins_collected_on_map_{0}";
  // Key names that other screens build on.
  static inline const std::string UserIDKey = "UserID";
  static inline const std::string UserIDSetKey = "isUserIDSetted";
  static inline const std::string AvatarIDKey = "AvatarID";
  static inline const std::string FriendListKey = "FriendList";
  static inline const std::string AvatarListKey = "AvatarList";
  static inline const std::string FirstTimeKey = "FirstTime";
  static inline const std::string SavedValuesKey = "SavedValues";

  // Label tables (localisation keys).
  static constexpr int MaxQualitySettings = 3;
  static inline const std::array<std::string, 4> QualityKeys = {"min", "middle", "max", "ultra"};
  static inline const std::array<std::string, 2> UnitsWordIDs = {"kmh", "mh"};

  // Economy.
  static constexpr int priceRepair = 300;
  static constexpr int rewardFreeMoney = 200;
  static constexpr std::array<int, 3> RewardsPercentsForOnlineRace = {50, 30, 20};
  static constexpr int derbyKillCoinReward = 300;
  static constexpr float derbyKillExpReward = 300.0f;
  static constexpr int rewardCoinOffline = 500;
  static constexpr std::array<int, 3> rewardsCoinOnline = {500, 1000, 1500};
  static constexpr int MaxDailies = 3;
  static constexpr int FreeMoneyReward = 500;
  static constexpr float FreeMoneyTime = 14400;
  static constexpr float QuestsUpdateTime = 14400;
  static constexpr float UpgradeStepValue = 0.03f;
  static constexpr int UpgradeTotalSteps = 10;
  static constexpr float MaximumEngineValue = 1200;
  static constexpr float MaximumBrakeValue = 6000;
  static constexpr float MaximumNitroValue = 500;
  static constexpr float MaximumDurabilityValue = 200;

  // Play and online.
  static constexpr float powerUpDamageMultiplier = 2;
  static constexpr float AirTimeDelay = 0.1f;
  static constexpr float DerbyDeathTime = 60;
  static constexpr float DerbyTouchTime = 30;
  static constexpr float WrongDirDistance = 1600;
  static constexpr float BarrelExplosionDamage = 15;
  static constexpr float BotBoost = 1.3f;
  static constexpr int MaxRaceBots = 3;
  static constexpr float SlowMoTime = 5;
  static constexpr float fadedAlpha = 111.0f / 255.0f;
  static constexpr int MaxFriends = 30;
  static constexpr float OnlineCoinMaxRadius = 500;
  static constexpr int MaxPlayersInFreemode = 8;
  static constexpr int MaxPlayersInDerby = 8;

  // The first scene of the game (the start-up runs its first-launch step only there) and the
  // default scene of the menu.
  static inline const std::string FirstSceneName = "Start";

  // "{0}_opened" with name: the key template filled in.
  static std::string Format(const std::string& keyTemplate, const std::string& name);
};
