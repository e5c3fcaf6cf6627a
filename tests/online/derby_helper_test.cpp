// The derby's kill ledger on the master client against the real room service: a kill reported
// by its victim raises the killer's "KILLS" once, pays the killer's own client once, tells
// everyone who killed whom and who leads, and a newcomer learns the ledger and starts at 0.
#include <gtest/gtest.h>

#include "online/DerbyHelper.h"
#include "state/CurrencyManager.h"
#include "tests/online/online_fixture.h"

namespace {

using dmtest::OnlineTest;
namespace Network = dm::Network;

class DerbyHelperTest : public OnlineTest {
 protected:
  // This client makes a derby room and is its master; `other` joins it.
  void SetUp() override {
    OnlineTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(ConnectHere());
    ASSERT_TRUE(Network::JoinOrCreateRoom("Match", roomstest::DerbyRoom(4)));
    ASSERT_TRUE(Run([] { return Network::InRoom(); }));
    other_ = &AddPeer("Other", "B2");
    // Every game joins with its "KILLS" at 0.
    ASSERT_TRUE((*other_)->SetLocalPlayerProperties({{"KILLS", int32_t(0)}}));
    ASSERT_NO_FATAL_FAILURE(JoinAsPeer(*other_));
    ASSERT_TRUE(Run([] { return Network::PlayerList().size() == 2; }));
    dm::GameObject* go = Network::InstantiateRoomObject("DerbyHelper", {}, dm::Quat::Identity());
    ASSERT_NE(go, nullptr);
    helper_ = go->GetComponent<DerbyHelper>();
    ASSERT_NE(helper_, nullptr);
    ASSERT_TRUE(Run([&] { return (*other_)->ObjectOfView(helper_->view()->viewId) != nullptr; }));
    PumpOnce();
  }
  int Kills(const std::string& userId) {
    for (const auto& p : Network::PlayerList())
      if (p.userId == userId) return dm::net::GetInt(p.props, "KILLS", -1);
    return -1;
  }
  // The victim's own client reports the wreck of its car to the master, as its car health does.
  void Report(Peer& victim, const std::string& killer, const std::string& who) {
    dm::net::ObjectInfo car;
    car.firstViewId = victim->AllocateViewIds(1);
    car.prefab = "Rook";
    car.owner = victim->LocalActor();
    ASSERT_TRUE(victim->SendInstantiate(car));
    ASSERT_TRUE(Run([&] { return Network::GetView(car.firstViewId) != nullptr; }));
    ASSERT_TRUE(victim->SendRpc(helper_->view()->viewId, "AddPointToPlayer",
                                dm::net::RpcTarget::MasterClient, 0, {killer, who}));
  }
  Peer* other_ = nullptr;
  DerbyHelper* helper_ = nullptr;
};

TEST_F(DerbyHelperTest, AKillRaisesTheKillersCountOncePaysItOnceAndEveryoneHearsIt) {
  int coins = CurrencyManager::Instance()->coins;
  SessionData* s = SessionData::Instance();
  s->kills = 0;
  s->currentCoinReward = 0;
  EXPECT_EQ(helper_->CurrentLeader(), "A1");

  ASSERT_NO_FATAL_FAILURE(Report(*other_, "A1", "B2"));
  ASSERT_TRUE(Run([&] { return Kills("A1") == 1 && helper_->ScoreOf("A1") == 1; }));
  Run([] { return false; }, 0.3);  // anything that would pay twice has arrived by now
  EXPECT_EQ(CurrencyManager::Instance()->coins, coins + 300);
  EXPECT_EQ(s->kills, 1);
  EXPECT_EQ(s->currentCoinReward, 300);
  EXPECT_EQ(helper_->ScoreOf("B2"), 0);
  EXPECT_EQ(helper_->CurrentLeader(), "A1");
  // Every client, the other one too, was told who killed whom.
  const dm::net::RpcCall* told = other_->Call("ChangeManagerValues");
  ASSERT_NE(told, nullptr);
  EXPECT_EQ(told->args, (dm::net::Args{std::string("A1"), std::string("A1"), std::string("B2")}));

  // A wreck nobody caused credits nobody.
  Peer& third = AddPeer("Third", "C3");
  ASSERT_NO_FATAL_FAILURE(JoinAsPeer(third));
  ASSERT_TRUE(Run([&] { return Kills("C3") == 0; }));
  ASSERT_NO_FATAL_FAILURE(Report(third, "", "C3"));
  Run([] { return false; }, 0.3);
  EXPECT_EQ(Kills("A1"), 1);
  EXPECT_EQ(Kills("B2"), 0);
  EXPECT_EQ(Kills("C3"), 0);
  EXPECT_EQ(CurrencyManager::Instance()->coins, coins + 300);
}

TEST_F(DerbyHelperTest, OnATieTheLatestKillerLeadsAndANewcomerLearnsTheLedgerAtZero) {
  // This player kills first and leads; then the other one draws level with the latest kill and
  // leads, though it joined later.
  Peer& third = AddPeer("Third", "C3");
  ASSERT_NO_FATAL_FAILURE(JoinAsPeer(third));
  ASSERT_TRUE(Run([&] { return Kills("C3") == 0; }));
  ASSERT_NO_FATAL_FAILURE(Report(*other_, "A1", "B2"));
  ASSERT_TRUE(Run([&] { return helper_->ScoreOf("A1") == 1; }));
  EXPECT_EQ(helper_->CurrentLeader(), "A1");
  ASSERT_NO_FATAL_FAILURE(Report(third, "B2", "C3"));
  ASSERT_TRUE(Run([&] { return helper_->ScoreOf("B2") == 1; }));
  EXPECT_EQ(helper_->CurrentLeader(), "B2");

  // A newcomer is told the last killer, the leader and the last victim, and counts from 0.
  Peer& late = AddPeer("Late", "D4");
  ASSERT_NO_FATAL_FAILURE(JoinAsPeer(late));
  ASSERT_TRUE(Run([&] { return late.Call("ChangeManagerValues") != nullptr && Kills("D4") == 0; }));
  EXPECT_EQ(late.Call("ChangeManagerValues")->args,
            (dm::net::Args{std::string("B2"), std::string("B2"), std::string("C3")}));
  EXPECT_EQ(helper_->ScoreOf("D4"), 0);
}

}  // namespace
