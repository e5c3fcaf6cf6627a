// The offline free ride on its map: the car dropped in the chosen zone (or on a fallback point),
// the coins counted on the HUD and the start panel, each coin paying once and kept collected in
// the stored record over later visits, and the marker over the nearest coin.
#include <set>

#include "frontend/hud/PlayStartPanel.h"
#include "gameplay/modes/Coin.h"
#include "gameplay/modes/FreemodeManager.h"
#include "gameplay/modes/FreemodeSettings.h"
#include "platform/physics.h"
#include "platform/sound.h"
#include "state/GameConstants.h"
#include "tests/gameplay/race_fixture.h"

namespace dmtest {
namespace {

using dm::Vec3;

class FreemodeTest : public RaceTest {
 protected:
  // Chooses free ride and zone `zone` as the zone screen does, and loads the map.
  void LoadFreeRide(int zone) {
    SessionData* s = SessionData::Instance();
    s->MultiplayerMode = false;
    s->singleMode = SessionData::SingleMode::Freeride;
    s->currentStage = 0;
    s->currentRace = zone;
    ModeData& entry = GameData::ModesData().modes[1].stages[0].modesDatas[0];
    ASSERT_TRUE(engine().LoadScene(GameData::SceneData().scenesInfos[entry.mapIndex].name));
    // The bootstrap makes the manager on its first frame; the manager counts the coins on its
    // own first frame, the one after.
    Frames(3);
    ASSERT_TRUE(fm()) << "no free-ride manager";
    ASSERT_TRUE(player());
  }
  FreemodeManager* fm() { return FreemodeManager::Instance.get(); }
  static SavedValues::SavedRace& Saved() { return GameData::SavedValues().GetRace(1, 0, 0); }
  // The record as storage holds it, read back as a new run would.
  static SavedValues::SavedRace& Stored() {
    GameData::SavedValues() = SavedValues();
    GameData::Load();
    return Saved();
  }
  int Remaining() {
    int n = 0;
    for (auto& c : fm()->coins) n += c ? 1 : 0;
    return n;
  }
  // Puts the car on coin i and runs a few physics steps.
  void DriveInto(int i) {
    Coin* c = fm()->coins[static_cast<size_t>(i)].get();
    ASSERT_TRUE(c) << i;
    dm::Rigidbody* rb = player()->rigid();
    rb->SetPosition(c->transform()->position() - Vec3(0, 0.9f, 0));
    rb->SetVelocity(Vec3::Zero());
    Frames(3);
  }
  std::string HudText() {
    InGameGUI* g = InGameGUI::Instance.get();
    return g && g->coinsCollectedTxt ? g->coinsCollectedTxt->text : "";
  }
  std::string PanelText() {
    auto* p = engine().FindObjectOfType<PlayStartPanel>();
    return p && p->coinsCollectedText ? p->coinsCollectedText->text : "";
  }
};

TEST_F(FreemodeTest, TheCarStartsOnASpotOfTheChosenZoneAndPlayRunsFromTheFirstFrame) {
  for (int zone : {0, 1, 2}) {
    SCOPED_TRACE(zone);
    LoadFreeRide(zone);
    FreemodeSettings* fs = fm()->currentSettings.get();
    ASSERT_TRUE(fs);
    ASSERT_EQ(fs->bioms.size(), 3u);
    // Every spot of the zone, and only those.
    dm::GameObject* z = fs->bioms[static_cast<size_t>(zone)].get();
    ASSERT_EQ(fm()->biomPoints.size(), static_cast<size_t>(z->transform().childCount()));
    float nearest = 1e9f;
    for (auto& p : fm()->biomPoints)
      nearest = std::min(
          nearest, Vec3::Distance(p->transform().position(), player()->transform()->position()));
    EXPECT_LT(nearest, 1.0f);
    SessionData* s = SessionData::Instance();
    EXPECT_EQ(s->currentBiom, zone);
    EXPECT_EQ(s->currentRace, 0);
    EXPECT_TRUE(fm()->isStarted);
    EXPECT_TRUE(s->isGameOn);
    EXPECT_TRUE(s->isGameStarted);
    EXPECT_TRUE(InGameGUI::Instance->coinsCollected->activeSelf());
    // The start tap only switches the HUD to play.
    Tap();
    Frames(1);
    EXPECT_TRUE(player()->canControl);
  }
}

TEST_F(FreemodeTest, AZoneWithoutSpotsStartsTheCarOnAFallbackPoint) {
  // A settings template whose one zone is empty.
  engine().RegisterTemplate("Test/EmptyZone", [] {
    dm::GameObject* root = dm::CreateObject("EmptyZoneSettings");
    auto* fs = root->AddComponent<FreemodeSettings>();
    fs->bioms.push_back(dm::CreateObject("zone_empty", &root->transform()));
    for (float x : {-30.0f, 30.0f}) {
      dm::GameObject* p = dm::CreateObject("Fallback", &root->transform());
      p->transform().SetPosition({x, 0.3f, -100});
      fs->spawnPoints.push_back(p);
    }
    fs->coinsContainer = dm::CreateObject("Coins", &root->transform());
    return root;
  });
  GameData::ModesData().modes[1].stages[0].modesDatas[0].settingsPrefab = "Test/EmptyZone";
  std::set<float> xs;
  for (int run = 0; run < 12; ++run) {
    LoadFreeRide(0);
    EXPECT_TRUE(fm()->biomPoints.empty());
    Vec3 at = player()->transform()->position();
    EXPECT_NEAR(std::fabs(at.x), 30, 1.0f);
    EXPECT_NEAR(at.z, -100, 1.0f);
    xs.insert(at.x > 0 ? 30.0f : -30.0f);
    EXPECT_TRUE(fm()->coins.empty());
    EXPECT_EQ(HudText(), "0/0");
  }
  // Drawn at random, both points come up.
  EXPECT_EQ(xs.size(), 2u);
}

TEST_F(FreemodeTest, ACoinPaysOnceIsStoredAtOnceAndStaysCollectedInTheNextVisit) {
  LoadFreeRide(0);
  const int n = static_cast<int>(fm()->coins.size());
  ASSERT_EQ(n, 16);
  for (int i = 0; i < n; ++i) EXPECT_EQ(fm()->coins[static_cast<size_t>(i)]->coinNumber, i);
  EXPECT_EQ(HudText(), "0/16");
  EXPECT_EQ(PanelText(), "0 / 16");
  const int money0 = GameData::Money();

  DriveInto(7);
  EXPECT_EQ(fm()->coinsCollected, 1);
  EXPECT_FALSE(fm()->coins[7]);
  EXPECT_EQ(GameData::Money(), money0 + GameConstants::rewardCoinOffline);
  EXPECT_EQ(HudText(), "1/16");
  auto* notices = InGameNotifications::Instance.get();
  ASSERT_TRUE(notices);
  EXPECT_EQ(notices->coinsText->text, dm::Texts::Get("collected") + " 1/16");
  EXPECT_EQ(notices->coinsReward->text, "500");
  EXPECT_EQ(Events("CoinCollect").size(), 1u);
  int sounds = 0;
  for (auto& p : dm::Sound::History()) sounds += p.name == "UI_coin_collect" ? 1 : 0;
  EXPECT_EQ(sounds, 1);
  // Standing on its place pays nothing more.
  Frames(10);
  EXPECT_EQ(GameData::Money(), money0 + 500);

  // Stored at the pick-up, not at some later save.
  {
    auto& stored = Stored();
    EXPECT_EQ(stored.goal, 1);
    for (int i = 0; i < n; ++i) EXPECT_EQ(stored.LoadCoin(i), i == 7) << i;
    EXPECT_EQ(GameData::Money(), money0 + 500);
  }

  // The next visit: the coin is gone, the counters say so, and the next pick-up adds to it.
  LoadFreeRide(1);
  EXPECT_EQ(fm()->coins.size(), 16u);
  EXPECT_FALSE(fm()->coins[7]);
  EXPECT_EQ(Remaining(), 15);
  EXPECT_EQ(fm()->coinsCollected, 1);
  EXPECT_EQ(HudText(), "1/16");
  EXPECT_EQ(PanelText(), "1 / 16");
  DriveInto(12);
  auto& stored = Stored();
  EXPECT_EQ(stored.goal, 2);
  EXPECT_TRUE(stored.LoadCoin(7));
  EXPECT_TRUE(stored.LoadCoin(12));
  EXPECT_EQ(GameData::Money(), money0 + 1000);
}

TEST_F(FreemodeTest, CoinsCollectedInEarlierVisitsAreGoneAndTheNextStoresOneMore) {
  {
    auto& saved = Saved();
    for (int i : {0, 5, 9}) saved.SaveCoin(i);
    saved.goal = 3;
    GameData::Save();
  }
  LoadFreeRide(0);
  EXPECT_EQ(Remaining(), 13);
  for (int i : {0, 5, 9}) EXPECT_FALSE(fm()->coins[static_cast<size_t>(i)]) << i;
  EXPECT_EQ(HudText(), "3/16");
  EXPECT_EQ(PanelText(), "3 / 16");
  // The coins of the earlier visit are gone from the world too, not only from the list.
  Frames(1);
  EXPECT_EQ(engine().FindObjectsOfType<Coin>().size(), 13u);
  DriveInto(3);
  auto& stored = Stored();
  EXPECT_EQ(stored.goal, 4);
  EXPECT_TRUE(stored.LoadCoin(3));
}

TEST_F(FreemodeTest, TheMarkerFloatsOverTheNearestCoinAndGoesWithTheLastOne) {
  {
    auto& saved = Saved();
    for (int i = 0; i < 16; ++i)
      if (i != 4 && i != 11) saved.SaveCoin(i);
    saved.goal = 14;
  }
  LoadFreeRide(0);
  dm::GameObject* marker = fm()->hudTransform.get();
  ASSERT_TRUE(marker);
  ASSERT_TRUE(marker->GetComponent<dm::ui::Indicator>());
  auto nearer = [&](int a, int b) {
    Vec3 p = player()->transform()->position();
    return Vec3::Distance(fm()->coins[a]->transform()->position(), p) <
                   Vec3::Distance(fm()->coins[b]->transform()->position(), p)
               ? a
               : b;
  };
  int first = nearer(4, 11), second = first == 4 ? 11 : 4;
  Frames(1);
  Vec3 over = fm()->coins[static_cast<size_t>(first)]->transform()->position() + Vec3(0, 2.25f, 0);
  EXPECT_LT(Vec3::Distance(marker->transform().position(), over), 1e-3f);
  DriveInto(first);
  over = fm()->coins[static_cast<size_t>(second)]->transform()->position() + Vec3(0, 2.25f, 0);
  EXPECT_LT(Vec3::Distance(marker->transform().position(), over), 1e-3f);
  EXPECT_TRUE(marker->activeSelf());
  DriveInto(second);
  EXPECT_EQ(fm()->coinsCollected, 16);
  EXPECT_FALSE(marker->activeSelf());
  Frames(5);
  EXPECT_FALSE(marker->activeSelf());
  EXPECT_EQ(Stored().goal, 16);
}

TEST_F(FreemodeTest, ACoinTouchedByTwoCollidersOfOneCarInOneStepPaysOnce) {
  LoadFreeRide(0);
  // Two more colliders on the car's body, both inside the coin as it arrives.
  for (float x : {-0.4f, 0.4f}) {
    dm::GameObject* extra = dm::CreateObject("Extra", player()->transform());
    extra->transform().SetLocalPosition({x, 0.8f, 0});
    extra->AddComponent<dm::BoxCollider>()->SetSize({0.3f, 0.3f, 0.3f});
  }
  const int money0 = GameData::Money();
  DriveInto(2);
  EXPECT_EQ(fm()->coinsCollected, 1);
  EXPECT_EQ(GameData::Money(), money0 + 500);
  EXPECT_EQ(Stored().goal, 1);
}

TEST_F(FreemodeTest, EveryFreeRideMapOfTheCatalogueHasItsSettingsWithZonesSpotsAndCoins) {
  for (auto& stage : GameData::ModesData().modes[1].stages)
    for (ModeData& entry : stage.modesDatas) {
      SCOPED_TRACE(entry.name);
      ASSERT_TRUE(engine().HasScene(GameData::SceneData().scenesInfos[entry.mapIndex].name));
      dm::TemplateRef t = engine().LoadTemplate(entry.settingsPrefab);
      ASSERT_TRUE(t);
      dm::GameObject* go = dm::Instantiate(*t);
      FreemodeSettings* fs = go->GetComponentInChildren<FreemodeSettings>(true);
      ASSERT_TRUE(fs);
      EXPECT_GE(fs->bioms.size(), 2u);
      for (auto& zone : fs->bioms) EXPECT_GT(zone->transform().childCount(), 0) << zone->name;
      EXPECT_FALSE(fs->spawnPoints.empty());
      EXPECT_EQ(fs->coinsContainer->transform().childCount(), static_cast<int>(fs->bioms.size()));
      EXPECT_GE(fs->coinsContainer->GetComponentsInChildren<Coin>(true).size(), 10u);
      // Every zone's name is a text of the game (the zone tile's title).
      for (auto& zone : fs->bioms) EXPECT_TRUE(dm::Localization::Has(zone->name)) << zone->name;
      dm::Destroy(go);
    }
}

}  // namespace
}  // namespace dmtest
