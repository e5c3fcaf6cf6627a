// A race track: the checkpoint container whose direct children are the gates in driving order
// (gate 0 the start and finish, with the start slots and the first respawn point under it), the
// gates' triggers, the respawn points, the start/finish arch and the gates' arch effect.
#pragma once

#include <vector>

#include "platform/engine.h"
#include "platform/physics.h"

class CarInfo;

// The arch effect over a gate: the standing arch while it is the next gate, a flash once passed.
class Checkpoint_Remove : public dm::Component {
 public:
  dm::Ref<dm::GameObject> arch, archGlow, archSparksA, archSparksB, shrinkingArches,
      shrinkingSparks, archLight, archGlowClose, archSparksAClose, archSparksBClose;
  dm::Ref<dm::GameObject> VFXStop;
  dm::Ref<dm::GameObject> portalEndVFX;
  // The start colour of every system (the finish gate's arch turns pure green).
  dm::Color startColor{1, 1, 1, 1};

  void ShowCheckpoint();
  void RemoveCheckpoint();
  void MakeMeGreen();
  // True while the seven arch systems play.
  bool playing() const { return playing_; }

  void OnStart() override;

 private:
  bool playing_ = false;
};

class CheckPointTrigger : public dm::Component {
 public:
  dm::Ref<dm::GameObject> checkpointCanvas;
  dm::Ref<Checkpoint_Remove> checkpointVFX;
  dm::Ref<dm::Component> bg;  // the gate's sign (a UI sprite), optional
  dm::Color oldColor{1, 1, 1, 1};
  dm::Ref<dm::BoxCollider> col;
  dm::Ref<dm::BoxCollider> playerCol;

  void ShowCheckPoint(bool isFinish);
  void HideCheckPoint();

  void OnCreate() override;
  void OnTriggerEnter(dm::Collider* other) override;
};

// A respawn point under a gate: a car touching it while it heads for (or just passed) the gate
// respawns here.
class ChangeRespawnPointTrigger : public dm::Component {
 public:
  void OnTriggerEnter(dm::Collider* other) override;
};

// The start slots' marker; its children are the slots in order.
class StartPoints : public dm::Component {};

// The start/finish arch with its three looks.
class StartFinObject : public dm::Component {
 public:
  dm::Ref<dm::GameObject> start, speed, finish;
  void ShowLap(int lap, int maxLaps);
  void ShowFinish();
};

class CheckPointsContainer : public dm::Component {
 public:
  // The gates in driving order and the start slots, through their objects' handles: a gate or
  // slot that is gone (its map unloaded) reads as empty, never as a stale transform.
  std::vector<dm::Ref<dm::GameObject>> checkpoints;
  std::vector<dm::Ref<dm::GameObject>> startPoints;

  // Start slot i; null past the last slot or once the slot is gone.
  dm::Transform* StartPoint(int i) const;

  // The gate after `checkpoint` (the first after the last); null when it is not a gate.
  dm::Transform* GetNextPoint(dm::Transform* checkpoint) const;
  dm::Transform* GetFirstNextPoint() const;
  dm::Transform* GetFirstCurrentPoint() const;
  dm::Transform* GetFirstRespawnPoint() const;
  // Gates per lap: the container's direct children.
  int GateCount() const;

  void OnCreate() override;
};

// The race record of the car a collider belongs to (through its body), or null.
CarInfo* CarInfoOfCollider(dm::Collider* c);
