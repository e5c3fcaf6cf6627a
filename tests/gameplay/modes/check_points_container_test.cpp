// The race track on hand-made gates: gates in order and wrapping, the first respawn point, the
// gates' inner player volume, and gates and slots that are gone.
#include "gameplay/modes/CheckPointsContainer.h"
#include "tests/gameplay/race_fixture.h"

namespace dmtest {
namespace {

using dm::Vec3;

class CheckPointsContainerTest : public RaceTest {
 protected:
  // A container with `gates` gates in a row along +z; gate 0 holds `startChildren` children, then
  // (when `slots` > 0) the start slots' marker with that many slots.
  CheckPointsContainer* MakeTrack(int gates, int startChildren, int slots = 0) {
    dm::BuildBatch batch;
    dm::GameObject* root = dm::CreateObject("Track");
    for (int i = 0; i < gates; ++i) {
      dm::GameObject* g = dm::CreateObject("Gate" + std::to_string(i), &root->transform());
      g->transform().SetPosition({0, 0, 20.0f * static_cast<float>(i)});
      g->AddComponent<dm::BoxCollider>()->SetTrigger(true);
      g->AddComponent<CheckPointTrigger>();
      if (i != 0) continue;
      for (int k = 0; k < startChildren; ++k)
        dm::CreateObject("Child" + std::to_string(k), &g->transform());
      if (slots == 0) continue;
      dm::GameObject* marker = dm::CreateObject("StartSlots", &g->transform());
      marker->AddComponent<StartPoints>();
      for (int k = 0; k < slots; ++k)
        dm::CreateObject("Slot" + std::to_string(k), &marker->transform());
    }
    return root->AddComponent<CheckPointsContainer>();
  }
};

TEST_F(CheckPointsContainerTest, GatesWrapAndTheFirstRespawnPointIsAnAuthoredChild) {
  CheckPointsContainer* two = MakeTrack(5, 2);
  ASSERT_EQ(two->checkpoints.size(), 5u);
  EXPECT_EQ(two->GateCount(), 5);
  auto gate = [two](int i) { return &two->checkpoints[i]->transform(); };
  EXPECT_EQ(two->GetNextPoint(gate(4)), gate(0));
  EXPECT_EQ(two->GetNextPoint(gate(1)), gate(2));
  EXPECT_EQ(two->GetNextPoint(two->transform()), nullptr);
  EXPECT_EQ(two->GetFirstRespawnPoint()->gameObject()->name, "Child1");
  // A start gate with a single child: that child, not the gate's own inner volume.
  CheckPointsContainer* one = MakeTrack(3, 1);
  EXPECT_EQ(one->GetFirstRespawnPoint()->gameObject()->name, "Child0");
  // Every gate made its inner player volume at 1.25 times its box and doubled its own width.
  auto* trigger = one->checkpoints[1]->GetComponent<CheckPointTrigger>();
  EXPECT_EQ(trigger->playerCol->size(), Vec3(1.25f, 1.25f, 1.25f));
  EXPECT_EQ(trigger->col->size(), Vec3(2, 1, 1));
}

TEST_F(CheckPointsContainerTest, AGateOrSlotThatIsGoneReadsAsEmpty) {
  CheckPointsContainer* track = MakeTrack(3, 1, 1);
  ASSERT_EQ(track->startPoints.size(), 1u);
  dm::GameObject* slot = track->startPoints[0].get();
  EXPECT_EQ(slot->name, "Slot0");
  EXPECT_EQ(track->StartPoint(0), &slot->transform());
  EXPECT_EQ(track->StartPoint(1), nullptr);
  EXPECT_EQ(track->StartPoint(-1), nullptr);

  dm::Transform* first = &track->checkpoints[1]->transform();
  dm::Destroy(track->checkpoints[2].get());
  dm::Destroy(slot);
  Frames(1);
  EXPECT_FALSE(track->checkpoints[2]);
  EXPECT_EQ(track->GetNextPoint(first), nullptr) << "the next gate is gone";
  EXPECT_EQ(track->StartPoint(0), nullptr) << "the slot is gone";
}

}  // namespace
}  // namespace dmtest
