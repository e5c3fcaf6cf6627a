// Reading the catalogue entries from their data files. Every field but the identifying ones is
// optional and keeps its type's default; a field of the wrong type is a ContentError naming the
// file and the field.
#include <algorithm>

#include "platform/data.h"
#include "state/BonusTargetInfo.h"
#include "state/CarInfo.h"
#include "state/CustomizeData.h"
#include "state/GameSettings.h"
#include "state/Info.h"
#include "state/ModesData.h"
#include "state/ProfileData.h"
#include "state/SceneData.h"

using dm::DataReader;

namespace {
// Builds a bit mask from a list of layer numbers: [0, 3] gives 1 | 8 = 9, and a repeated layer
// changes nothing. A missing key keeps the caller's default, but an empty list that is present
// gives 0.
uint32_t LayerMask(const DataReader& r, const std::string& key, uint32_t def) {
  if (!r.Has(key)) return def;
  uint32_t mask = 0;
  for (int layer : r.IntArray(key)) {
    // Checked before the shift below, because shifting a 32-bit value by a negative count or by 32
    // and more is undefined.
    if (layer < 0 || layer > 31) r.Fail(key, "layer " + std::to_string(layer) + " is not 0..31");
    // The unsigned 1u lets layer 31 set the top bit without touching a sign bit.
    mask |= 1u << layer;
  }
  return mask;
}
std::vector<BonusTargetInfo> Targets(const DataReader& r, const std::string& key) {
  std::vector<BonusTargetInfo> out;
  r.Each(
      key, [&](DataReader& t) { out.push_back(BonusTargetInfo::FromData(t)); }, true);
  return out;
}
}  // namespace

// Each member's present value is passed as its own default, so a missing field leaves the entry as
// it was before the call.
void Info::ReadInfo(const DataReader& r) {
  isFree = r.Bool("isFree", isFree);
  isUnlocked = r.Bool("isUnlocked", isUnlocked);
  shopIcon = r.String("shopIcon", shopIcon);
  // Read as a plain number and range-checked before the cast, so priceType cannot end up with a
  // value outside 0..10.
  int kind = r.Int("priceType", static_cast<int>(priceType));
  if (kind < 0 || kind > 10) r.Fail("priceType", "must be 0..10");
  priceType = static_cast<PriceType>(kind);
  price = r.Int("price", price);
  priceAds = r.Int("priceAds", priceAds);
  descriptionName = r.String("descriptionName", descriptionName);
  analythicName = r.String("analythicName", analythicName);
  prefsName = r.String("prefsName", prefsName);
}

Quorvel::CarInfo Quorvel::CarInfo::FromData(const DataReader& r) {
  CarInfo c;
  c.ReadInfo(r);
  // ReadInfo accepts an entry without prefsName, as avatars may be; the stricter rule for cars has
  // to be applied here, after the shared fields are read.
  if (c.prefsName.empty()) r.Fail("prefsName", "a car needs its record name");
  c.prefabName = r.String("prefabName");
  // A car without a stats block keeps the zeros of Stats, and a block with some fields missing
  // gets 0 for those.
  if (r.Has("stats")) {
    DataReader s = r.Child("stats");
    c.stats.OriginalEngineValue = s.Float("OriginalEngineValue", 0);
    c.stats.OriginalNitroValue = s.Float("OriginalNitroValue", 0);
    c.stats.OriginalBrakeValue = s.Float("OriginalBrakeValue", 0);
    c.stats.OriginalDurabilityValue = s.Float("OriginalDurabilityValue", 0);
  }
  c.shopIndex = r.Int("shopIndex", 0);
  c.subName = r.String("subName", "");
  c.levelNeed = r.Int("levelNeed", 0);
  c.isPremCar = r.Bool("isPremCar", false);
  if (r.Has("skins")) c.skins = r.StringArray("skins");
  return c;
}

BonusTargetInfo BonusTargetInfo::FromData(const DataReader& r) {
  BonusTargetInfo t;
  t.name = r.String("name");
  t.listener = r.String("listener");
  t.description = r.String("description", t.description);
  t.wordID = r.String("wordID", "");
  // The default of 0 makes a missing target fail the check that follows. That check is written as
  // a negated comparison so that NaN, for which every comparison is false, is refused too.
  t.target = r.Float("target", 0);
  // A goal of 0 would be reached by the counter's first report of 0, and the progress bar
  // divides by it.
  if (!(t.target > 0)) r.Fail("target", "a goal must be above 0");
  t.targetFormat = r.String("targetFormat", t.targetFormat);
  t.rewardCash = r.Int("rewardCash", t.rewardCash);
  t.rewardExp = r.Float("rewardExp", t.rewardExp);
  return t;
}

// Fills one playable mode, including its own list of targets. The literal defaults here decide
// what an omitted field means: a reward of 100 and a time of 120, for instance.
ModeData ModeData::FromData(const DataReader& r) {
  ModeData m;
  m.name = r.String("name", "");
  m.icon = r.String("icon", "");
  m.wordID = r.String("wordID", "");
  m.starReq = r.Int("starReq", 0);
  m.mapIndex = r.Int("mapIndex", 0);
  m.targetsInfos = Targets(r, "targetsInfos");
  m.settingsPrefab = r.String("settingsPrefab", "");
  m.laps = r.Int("laps", 0);
  m.sprintMode = r.Bool("sprintMode", false);
  m.levelNeed = r.Int("levelNeed", 0);
  m.botsCount = r.Int("botsCount", 0);
  m.totalReward = r.Int("totalReward", 100);
  m.timeReq = r.Float("timeReq", 120);
  // Guarded by Has, so a mode that omits these lists keeps the members as constructed.
  if (r.Has("rewards")) m.rewards = r.IntArray("rewards");
  if (r.Has("times")) m.times = r.FloatArray("times");
  return m;
}

StageData StageData::FromData(const DataReader& r) {
  StageData s;
  // A stage defaults to level 1, whereas a mode inside it defaults to 0.
  s.levelNeed = r.Int("levelNeed", 1);
  s.icon = r.String("icon", "");
  r.Each("modesDatas", [&](DataReader& m) { s.modesDatas.push_back(ModeData::FromData(m)); });
  return s;
}

// Reads the whole tree: a mode holds stages, a stage holds ModeData entries, and each of those
// holds targets. A bad field at any depth fails the load of the whole catalogue.
ModesData ModesData::FromData(const DataReader& r) {
  ModesData d;
  // Shared by the offline and online lists, which have the same shape. Entries keep their file
  // order, so an index into the result matches the position in the data.
  auto modes = [&](const std::string& key) {
    std::vector<Mode> out;
    r.Each(key, [&](DataReader& m) {
      Mode mode;
      m.Each("stages", [&](DataReader& s) { mode.stages.push_back(StageData::FromData(s)); });
      out.push_back(std::move(mode));
    });
    return out;
  };
  d.modes = modes("modes");
  d.modesOnline = modes("modesOnline");
  d.derbyTargets = Targets(r, "derbyTargets");
  d.freerideTargets = Targets(r, "freerideTargets");
  d.dailyTargets = Targets(r, "dailyTargets");
  return d;
}

SceneData SceneData::FromData(const DataReader& r) {
  SceneData d;
  r.Each("scenesInfos", [&](DataReader& s) { d.scenesInfos.push_back({s.String("name")}); });
  // Read without a default, unlike the optional fields elsewhere: the menu scene has to be named.
  d.sceneMenu.name = r.Child("sceneMenu").String("name");
  return d;
}

ProfileData ProfileData::FromData(const DataReader& r) {
  ProfileData d;
  r.Each("avasInfos", [&](DataReader& a) {
    AvaInfo ava;
    // Avatars take the same price and unlock fields as cars, plus a level of their own.
    ava.ReadInfo(a);
    ava.levelNeed = a.Int("levelNeed", 0);
    d.avasInfos.push_back(std::move(ava));
  });
  return d;
}

CustomizeData CustomizeData::FromData(const DataReader& r) {
  CustomizeData d;
  r.Each("categories", [&](DataReader& c) { d.categories.push_back({c.String("wordID")}); });
  return d;
}

// Reads the resource anew on each call; nothing is cached here, so a caller that needs the data
// often should keep the result.
CustomizeData CustomizeData::Load() {
  return FromData(DataReader::FromResource("Infos/CustomizeData"));
}

// Two kinds of default are used: masks and ray sizes fall back to the initial values declared in
// GameSettings, while prefab and sound names fall back to empty text.
GameSettings GameSettings::FromData(const DataReader& r) {
  GameSettings g;
  g.damageFilter = LayerMask(r, "damageFilter", g.damageFilter);
  g.manekenPrefab = r.String("manekenPrefab", "");
  g.checkpointPrefab = r.String("checkpointPrefab", "");
  g.hudIndicatorPrefab = r.String("hudIndicatorPrefab", "");
  g.freemodeIndicatorPrefab = r.String("freemodeIndicatorPrefab", "");
  g.derbyIndicatorPrefab = r.String("derbyIndicatorPrefab", "");
  g.obstacleLayerMask = LayerMask(r, "obstacleLayerMask", g.obstacleLayerMask);
  g.soundTick = r.String("soundTick", "");
  g.soundGo = r.String("soundGo", "");
  g.raceUseRaycast = r.Bool("raceUseRaycast", false);
  g.raceObstacleMask = LayerMask(r, "raceObstacleMask", g.raceObstacleMask);
  g.raceRayDistance = r.Float("raceRayDistance", g.raceRayDistance);
  g.raceRayAngle = r.Float("raceRayAngle", g.raceRayAngle);
  if (r.Has("hudIndicatorColor")) {
    auto c = r.FloatArray("hudIndicatorColor");
    // The count is checked before indexing, since c[3] on a shorter array would read past its end.
    if (c.size() != 4) r.Fail("hudIndicatorColor", "needs four numbers r, g, b, a");
    g.hudIndicatorColor = dm::Color(c[0], c[1], c[2], c[3]);
  }
  r.Each(
      "animationCurveForTPs",
      [&](DataReader& k) {
        // Both numbers are required for each key, and keys are appended in file order without
        // sorting.
        g.animationCurveForTPs.push_back({k.Float("time"), k.Float("value")});
      },
      true);
  return g;
}
