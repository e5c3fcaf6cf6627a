// The game's members on the kit's car controller: manual reset and its cooldown, the flip
// reset, the history of safe positions, the airborne flag, the nitro top-up and the drag given
// back after a reset.
#include <cmath>

#include "gameplay/car/VehicleControllerMembers.h"
#include "tests/gameplay/race_fixture.h"

namespace dmtest {
namespace {

using dm::Vec3;

class ControllerMembersTest : public RaceTest {
 protected:
  void SetUp() override {
    RaceTest::SetUp();
    LoadRace(0, 0);
    UntilGrid();
    Tap();
    while (rm()->countingToStart) Frames(1);
    car_ = player();
    members_ = VehicleControllerMembers::Of(car_);
  }
  dm::VehicleController* car_ = nullptr;
  VehicleControllerMembers* members_ = nullptr;
};

TEST_F(ControllerMembersTest, ManualResetGoesToTheRespawnPointOncePerCooldown) {
  CarInfo* me = playerRecord();
  dm::Transform* respawn = &me->respawnTransform->transform();
  car_->rigid()->SetPosition(respawn->position() + Vec3(30, 0, 0));
  Frames(2);
  GameModManager::Instance->RespawnCar();
  Vec3 at = car_->rigid()->position();
  EXPECT_LT(Vec3::Distance(at, respawn->position() + Vec3(0, 3, 0)), 0.01f);
  EXPECT_TRUE(car_->manualResetOnCooldown);
  EXPECT_FLOAT_EQ(car_->rigid()->angularDrag(), 100);
  // A second press inside the cooldown does nothing.
  car_->rigid()->SetPosition(respawn->position() + Vec3(30, 0.5f, 0));
  Frames(1);
  GameModManager::Instance->RespawnCar();
  EXPECT_GT(Vec3::Distance(car_->rigid()->position(), respawn->position()), 20);
  // The cooldown runs in game time: 5 s.
  engine().RunFor(4.8);
  EXPECT_TRUE(car_->manualResetOnCooldown);
  engine().RunFor(0.3);
  EXPECT_FALSE(car_->manualResetOnCooldown);
  GameModManager::Instance->RespawnCar();
  EXPECT_LT(Vec3::Distance(car_->rigid()->position(), respawn->position() + Vec3(0, 3, 0)), 0.01f);
}

TEST_F(ControllerMembersTest, AngularDragComesBackOnceTheCarIsOnItsWheels) {
  // A handling preset without the kit's angular-drag helper leaves the body's drag alone.
  car_->behaviour.angularDragHelper = 0;
  float normal = members_->normalAngularDrag;
  ASSERT_LT(normal, 100);
  GameModManager::Instance->RespawnCar();
  EXPECT_FLOAT_EQ(car_->rigid()->angularDrag(), 100);
  for (int i = 0; i < 300 && !car_->isGrounded; ++i) Frames(1);
  ASSERT_TRUE(car_->isGrounded);
  Frames(2);
  EXPECT_FLOAT_EQ(car_->rigid()->angularDrag(), normal);
  EXPECT_LE(car_->rigid()->drag(), 1.0f);
}

TEST_F(ControllerMembersTest, FlipResetNeedsASlowCarOnItsSideForThreeSeconds) {
  struct Case {
    float speed;
    bool reset;
  };
  for (Case c : {Case{4, true}, Case{5, false}}) {
    SCOPED_TRACE(c.speed);
    car_->rigid()->SetRotation(dm::Quat::Euler(0, 30, 100));
    Vec3 p = car_->rigid()->position();
    car_->resetTime = 0;
    // Frame by frame, as the controller's per-frame step would, at this speed.
    double raisedAt = -1;
    double t0 = engine().time();
    for (int i = 0; i < 200 && raisedAt < 0; ++i) {
      // Held on its roof, sliding at this speed; the controller's own frame step checks.
      car_->rigid()->SetRotation(dm::Quat::Euler(0, 30, 100));
      car_->rigid()->SetPosition(p);
      car_->rigid()->SetVelocity(Vec3(c.speed / 3.6f, 0, 0));
      car_->rigid()->SetAngularVelocity(Vec3::Zero());
      engine().StepSeconds(1.0 / 60);
      if (car_->rigid()->position().y > p.y + 2.9f) {
        raisedAt = engine().time() - t0;
        EXPECT_NEAR(std::fabs(car_->rigid()->rotation().EulerAngles().z - 0), 0, 0.5f);
      }
    }
    if (c.reset)
      EXPECT_NEAR(raisedAt, 3.0, 0.04);
    else
      EXPECT_LT(raisedAt, 0);
  }
}

TEST_F(ControllerMembersTest, SafePositionsKeepTheRecentTrack) {
  auto& poses = car_->cashedPoses;
  struct Case {
    int entries;
    float spacing;
    int expected;  // index of the entry returned, -1 the car's own position
  };
  // 40 units of path give the oldest entry; 60 units give the entry 50 units back less two.
  for (Case c : {Case{0, 0, -1}, Case{1, 0, -1}, Case{5, 10, 0}, Case{7, 10, 0}, Case{9, 10, 2}}) {
    SCOPED_TRACE(c.entries);
    poses.clear();
    for (int i = 0; i < c.entries; ++i) poses.push_back({0, 0, c.spacing * static_cast<float>(i)});
    std::vector<Vec3> kept = poses;
    Vec3 self = car_->transform()->position();
    Vec3 got = members_->TryGetPos();
    Vec3 want = (c.expected < 0 ? self : kept[static_cast<size_t>(c.expected)]) + Vec3(0, 3, 0);
    EXPECT_LT(Vec3::Distance(got, want), 1e-3f);
    EXPECT_TRUE(poses.empty());
  }
  // The history never holds more than 300 entries: at 300 the oldest 250 go.
  poses.assign(300, Vec3(0, 0, -1000));
  members_->TryAddPos();
  EXPECT_EQ(poses.size(), 51u);
}

TEST_F(ControllerMembersTest, NitroTopUpStopsAtAFullTank) {
  car_->NoS = car_->NoSFull - 10;
  members_->AddNoS(25);
  EXPECT_FLOAT_EQ(car_->NoS, car_->NoSFull);
  car_->NoS = 0;
  members_->AddNoS(7);
  EXPECT_FLOAT_EQ(car_->NoS, 7);
}

TEST_F(ControllerMembersTest, AirborneOnlyAfterADelayWithoutGroundOrContact) {
  car_->airTimeDelay = dm::mathf::Clamp(car_->airTimeDelay, 0.0f, 0.1f);
  // Lifted high above the road the wheels find nothing.
  car_->rigid()->SetPosition(car_->rigid()->position() + Vec3(0, 30, 0));
  car_->rigid()->SetVelocity(Vec3::Zero());
  bool seen = false;
  double lifted = engine().time();
  for (int i = 0; i < 20 && !seen; ++i) {
    Frames(1);
    seen = car_->airtimeNow;
  }
  EXPECT_TRUE(seen);
  EXPECT_GE(engine().time() - lifted, 0.1 - 1e-6);
  // Any contact clears it at once.
  members_->OnBodyContact();
  EXPECT_FALSE(car_->airtimeNow);
  EXPECT_FLOAT_EQ(car_->airTimeDelay, 0.1f);
}

}  // namespace
}  // namespace dmtest
