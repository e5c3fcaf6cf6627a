// A turning body: kinematic and weightless, turned at its rate in its own axes every step.
#include <cmath>

#include "gameplay/world/RotateRigidbody.h"
#include "tests/support/engine_fixture.h"

namespace dmtest {
namespace {

using dm::Vec3;

class RotateRigidbodyTest : public EngineTest {};

TEST_F(RotateRigidbodyTest, TurnsAtItsRateInItsOwnAxesAndPushesWithoutFalling) {
  dm::GameObject* go = dm::CreateObject("Turntable");
  // Tilted 90 degrees about z: its own y axis points along the world's -x.
  go->transform().SetRotation(dm::Quat::Euler(0, 0, 90));
  go->AddComponent<dm::BoxCollider>()->SetSize({10, 0.3f, 10});
  go->AddComponent<dm::Rigidbody>();
  auto* r = go->AddComponent<RotateRigidbody>();
  r->m_EulerAngleVelocity = {0, 45, 0};
  ASSERT_TRUE(r->rb);
  EXPECT_TRUE(r->rb->isKinematic());
  EXPECT_FALSE(r->rb->useGravity());
  const dm::Quat start = r->rb->rotation();
  const Vec3 at = r->rb->position();
  // Two seconds of steps: 90 degrees about its own y.
  while (engine().time() < 2.0 - 1e-6) Frames(1);
  Frames(1);
  int steps = static_cast<int>(std::lround(engine().fixedTime() / engine().fixedDeltaTime()));
  float expected = 45.0f * engine().fixedDeltaTime() * static_cast<float>(steps);
  dm::Quat want = start * dm::Quat::Euler(0, expected, 0);
  Vec3 fwd = r->rb->rotation() * Vec3::Forward(), wantFwd = want * Vec3::Forward();
  EXPECT_LT(Vec3::Distance(fwd, wantFwd), 1e-3f) << expected;
  // Its own y stays where it was: the turn is about the tilted axis, not the world's.
  Vec3 up = r->rb->rotation() * Vec3::Up(), startUp = start * Vec3::Up();
  EXPECT_LT(Vec3::Distance(up, startUp), 1e-3f);
  EXPECT_LT(Vec3::Distance(r->rb->position(), at), 1e-4f);
}

}  // namespace
}  // namespace dmtest
