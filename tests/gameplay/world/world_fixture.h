// The world's props and pickups on the virtual clock at 50 frames a second (one physics step a
// frame), with stand-in cars: a body of 1500 kg without gravity, its colliders, the kit's
// controller (the player's unless a bot drives it) and, when asked, health and the trick scorer.
#pragma once

#include <string>
#include <vector>

#include "gameplay/car/CarHealth.h"
#include "gameplay/scoring/ScoreCounter.h"
#include "platform/physics.h"
#include "platform/vehicle.h"
#include "state/SessionData.h"
#include "tests/gameplay/scoring/scoring_fixture.h"

namespace dmtest {

class WorldTest : public ScoringTest {
 protected:
  struct CarSetup {
    dm::Vec3 position;
    bool bot = false;
    int colliders = 1;  // boxes side by side along x, centred on the body
    bool health = false;
    bool scorer = false;
  };
  dm::VehicleController* Car(const std::string& name, CarSetup setup) {
    dm::GameObject* go = dm::CreateObject(name);
    go->transform().SetPosition(setup.position);
    dm::VehicleController* car = nullptr;
    {
      dm::BuildBatch batch;
      auto* rb = go->AddComponent<dm::Rigidbody>();
      rb->SetMass(1500);
      rb->SetUseGravity(false);
      for (int i = 0; i < setup.colliders; ++i) {
        dm::GameObject* part = setup.colliders == 1
                                   ? go
                                   : dm::CreateObject("Part" + std::to_string(i), &go->transform());
        float x = (static_cast<float>(i) - static_cast<float>(setup.colliders - 1) / 2) * 0.6f;
        if (part != go) part->transform().SetLocalPosition({x, 0, 0});
        part->AddComponent<dm::BoxCollider>()->SetSize({0.5f, 1, 4});
      }
      car = go->AddComponent<dm::VehicleController>();
      car->externalController = setup.bot;
      car->canControl = false;
      if (setup.health) go->AddComponent<CarHealth>();
      if (setup.scorer) go->AddComponent<ScoreCounter>();
    }
    return car;
  }
  // Runs frames until `t` seconds of game time have passed since Mark().
  void Until(double t) {
    while (engine().time() - t0_ < t - 1e-6) Frames(1);
  }
  void Mark() { t0_ = engine().time(); }
  double t0_ = 0;
};

}  // namespace dmtest
