// The online free ride against a real room service: the 1 s countdown, the own car in its zone,
// and the room's one coin, which pays its collector once (by the room's size), is replaced near
// where it stood, is seen where it is by a late joiner and stays with the room when its master
// leaves.
#include <gtest/gtest.h>

#include <cmath>

#include "gameplay/modes/Coin.h"
#include "gameplay/modes/FreemodeSettings.h"
#include "gameplay/modes/GameModManager.h"
#include "online/CoinOnline.h"
#include "online/FreemodeInfo.h"
#include "online/FreemodeManagerOnline.h"
#include "state/ModeData.h"
#include "tests/online/online_fixture.h"

namespace {

using dm::Vec3;
using dmtest::OnlineTest;
namespace net = dm::net;
namespace Network = dm::Network;

// The coin spots: three near each other and one far from them all.
const Vec3 kSpots[] = {{0, 1, 40}, {40, 1, 40}, {-40, 1, 40}, {1500, 1, 40}};
const int kFar = 3;
// The zone's spots: where the players' cars start, by join order.
const Vec3 kZone[] = {{-10, 0.3f, 0}, {10, 0.3f, 0}};

int SpotOf(const float pos[3]) {
  for (int i = 0; i < 4; ++i)
    if (Vec3::Distance(Vec3(pos[0], pos[1], pos[2]), kSpots[i]) < 1e-3f) return i;
  return -1;
}

class FreeRideHud : public dmtest::SpyHud {
 public:
  std::string coins;
  std::vector<int> countdown;
  bool countdownShown = false;
  int started = 0;
  void StartFreemode() override { ++started; }
  void ShowDerbyCountdown() override { countdownShown = true; }
  bool CountdownShown() const override { return countdownShown; }
  void SetCountDownText(int v) override { countdown.push_back(v); }
  void HideCountdown() override { countdownShown = false; }
  void SetCoinsCollected(const std::string& text) override { coins = text; }
};

class FreeRideNotices : public MatchNotices {
 public:
  std::vector<std::string> lines;
  void ShowCommon(const std::string& s) override { lines.push_back(s); }
  void ShowCoins(const std::string& total, int reward) override {
    lines.push_back(total + " +" + std::to_string(reward));
  }
};

// The plate over a car: its leader's crown.
class CrownBar : public CarHealthBar {
 public:
  bool crown = false;
  void UpdateSliderValue(float) override {}
  void SetLeaderMark(bool state) override { crown = state; }
  void SetNickname(const std::string&) override {}
  void SetLevel(int) override {}
  void SetAvatar(int) override {}
  void HideSlider() override {}
  dm::Color HealthColor(float) const override { return {}; }
};

class FreemodeOnlineTest : public OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    engine().RegisterTemplate("Test/OnlineFreeRide", [] {
      dm::GameObject* root = dm::CreateObject("FreeRideSettings");
      auto* fs = root->AddComponent<FreemodeSettings>();
      dm::GameObject* zone = dm::CreateObject("zone_test", &root->transform());
      for (Vec3 p : kZone) dm::CreateObject("Spot", &zone->transform())->transform().SetPosition(p);
      fs->bioms.push_back(zone);
      for (int i = 0; i < 8; ++i) {
        dm::GameObject* p = dm::CreateObject("SpawnPoint", &root->transform());
        p->transform().SetPosition({-100.0f + 10 * i, 0.3f, -100});
        fs->spawnPointsOnline.push_back(p);
      }
      fs->coinsContainer = dm::CreateObject("Coins", &root->transform());
      dm::GameObject* group = dm::CreateObject("zone_test", &fs->coinsContainer->transform());
      for (Vec3 p : kSpots) {
        dm::GameObject* c = dm::CreateObject("Coin", &group->transform());
        c->transform().SetPosition(p);
        c->AddComponent<dm::BoxCollider>()->SetTrigger(true);
        c->AddComponent<Coin>();
      }
      return root;
    });
    mode_.name = "TestFreeRide";
    mode_.settingsPrefab = "Test/OnlineFreeRide";
    SessionData* s = SessionData::Instance();
    s->multiMode = SessionData::MultiMode::Freeride;
    s->currentBiom = 0;
    s->currentModeData = &mode_;
    freeHud = hud->gameObject()->AddComponent<FreeRideHud>();
    freeHud->calls = &calls;
    MatchHud::Current = freeHud;
    freeNotices = hud->gameObject()->AddComponent<FreeRideNotices>();
    MatchNotices::Current = freeNotices;
    collected = OnlineFreeRide::OnOnlineCoinCollected.Add([this] { ++coinEvents; });
  }
  void TearDown() override {
    OnlineFreeRide::OnOnlineCoinCollected.Remove(collected);
    OnlineTest::TearDown();
  }

  // This client makes the room, as its creator's match would.
  void CreateRoomHere(int players = 4) {
    ConnectHere();
    ASSERT_TRUE(Network::JoinOrCreateRoom("Match", roomstest::FreeRoom(players)));
    ASSERT_TRUE(Run([] { return Network::InRoom() && Network::IsMasterClient(); }));
  }
  // The match's manager, as the bootstrap makes it, through its 1 s countdown.
  FreemodeManagerOnline* StartManager() {
    dm::TemplateRef t = engine().LoadTemplate("FreemodeManagerOnline");
    EXPECT_TRUE(t);
    engine().Instantiate(*t);
    FreemodeManagerOnline* fm = FreemodeManagerOnline::Instance.get();
    EXPECT_TRUE(fm);
    Frames(80);
    return fm;
  }
  // The start tap: the own car in the zone.
  dm::VehicleController* SpawnOwnCar(FreemodeManagerOnline* fm) {
    GameData::SetPlayerCar(kBolt);
    fm->SpawnPlayerOnline();
    Frames(2);
    return dm::VehicleSceneManager::Get().activePlayerVehicle.get();
  }
  // Another player's car, standing out of the way.
  int PeerCar(Peer& p, const std::string& prefab, float x) {
    net::ObjectInfo car;
    car.firstViewId = p->AllocateViewIds(1);
    car.prefab = prefab;
    car.owner = p->LocalActor();
    car.pos[0] = x;
    car.pos[1] = 0.6f;
    car.pos[2] = -200;
    EXPECT_TRUE(p->SendInstantiate(car));
    const int id = car.firstViewId;
    EXPECT_TRUE(Run([&] { return Network::GetView(id) != nullptr; }));
    Frames(2);
    return id;
  }
  // The room's coin as a player sees it: its view and spot; 0 and -1 when there is none.
  static std::pair<int, int> CoinSeenBy(Peer& p) {
    for (auto& [id, o] : p->Objects())
      if (o.prefab == "CoinOnline") return {id, SpotOf(o.pos)};
    return {0, -1};
  }
  // Puts the own car into the coin (or where it stood) and lets the physics find it.
  void DriveInto(dm::VehicleController* car, Vec3 at) {
    dm::Rigidbody* rb = car->rigid();
    rb->SetPosition(at - Vec3(0, 0.9f, 0));
    rb->SetVelocity(Vec3::Zero());
    Frames(3);
  }
  void DriveIntoCoin(dm::VehicleController* car) {
    CoinOnline* coin = CoinOnline::Instance.get();
    ASSERT_TRUE(coin);
    DriveInto(car, coin->transform()->position());
  }
  int CoinView() {
    CoinOnline* coin = CoinOnline::Instance.get();
    return coin && coin->view() ? coin->view()->viewId : 0;
  }

  ModeData mode_;
  FreeRideHud* freeHud = nullptr;
  FreeRideNotices* freeNotices = nullptr;
  dm::EventToken collected = 0;
  int coinEvents = 0;
};

TEST_F(FreemodeOnlineTest, PlayStartsAfterOneSecondAndTheTapPutsTheCarOnItsZoneSpot) {
  CreateRoomHere();
  Peer& other = AddPeer("Other", "B2");
  JoinAsPeer(other);
  dm::TemplateRef t = engine().LoadTemplate("FreemodeManagerOnline");
  ASSERT_TRUE(t);
  engine().Instantiate(*t);
  FreemodeManagerOnline* fm = FreemodeManagerOnline::Instance.get();
  ASSERT_TRUE(fm);
  // The offline coins are the spots, put away.
  ASSERT_EQ(fm->coinsSpawnPositions.size(), 4u);
  for (auto& spot : fm->coinsSpawnPositions) EXPECT_FALSE(spot->activeSelf());
  Frames(1);
  EXPECT_TRUE(fm->countingToStart);
  EXPECT_TRUE(SessionData::Instance()->isGameOn);
  EXPECT_TRUE(SessionData::Instance()->isGameStarted);
  EXPECT_EQ(freeHud->coins, "0");
  // The label comes up at 1 and counts whole seconds down from there.
  EXPECT_EQ(freeHud->countdown, (std::vector<int>{1, 0}));
  const double t0 = engine().time();
  while (fm->countingToStart && engine().time() < t0 + 3) Frames(1);
  EXPECT_NEAR(engine().time() - t0, 1.0, 0.05);
  EXPECT_EQ(freeHud->countdown, (std::vector<int>{1, 0}));
  EXPECT_EQ(freeHud->started, 1);
  EXPECT_FALSE(freeHud->countdownShown);
  // The master put the first coin on a spot, and the other player sees it there.
  ASSERT_TRUE(Run([&] { return CoinSeenBy(other).first != 0; }));
  EXPECT_EQ(CoinSeenBy(other).first, CoinView());
  EXPECT_GE(CoinSeenBy(other).second, 0);

  // The first player in the room starts on the zone's first spot, with its record.
  dm::VehicleController* car = SpawnOwnCar(fm);
  ASSERT_TRUE(car);
  EXPECT_LT(Vec3::Distance(car->transform()->position(), kZone[0]), 1.5f);
  ASSERT_TRUE(fm->_playerCarInfo);
  EXPECT_EQ(fm->_playerCarInfo->gameObject(), car->gameObject());
  EXPECT_EQ(fm->_playerCarInfo->tmpNickName, "Here");
}

TEST_F(FreemodeOnlineTest, TheCoinPaysItsCollectorOnceAndIsReplacedNearbyForEveryone) {
  CreateRoomHere();
  Peer& other = AddPeer("Other", "B2");
  JoinAsPeer(other);
  FreemodeManagerOnline* fm = StartManager();
  dm::VehicleController* car = SpawnOwnCar(fm);
  ASSERT_TRUE(car);
  const int otherCar = PeerCar(other, "Rook", 100);
  FreemodeInfo* otherRecord = Network::GetView(otherCar)->GetComponent<FreemodeInfo>();
  ASSERT_TRUE(otherRecord) << "every car in the room has a record";
  EXPECT_EQ(otherRecord->tmpNickName, "Other");
  ASSERT_TRUE(Run([&] { return CoinSeenBy(other).first == CoinView(); }));
  const int money0 = GameData::Money();
  // The plates over both cars.
  auto* ownBar = car->gameObject()->AddComponent<CrownBar>();
  Health(car)->CarHealthSlider = ownBar;
  dm::GameObject* otherGo = Network::GetView(otherCar)->gameObject();
  auto* otherBar = otherGo->AddComponent<CrownBar>();
  Health(otherGo->GetComponent<dm::VehicleController>())->CarHealthSlider = otherBar;

  // This player's car reaches the coin, leaves and comes back before the room has answered;
  // the other player's car reached it too, a moment later.
  const int first = CoinView();
  const std::pair<int, int> firstCoin = CoinSeenBy(other);
  const int firstView = firstCoin.first, firstSpot = firstCoin.second;
  const Vec3 firstAt = CoinOnline::Instance->transform()->position();
  DriveIntoCoin(car);
  car->rigid()->SetPosition({0, 0.3f, -50});
  Frames(2);
  DriveInto(car, firstAt);
  car->rigid()->SetPosition({0, 0.3f, -50});
  // This player's claim is through the room before the other's is sent: on a loaded machine the
  // game's send could otherwise still wait for its next frame while the other's went straight out.
  ASSERT_TRUE(Run([&] { return other.rec.CountPrefix("rpc:RPCCollectCoin:") >= 1; }));
  ASSERT_TRUE(other->SendRpc(first, "RPCCollectCoin", net::RpcTarget::AllViaServer, 0,
                             {int32_t(otherCar)}));
  ASSERT_TRUE(Run([&] { return fm->coinsCollected > 0 && !other.rec.refusals.empty(); }));
  ASSERT_TRUE(Run([&] { return CoinSeenBy(other).first != firstView; }));
  Frames(5);
  EXPECT_EQ(other.rec.refusals.back().code, net::RefusalCode::Stale) << "the late claim";
  EXPECT_EQ(other.rec.CountPrefix("rpc:RPCCollectCoin:"), 1);
  EXPECT_EQ(GameData::Money(), money0 + 1000) << "paid once, for a room of two";
  EXPECT_EQ(fm->coinsCollected, 1);
  EXPECT_EQ(coinEvents, 1);
  EXPECT_EQ(freeHud->coins, "1");
  EXPECT_EQ(freeNotices->lines, std::vector<std::string>{"Coin collected +1000"});
  EXPECT_EQ(fm->_playerCarInfo->score, 1);
  EXPECT_EQ(car->GetComponent<NetworkCarSync>()->score, 1) << "streamed to the others";
  EXPECT_EQ(otherRecord->score, 0);
  // The one with a coin leads and wears the crown; the other is second.
  EXPECT_EQ(fm->GetCurrentPosition(fm->_playerCarInfo.get()), 1);
  EXPECT_EQ(fm->GetCurrentPosition(otherRecord), 2);
  EXPECT_TRUE(ownBar->crown);
  EXPECT_FALSE(otherBar->crown);
  // The coin went for everyone and came back on another spot near the old one.
  EXPECT_TRUE(other.rec.Has("destroy:" + std::to_string(firstView)));
  const std::pair<int, int> secondCoin = CoinSeenBy(other);
  const int secondView = secondCoin.first, secondSpot = secondCoin.second;
  EXPECT_EQ(secondView, CoinView());
  EXPECT_NE(secondSpot, firstSpot);
  if (firstSpot != kFar) {
    EXPECT_NE(secondSpot, kFar) << "within 500 of the old spot";
  }
  // Stored at once: a new run reads the coins back.
  GameData::SavedValues() = SavedValues();
  GameData::Load();
  EXPECT_EQ(GameData::Money(), money0 + 1000);

  // The other player's car is first on the new coin: this client's own touch pays nothing and
  // shows who has it.
  const Vec3 secondAt = CoinOnline::Instance->transform()->position();
  ASSERT_TRUE(other->SendRpc(secondView, "RPCCollectCoin", net::RpcTarget::AllViaServer, 0,
                             {int32_t(otherCar)}));
  PumpOnce(0);
  DriveInto(car, secondAt);
  car->rigid()->SetPosition({0, 0.3f, -50});
  ASSERT_TRUE(Run([&] { return CoinSeenBy(other).first != secondView; }));
  Frames(5);
  EXPECT_EQ(GameData::Money(), money0 + 1000);
  EXPECT_EQ(fm->coinsCollected, 1);
  EXPECT_EQ(otherRecord->score, 1);
  EXPECT_EQ(net::AsInt(Network::FindPlayer(other->LocalActor())->props.at("KILLS")),
            std::optional<int32_t>(1))
      << "the player list ranks by it";
  EXPECT_EQ(freeNotices->lines.back(), "Other COLLECTED THE COIN");
  // Tied, both are second, and nobody wears the crown.
  EXPECT_EQ(fm->GetCurrentPosition(fm->_playerCarInfo.get()), 2);
  EXPECT_EQ(fm->GetCurrentPosition(otherRecord), 2);
  EXPECT_FALSE(ownBar->crown);
  EXPECT_FALSE(otherBar->crown);

  // A late joiner sees the one coin there is, where it stands.
  Peer& late = AddPeer("Late", "C3");
  JoinAsPeer(late);
  ASSERT_TRUE(Run([&] { return CoinSeenBy(late).first != 0; }));
  EXPECT_EQ(CoinSeenBy(late), CoinSeenBy(other));
  EXPECT_EQ(late.rec.CountPrefix("spawn:CoinOnline:"), 1);
  // ... with the life it has left, not a whole new one.
  ASSERT_TRUE(Run([&] { return late.Call("RPCSetLiveTime") != nullptr; }));
  const float left = *net::AsFloat(late.Call("RPCSetLiveTime")->args.at(0));
  EXPECT_LT(left, 360.0f);
  EXPECT_NEAR(left, CoinOnline::Instance->liveTime, 1.0f);
}

TEST_F(FreemodeOnlineTest, ACoinPaysByTheRoomsSize) {
  CreateRoomHere(8);
  FreemodeManagerOnline* fm = StartManager();
  dm::VehicleController* car = SpawnOwnCar(fm);
  ASSERT_TRUE(car);
  const struct {
    int players;
    int reward;
  } cases[] = {{1, 500}, {2, 1000}, {5, 1500}};
  int joined = 0;
  for (auto& c : cases) {
    SCOPED_TRACE(c.players);
    while (Network::CurrentRoom()->players.size() < static_cast<size_t>(c.players)) {
      std::string id = "D" + std::to_string(++joined);
      const size_t before = Network::CurrentRoom()->players.size();
      JoinAsPeer(AddPeer("P" + id, id));
      // The peer knows it is in before this game hears of it: wait, or one peer too many joins.
      ASSERT_TRUE(Run([&] { return Network::CurrentRoom()->players.size() > before; }));
    }
    ASSERT_EQ(Network::CurrentRoom()->players.size(), static_cast<size_t>(c.players));
    const int money = GameData::Money();
    const int coin = CoinView();
    ASSERT_NE(coin, 0);
    const int collectedBefore = fm->coinsCollected;
    DriveIntoCoin(car);
    ASSERT_TRUE(Run([&] { return fm->coinsCollected > collectedBefore && CoinView() != coin; }));
    EXPECT_EQ(GameData::Money(), money + c.reward);
  }
  // A new car (a respawn) carries the match's count on; the old one's record goes with it.
  fm->SpawnPlayerOnline();
  Frames(3);
  dm::VehicleController* next = dm::VehicleSceneManager::Get().activePlayerVehicle.get();
  ASSERT_TRUE(next);
  ASSERT_NE(next, car);
  ASSERT_TRUE(fm->_playerCarInfo);
  EXPECT_EQ(fm->_playerCarInfo->gameObject(), next->gameObject());
  EXPECT_EQ(fm->_playerCarInfo->score, 3);
  EXPECT_EQ(next->GetComponent<NetworkCarSync>()->score, 3);
  for (auto& r : fm->_freemodeInfos) EXPECT_TRUE(r) << "no record of a car that is gone";
  EXPECT_EQ(fm->_freemodeInfos.size(), 1u);
}

TEST_F(FreemodeOnlineTest, AMapWithoutCoinSpotsRunsItsFreeRideWithoutACoin) {
  engine().RegisterTemplate("Test/NoCoins", [] {
    dm::GameObject* root = dm::CreateObject("NoCoinsSettings");
    auto* fs = root->AddComponent<FreemodeSettings>();
    fs->bioms.push_back(dm::CreateObject("zone_empty", &root->transform()));
    dm::GameObject* p = dm::CreateObject("SpawnPoint", &root->transform());
    p->transform().SetPosition({0, 0.3f, 0});
    fs->spawnPointsOnline.push_back(p);
    fs->coinsContainer = dm::CreateObject("Coins", &root->transform());
    // Not a spot: a coin spot carries the map's coin.
    dm::CreateObject("Marker", &fs->coinsContainer->transform());
    return root;
  });
  mode_.settingsPrefab = "Test/NoCoins";
  CreateRoomHere();
  Peer& other = AddPeer("Other", "B2");
  JoinAsPeer(other);
  FreemodeManagerOnline* fm = StartManager();
  EXPECT_TRUE(fm->coinsSpawnPositions.empty());
  EXPECT_FALSE(fm->countingToStart);
  EXPECT_EQ(freeHud->started, 1);
  // The zone has no spot of its own: the car starts on the room's first online point.
  dm::VehicleController* car = SpawnOwnCar(fm);
  ASSERT_TRUE(car);
  EXPECT_LT(Vec3::Distance(car->transform()->position(), Vec3(0, 0.3f, 0)), 1.5f);
  // Whatever the service had to say has arrived.
  Run([] { return false; }, 0.1);
  EXPECT_FALSE(CoinOnline::Instance);
  EXPECT_EQ(other.rec.CountPrefix("spawn:CoinOnline:"), 0);
}

// The game's own free-ride map in a room: the bootstrap makes the online manager, whose coin
// spots are the map's coins; the master puts the coin on one of them and the tap puts the car in
// the room's zone.
TEST_F(FreemodeOnlineTest, TheMapsOwnCoinsAreTheSpotsOfTheRoomsCoin) {
  ConnectHere();
  net::RoomOptions options = roomstest::FreeRoom(4);
  options.props["Race"] = int32_t(1);
  ASSERT_TRUE(Network::JoinOrCreateRoom("Match", options));
  ASSERT_TRUE(Run([] { return Network::InRoom() && Network::IsMasterClient(); }));
  ASSERT_TRUE(engine().LoadScene(roomstest::Catalogue().freeRideMap));
  Frames(3);
  FreemodeManagerOnline* fm = FreemodeManagerOnline::Instance.get();
  ASSERT_TRUE(fm) << "the bootstrap made no online free ride";
  EXPECT_EQ(SessionData::Instance()->currentBiom, 1);
  ASSERT_TRUE(fm->currentSettings);
  FreemodeSettings* fs = fm->currentSettings.get();
  const auto coins = fs->coinsContainer->GetComponentsInChildren<Coin>(true);
  ASSERT_FALSE(coins.empty());
  EXPECT_EQ(fm->coinsSpawnPositions.size(), coins.size());
  CoinOnline* coin = CoinOnline::Instance.get();
  ASSERT_TRUE(coin);
  const Vec3 spot =
      fm->coinsSpawnPositions[static_cast<size_t>(fm->SpawnPosIndex)]->transform().position();
  EXPECT_LT(Vec3::Distance(coin->transform()->position(), spot), 1e-3f);
  GameModManager::Instance->TapToStarted();
  Frames(3);
  dm::VehicleController* car = dm::VehicleSceneManager::Get().activePlayerVehicle.get();
  ASSERT_TRUE(car);
  dm::Transform& zone = fs->bioms[1]->transform();
  ASSERT_GT(zone.childCount(), 0);
  EXPECT_LT(Vec3::Distance(car->transform()->position(), zone.GetChild(0)->position()), 1.5f);
  EXPECT_TRUE(fm->_playerCarInfo);
}

TEST_F(FreemodeOnlineTest, TheNextMasterKeepsTheCoinAndReplacesItWhenItsLifeIsOver) {
  Peer& creator = AddPeer("Creator", "B2");
  ASSERT_TRUE(creator->JoinOrCreateRoom("Match", roomstest::FreeRoom(4)));
  ASSERT_TRUE(Run([&] { return creator->InRoom(); }));
  ConnectHere();
  ASSERT_TRUE(Network::JoinRoom("Match"));
  ASSERT_TRUE(Run([] { return Network::InRoom(); }));
  Peer& watcher = AddPeer("Watcher", "C3");
  JoinAsPeer(watcher);
  FreemodeManagerOnline* fm = StartManager();
  EXPECT_FALSE(CoinOnline::Instance) << "the master places the coin";
  // The creator's coin on the first spot, with 2 s left.
  net::ObjectInfo coin;
  coin.firstViewId = creator->AllocateViewIds(1);
  coin.prefab = "CoinOnline";
  coin.owner = net::kRoomActor;
  coin.pos[0] = kSpots[0].x, coin.pos[1] = kSpots[0].y, coin.pos[2] = kSpots[0].z;
  ASSERT_TRUE(creator->SendInstantiate(coin));
  ASSERT_TRUE(Run([&] { return CoinView() == coin.firstViewId; }));
  Frames(1);
  EXPECT_EQ(CoinOnline::Instance->SpawnCheckpointIndex, 0) << "found by where it stands";
  ASSERT_TRUE(creator->SendRpc(coin.firstViewId, "RPCSetLiveTime", net::RpcTarget::AllViaServer, 0,
                               {2.0f}));
  ASSERT_TRUE(Run([&] { return CoinOnline::Instance->liveTime <= 2.0f; }));

  ASSERT_TRUE(creator->LeaveRoom());
  ASSERT_TRUE(Run([] { return Network::IsMasterClient(); }, 5, 0));
  // The coin stays with the room; its life runs on here.
  EXPECT_EQ(CoinView(), coin.firstViewId);
  EXPECT_EQ(CoinSeenBy(watcher).first, coin.firstViewId);
  const double t0 = engine().time();
  while (CoinView() == coin.firstViewId && engine().time() < t0 + 5) Frames(1);
  EXPECT_NEAR(engine().time() - t0, 2.0, 0.1);
  ASSERT_TRUE(Run([&] { return CoinSeenBy(watcher).first != coin.firstViewId; }));
  EXPECT_TRUE(watcher.rec.Has("destroy:" + std::to_string(coin.firstViewId)));
  // The new coin is the new master's, on another spot near the old one.
  const auto [view, spot] = CoinSeenBy(watcher);
  EXPECT_EQ(view, CoinView());
  EXPECT_NE(spot, 0);
  EXPECT_NE(spot, kFar);
  EXPECT_EQ(watcher->ViewController(view), Network::LocalPlayer()->actor);
  EXPECT_EQ(fm->coinsCollected, 0);
}

TEST_F(FreemodeOnlineTest, ACoinCollectedJustBeforeItsMasterLeftIsReplacedByTheNextMaster) {
  Peer& creator = AddPeer("Creator", "B2");
  ASSERT_TRUE(creator->JoinOrCreateRoom("Match", roomstest::FreeRoom(4)));
  ASSERT_TRUE(Run([&] { return creator->InRoom(); }));
  ConnectHere();
  ASSERT_TRUE(Network::JoinRoom("Match"));
  ASSERT_TRUE(Run([] { return Network::InRoom(); }));
  Peer& watcher = AddPeer("Watcher", "C3");
  JoinAsPeer(watcher);
  StartManager();
  const int creatorCar = PeerCar(creator, "Rook", 100);
  net::ObjectInfo coin;
  coin.firstViewId = creator->AllocateViewIds(1);
  coin.prefab = "CoinOnline";
  coin.owner = net::kRoomActor;
  coin.pos[0] = kSpots[1].x, coin.pos[1] = kSpots[1].y, coin.pos[2] = kSpots[1].z;
  ASSERT_TRUE(creator->SendInstantiate(coin));
  ASSERT_TRUE(Run([&] { return CoinView() == coin.firstViewId; }));
  // The creator collects its coin and is gone before it could put the next one down.
  ASSERT_TRUE(creator->SendRpc(coin.firstViewId, "RPCCollectCoin", net::RpcTarget::AllViaServer, 0,
                               {int32_t(creatorCar)}));
  ASSERT_TRUE(creator->LeaveRoom());
  ASSERT_TRUE(Run([&] {
    return CoinSeenBy(watcher).first != 0 && CoinSeenBy(watcher).first != coin.firstViewId;
  }));
  EXPECT_EQ(freeNotices->lines, std::vector<std::string>{"Creator COLLECTED THE COIN"});
  const auto [view, spot] = CoinSeenBy(watcher);
  EXPECT_EQ(view, CoinView());
  EXPECT_NE(spot, 1);
  EXPECT_NE(spot, kFar);
  Frames(5);
  EXPECT_EQ(watcher.rec.CountPrefix("spawn:CoinOnline:"), 2) << "replaced once";
}

}  // namespace
