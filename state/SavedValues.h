// The player's record: money, experience, kills, profile, every catalogue car's saved state,
// the results of every race and map, owned avatars and the friend list. Its lists grow on
// demand, so a reader never has to check whether an entry exists.
//
// Stored as a versioned, bounds-checked binary form (Serialize / Deserialize); the save kit
// encrypts it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "state/CarInfo.h"

class SavedValues {
 public:
  // The stored form's version; Deserialize reads every version up to this one.
  static constexpr uint32_t kVersion = 1;

  struct PlayerProfile {
    int32_t PlayerAva = 0;
    std::string playerName;

    PlayerProfile() = default;
    PlayerProfile(std::string name, int32_t avatar)
        : PlayerAva(avatar), playerName(std::move(name)) {}
    // The name; an empty one is replaced (in memory only) by "player" + 1000..9999.
    const std::string& PlayerName();
    void SetPlayerName(const std::string& name) { playerName = name; }
  };

  struct CarInfo {
    std::string Name;
    bool IsUnlocked = false;
    bool IsPremium = false;
    float Camber = 0;
    float Suspension = 0;
    int32_t RimNum = 0;
    int32_t SkinNum = 0;
    int32_t EngineSaved = 0;
    int32_t DurabilitySaved = 0;
    int32_t NitroSaved = 0;
    int32_t BrakeSaved = 0;
    std::vector<bool> rims;
    std::vector<bool> skins;

    CarInfo() = default;
    CarInfo(std::string name, bool unlocked, float camber, float suspension, int32_t rim,
            int32_t skin, bool premium);
    void GetRim(int i);
    bool LoadRim(int i);
    void SaveRim(int i);
    void GetSkin(int i);
    bool LoadSkin(int i);
    void SaveSkin(int i);
  };

  struct SavedRace {
    float time = 9999;
    int32_t goal = 0;
    std::vector<bool> coins;
    std::vector<bool> targets;

    void GetCoin(int i);
    bool LoadCoin(int i);
    void SaveCoin(int i);
    void GetTarget(int i);
    bool LoadTarget(int i);
    void SaveTarget(int i);
  };
  struct SavedStage {
    std::vector<SavedRace> savedRaces;
  };
  struct SavedMode {
    std::vector<SavedStage> savedStages;
  };
  // Kept for the stored form's vocabulary; they hold nothing.
  struct CustomizeInfo {};
  struct StatInfo {};

  int32_t Money = 0;
  int32_t TotalMoney = 0;
  int32_t TotalExp = 0;
  int32_t TotalKills = 0;
  PlayerProfile playerProfile;
  std::vector<CarInfo> carInfos;
  std::vector<SavedMode> savedModes;
  std::vector<bool> savedAvas;
  std::string FriendList;

  // The default record: nothing earned, empty lists.
  SavedValues() = default;
  // The migrating copy every loaded record passes through (catalogue cars appended, the
  // default rim, skin and avatar owned, an empty name replaced).
  static SavedValues Migrate(SavedValues previous);

  // The car catalogue (every entry under "Infos/Cars", in catalogue order).
  static const std::vector<Quorvel::CarInfo>& GetCarData();
  // The result at [mode][stage][race], creating every missing entry on the way. Negative
  // indexes are refused with an error line and give a scratch entry that is not kept.
  SavedRace& GetRace(int mode, int stage, int race);
  void GetAva(int i);
  bool LoadAva(int i);
  void SaveAva(int i);

  std::string ToString() const;

  // The stored form. Deserialize gives nullopt and says why for anything it cannot read
  // (truncated, a count past the data, an unknown version).
  std::string Serialize() const;
  static std::optional<SavedValues> Deserialize(const std::string& bytes, std::string* error);
};

// Flag lists shared by avatars, coins, targets, rims and skins.
namespace SavedFlags {
// Grows the list to hold index i (a negative index adds nothing).
void Grow(std::vector<bool>& list, int i);
// False for a negative index.
bool Load(std::vector<bool>& list, int i);
void Save(std::vector<bool>& list, int i);
}  // namespace SavedFlags
