// Not a benchmark: prints every car's final pose of a full race, bit for bit, to check that an
// optimisation computes the same.
#include <cstdio>
#include <cstring>

#include "bench/track_mesh.h"
#include "content/content.h"
#include "frontend/hud/InGameGUI.h"
#include "gameplay/modes/CarInfo.h"
#include "gameplay/modes/GameModManager.h"
#include "gameplay/modes/RaceManager.h"
#include "gameplay/modes/RaceSettings.h"
#include "gameplay/modes/VehicleAiMembers.h"
#include "platform/engine.h"
#include "platform/vehicle.h"
#include "state/GameData.h"
#include "state/SessionData.h"
using namespace dm;
// Running hash of the sampled poses. Mix folds values in one after another, so their order counts
// as much as the values: the same poses visited in another car order give another hash.
static unsigned long long H = 1469598103934665603ull;
static void Mix(float f) {
  unsigned u;
  // Copies the raw bits instead of converting the number, so a difference in the last bit, or
  // between 0 and -0, still changes the hash.
  std::memcpy(&u, &f, 4);
  H = (H ^ u) * 1099511628211ull;
}
int main(int argc, char** argv) {
  int race = argc > 1 ? std::atoi(argv[1]) : 0;
  Log::SetEnabled(false);
  // In-memory prefs, a fixed seed, fresh singletons and a virtual clock give each run the same
  // start; without them two hashes could not be compared.
  Prefs::OpenInMemory();
  Random::InitState(7);
  GameData::ResetInstance();
  VehicleSettings::Reset();
  VehicleControls::Reset();
  Resources::SetContentRoot(DENTMOOR_CONTENT_DIR);
  auto engine = std::make_unique<Engine>(MakeVirtualClock());
  RegisterContent(*engine);
  SessionData* s = SessionData::Instance();
  s->MultiplayerMode = false;
  s->singleMode = SessionData::SingleMode::Race;
  s->currentStage = 0;
  s->currentRace = race;
  ModeData& entry = GameData::ModesData().modes[0].stages[0].modesDatas[race];
  s->timeReqs = entry.GetTimes();
  s->rewards = entry.GetRewards();
  s->expRewards = entry.GetRewards();
  engine->LoadScene(race == 0 ? "Race_Circuit" : "Race_Sprint");
  // Gives the scene at most ten frames to create its RaceManager and report it started, stopping
  // as soon as it has.
  for (int i = 0; i < 10 && !(RaceManager::instance() && RaceManager::instance()->isStarted); ++i)
    engine->Step();
  RaceManager* rm = RaceManager::instance();
  VehicleController* player = VehicleSceneManager::Get().activePlayerVehicle.get();
  // The player's car gets an AI driver too, so the race runs to its end without input.
  auto* ai = player->gameObject()->AddComponent<VehicleAiController>();
  ai->waypointsContainer = rm->currentSettings->waypointsContainer;
  VehicleAiMembers::Of(ai);
  GameModManager::Instance->TapToStarted();
  double t0 = engine->time();
  CarInfo* me = rm->GetPlayerInfo();
  int frames = 0;
  // The cap of 600 engine seconds ends the run even if the player's car never finishes.
  while (!me->isFinished() && engine->time() - t0 < 600) {
    engine->Step();
    ++frames;
    // Hashes each 50th frame, so cars that drift apart midway show up even if they end close
    // together.
    if (frames % 50 == 0)
      for (VehicleController* c : VehicleSceneManager::Get().allVehicles()) {
        Vec3 p = c->transform()->position();
        Quat q = c->transform()->rotation();
        Mix(p.x);
        Mix(p.y);
        Mix(p.z);
        Mix(q.w);
        Mix(q.x);
        Mix(q.y);
        Mix(q.z);
      }
  }
  std::printf("race %d frames %d time %.4f place %d hash %016llx\n", race, frames,
              engine->time() - t0, rm->GetCurrentPosition(me), H);
  for (VehicleController* c : VehicleSceneManager::Get().allVehicles()) {
    Vec3 p = c->transform()->position();
    // Nine significant digits are enough to tell any two different floats apart.
    std::printf("  %s %.9g %.9g %.9g\n", c->gameObject()->name.c_str(), p.x, p.y, p.z);
  }
  // The GUI singleton is released while the engine still exists, since a static would otherwise
  // outlive it.
  InGameGUI::Instance.reset();
  engine.reset();
  GameData::ResetInstance();
  Prefs::Close();
}
