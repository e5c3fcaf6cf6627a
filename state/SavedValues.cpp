/*
 * Keeps the player's record in lists that grow on demand and turns it into bytes and back. The
 * flag wrappers of cars, races and avatars pass straight to the SavedFlags functions, which
 * enlarge a list before touching it, and GetRace does the same through three nested levels.
 * Deserialize yields a complete record or none, and Migrate builds a copy matched to the car
 * catalogue. Serialize and Deserialize walk the same fields in the same order with no field tags
 * between them, so a change to one needs the same change in the other.
 */
#include "state/SavedValues.h"

#include <cstring>

#include "state/GameData.h"

// ---------------------------------------------------------------------------------------------
// Flag lists

void SavedFlags::Grow(std::vector<bool>& list, int i) {
  // Must come before the cast below: -1 as size_t would be an enormous index.
  if (i < 0) return;
  // Lists only get longer, and existing flags stay. Index 4 on a two-entry list gives five
  // entries, with 2, 3 and 4 false.
  if (static_cast<size_t>(i) >= list.size()) list.resize(static_cast<size_t>(i) + 1, false);
}
// Reading is not a pure query: a flag past the end is first added as false, so the list, and with
// it the stored record, gets longer.
bool SavedFlags::Load(std::vector<bool>& list, int i) {
  if (i < 0) return false;
  Grow(list, i);
  return list[i];
}
void SavedFlags::Save(std::vector<bool>& list, int i) {
  if (i < 0) return;
  Grow(list, i);
  list[i] = true;
}

// Returns nothing despite its name; it only makes sure that entry i exists.
void SavedValues::CarInfo::GetRim(int i) {
  SavedFlags::Grow(rims, i);
}
bool SavedValues::CarInfo::LoadRim(int i) {
  return SavedFlags::Load(rims, i);
}
void SavedValues::CarInfo::SaveRim(int i) {
  SavedFlags::Save(rims, i);
}
void SavedValues::CarInfo::GetSkin(int i) {
  SavedFlags::Grow(skins, i);
}
bool SavedValues::CarInfo::LoadSkin(int i) {
  return SavedFlags::Load(skins, i);
}
void SavedValues::CarInfo::SaveSkin(int i) {
  SavedFlags::Save(skins, i);
}
void SavedValues::SavedRace::GetCoin(int i) {
  SavedFlags::Grow(coins, i);
}
bool SavedValues::SavedRace::LoadCoin(int i) {
  return SavedFlags::Load(coins, i);
}
void SavedValues::SavedRace::SaveCoin(int i) {
  SavedFlags::Save(coins, i);
}
void SavedValues::SavedRace::GetTarget(int i) {
  SavedFlags::Grow(targets, i);
}
bool SavedValues::SavedRace::LoadTarget(int i) {
  return SavedFlags::Load(targets, i);
}
void SavedValues::SavedRace::SaveTarget(int i) {
  SavedFlags::Save(targets, i);
}
void SavedValues::GetAva(int i) {
  SavedFlags::Grow(savedAvas, i);
}
bool SavedValues::LoadAva(int i) {
  return SavedFlags::Load(savedAvas, i);
}
void SavedValues::SaveAva(int i) {
  SavedFlags::Save(savedAvas, i);
}

// The four upgrade values keep their zero defaults and both flag lists start empty, so the chosen
// rim and skin are not marked as owned here.
SavedValues::CarInfo::CarInfo(std::string name, bool unlocked, float camber, float suspension,
                              int32_t rim, int32_t skin, bool premium)
    : Name(std::move(name)),
      IsUnlocked(unlocked),
      IsPremium(premium),
      Camber(camber),
      Suspension(suspension),
      RimNum(rim),
      SkinNum(skin) {}

// The made-up name is kept in the field, so later calls return the same one. Serialize reads the
// field directly and would store an empty name if this had not been called before.
const std::string& SavedValues::PlayerProfile::PlayerName() {
  if (playerName.empty()) playerName = "player" + std::to_string(dm::Random::Range(1000, 10000));
  return playerName;
}

// ---------------------------------------------------------------------------------------------

const std::vector<Quorvel::CarInfo>& SavedValues::GetCarData() {
  return GameData::carInfos();
}

SavedValues::SavedRace& SavedValues::GetRace(int mode, int stage, int race) {
  if (mode < 0 || stage < 0 || race < 0) {
    dm::Log::Error("no race result at [" + std::to_string(mode) + "][" + std::to_string(stage) +
                   "][" + std::to_string(race) + "]");
    // One scratch entry serves every refused call and is reset each time, so what a caller wrote
    // into it does not show up in the next one.
    static SavedRace scratch;
    scratch = SavedRace{};
    return scratch;
  }
  // Each list is resized before a reference into it is taken, because resizing can move its
  // elements. For the same reason a returned race must not be held across a later call that may
  // add entries.
  if (static_cast<size_t>(mode) >= savedModes.size()) savedModes.resize(mode + 1);
  auto& stages = savedModes[mode].savedStages;
  if (static_cast<size_t>(stage) >= stages.size()) stages.resize(stage + 1);
  auto& races = stages[stage].savedRaces;
  if (static_cast<size_t>(race) >= races.size()) races.resize(race + 1);
  return races[race];
}

// Fields are carried over one by one, so a new field in the record is lost here unless it is
// copied too. The argument is a copy owned by this function, which is why its lists can be moved
// out.
SavedValues SavedValues::Migrate(SavedValues previous) {
  SavedValues v;
  v.Money = previous.Money;
  v.TotalMoney = previous.TotalMoney;
  v.TotalExp = previous.TotalExp;
  v.TotalKills = previous.TotalKills;
  v.playerProfile =
      PlayerProfile(previous.playerProfile.PlayerName(), previous.playerProfile.PlayerAva);
  v.FriendList = previous.FriendList;
  v.savedModes = std::move(previous.savedModes);
  v.savedAvas = std::move(previous.savedAvas);
  v.SaveAva(0);
  const auto& catalogue = GetCarData();
  v.carInfos = std::move(previous.carInfos);
  // Entries follow the catalogue by position: new catalogue cars are appended.
  for (size_t i = v.carInfos.size(); i < catalogue.size(); ++i) {
    // With 10 saved cars and 12 in the catalogue, entries 10 and 11 are added. Saved entries past
    // the catalogue's end are kept.
    const auto& car = catalogue[i];
    v.carInfos.emplace_back(car.prefsName, car.isUnlocked, 0.0f, 0.25f, 0, 0, false);
  }
  // Runs over old and new cars alike, so flag 0 is set even in a record whose lists were empty.
  for (auto& car : v.carInfos) {
    car.SaveRim(0);
    car.SaveSkin(0);
  }
  return v;
}

std::string SavedValues::ToString() const {
  return "Money: " + std::to_string(Money) + ", TotalMoney: " + std::to_string(TotalMoney) +
         ", TotalExp: " + std::to_string(TotalExp);
}

// ---------------------------------------------------------------------------------------------
// The stored form: "DMSV", version, then the fields in declaration order. Integers are
// little-endian 32-bit, floats their 32-bit pattern, texts and lists a 32-bit count first.

namespace {
// Has no terminating zero, so every use passes the length 4.
constexpr char kMagic[4] = {'D', 'M', 'S', 'V'};
// No list in a real record comes near this; a larger count is damage, not data.
constexpr uint32_t kMaxCount = 1u << 20;

class Writer {
 public:
  std::string out;
  void U32(uint32_t v) {
    // Lowest byte first, whatever the machine's own order: 0x01020304 is written as 04 03 02 01.
    for (int k = 0; k < 4; ++k) out += char((v >> (8 * k)) & 0xFF);
  }
  void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
  void F32(float f) {
    uint32_t u;
    // Copies the bits instead of converting the number, so the float comes back exactly as it was.
    std::memcpy(&u, &f, 4);
    U32(u);
  }
  void Bool(bool b) { out += char(b ? 1 : 0); }
  void Str(const std::string& s) {
    U32(static_cast<uint32_t>(s.size()));
    out += s;
  }
  void Flags(const std::vector<bool>& v) {
    U32(static_cast<uint32_t>(v.size()));
    for (bool b : v) Bool(b);
  }
};

// Thrown by Reader and caught in Deserialize, which turns it into the error text.
struct ReadFail {
  std::string what;
};

// Reads forward through a string it only refers to, so that string must outlive it. Each read
// checks the remaining length before it moves pos_, which therefore never passes the end.
class Reader {
 public:
  explicit Reader(const std::string& s) : s_(s) {}
  void Need(size_t n, const char* what) {
    // Subtracting from the size, rather than adding n to pos_, cannot wrap around, since pos_ is
    // at most the size.
    if (s_.size() - pos_ < n) throw ReadFail{std::string("record ends inside ") + what};
  }
  uint32_t U32(const char* what) {
    Need(4, what);
    uint32_t v = 0;
    // Goes through uint8_t first: a plain char may be signed, and 0xFF would then spread ones over
    // the higher bytes.
    for (int k = 0; k < 4; ++k) v |= uint32_t(uint8_t(s_[pos_ + k])) << (8 * k);
    pos_ += 4;
    return v;
  }
  int32_t I32(const char* what) { return static_cast<int32_t>(U32(what)); }
  float F32(const char* what) {
    uint32_t u = U32(what);
    float f;
    std::memcpy(&f, &u, 4);
    return f;
  }
  bool Bool(const char* what) {
    Need(1, what);
    uint8_t b = uint8_t(s_[pos_++]);
    if (b > 1) throw ReadFail{std::string("bad flag in ") + what};
    return b == 1;
  }
  // Checks a count before anything is allocated for it. Dividing avoids an overflowing product:
  // with 100 bytes left and at least 46 per entry, 2 is accepted and 3 is refused.
  uint32_t Count(const char* what, size_t minBytesEach) {
    uint32_t n = U32(what);
    if (n > kMaxCount || (minBytesEach && n > (s_.size() - pos_) / minBytesEach))
      throw ReadFail{std::string("count of ") + what + " runs past the record"};
    return n;
  }
  std::string Str(const char* what) {
    uint32_t n = Count(what, 1);
    std::string v = s_.substr(pos_, n);
    pos_ += n;
    return v;
  }
  std::vector<bool> Flags(const char* what) {
    uint32_t n = Count(what, 1);
    std::vector<bool> v(n);
    for (uint32_t i = 0; i < n; ++i) v[i] = Bool(what);
    return v;
  }
  bool AtEnd() const { return pos_ == s_.size(); }

 private:
  const std::string& s_;
  size_t pos_ = 0;
};
}  // namespace

std::string SavedValues::Serialize() const {
  Writer w;
  w.out.append(kMagic, 4);
  w.U32(kVersion);
  w.I32(Money);
  w.I32(TotalMoney);
  w.I32(TotalExp);
  w.I32(TotalKills);
  w.I32(playerProfile.PlayerAva);
  w.Str(playerProfile.playerName);
  w.U32(static_cast<uint32_t>(carInfos.size()));
  for (auto& c : carInfos) {
    w.Str(c.Name);
    w.Bool(c.IsUnlocked);
    w.Bool(c.IsPremium);
    w.F32(c.Camber);
    w.F32(c.Suspension);
    w.I32(c.RimNum);
    w.I32(c.SkinNum);
    w.I32(c.EngineSaved);
    w.I32(c.DurabilitySaved);
    w.I32(c.NitroSaved);
    w.I32(c.BrakeSaved);
    w.Flags(c.rims);
    w.Flags(c.skins);
  }
  w.U32(static_cast<uint32_t>(savedModes.size()));
  for (auto& m : savedModes) {
    w.U32(static_cast<uint32_t>(m.savedStages.size()));
    for (auto& s : m.savedStages) {
      w.U32(static_cast<uint32_t>(s.savedRaces.size()));
      for (auto& r : s.savedRaces) {
        w.F32(r.time);
        w.I32(r.goal);
        w.Flags(r.coins);
        w.Flags(r.targets);
      }
    }
  }
  w.Flags(savedAvas);
  w.Str(FriendList);
  return w.out;
}

// The record is built in a local and returned only after the last check, so a failure leaves no
// half-read data. The error text is written only on failure and may be null.
std::optional<SavedValues> SavedValues::Deserialize(const std::string& bytes, std::string* error) {
  auto fail = [&](const std::string& why) -> std::optional<SavedValues> {
    if (error) *error = why;
    return std::nullopt;
  };
  // Eight bytes are the four-byte mark plus the version.
  if (bytes.size() < 8 || bytes.compare(0, 4, std::string(kMagic, 4)) != 0)
    return fail("not a player record");
  const std::string body = bytes.substr(4);
  Reader r(body);
  try {
    uint32_t version = r.U32("version");
    if (version == 0 || version > kVersion)
      return fail("record version " + std::to_string(version) + " is not one this game reads");
    SavedValues v;
    v.Money = r.I32("Money");
    v.TotalMoney = r.I32("TotalMoney");
    v.TotalExp = r.I32("TotalExp");
    v.TotalKills = r.I32("TotalKills");
    v.playerProfile.PlayerAva = r.I32("PlayerAva");
    v.playerProfile.playerName = r.Str("playerName");
    // The smallest car takes 46 bytes: 4 for the name's length, 2 flags, 8 for two floats, 24 for
    // six integers and 8 for two list lengths.
    uint32_t cars = r.Count("carInfos", 46);
    for (uint32_t i = 0; i < cars; ++i) {
      CarInfo c;
      c.Name = r.Str("car Name");
      c.IsUnlocked = r.Bool("IsUnlocked");
      c.IsPremium = r.Bool("IsPremium");
      c.Camber = r.F32("Camber");
      c.Suspension = r.F32("Suspension");
      c.RimNum = r.I32("RimNum");
      c.SkinNum = r.I32("SkinNum");
      c.EngineSaved = r.I32("EngineSaved");
      c.DurabilitySaved = r.I32("DurabilitySaved");
      c.NitroSaved = r.I32("NitroSaved");
      c.BrakeSaved = r.I32("BrakeSaved");
      c.rims = r.Flags("rims");
      c.skins = r.Flags("skins");
      v.carInfos.push_back(std::move(c));
    }
    uint32_t modes = r.Count("savedModes", 4);
    for (uint32_t m = 0; m < modes; ++m) {
      SavedMode mode;
      uint32_t stages = r.Count("savedStages", 4);
      for (uint32_t s = 0; s < stages; ++s) {
        SavedStage stage;
        // An empty race takes 16 bytes: time, goal and two list lengths.
        uint32_t races = r.Count("savedRaces", 16);
        for (uint32_t k = 0; k < races; ++k) {
          SavedRace race;
          race.time = r.F32("time");
          race.goal = r.I32("goal");
          race.coins = r.Flags("coins");
          race.targets = r.Flags("targets");
          stage.savedRaces.push_back(std::move(race));
        }
        mode.savedStages.push_back(std::move(stage));
      }
      v.savedModes.push_back(std::move(mode));
    }
    v.savedAvas = r.Flags("savedAvas");
    v.FriendList = r.Str("FriendList");
    if (!r.AtEnd()) return fail("record has bytes past its end");
    return v;
  } catch (const ReadFail& f) {
    return fail(f.what);
  }
}
