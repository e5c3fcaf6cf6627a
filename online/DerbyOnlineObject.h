// An arena machine in an online match: only the master client runs it; every other client
// keeps its own copy switched off and moves the machine's parts as the master's stream says.
// Whoever becomes master switches its copy on and puts it back to its start, and runs it from
// there. Offline the machine's DerbyObject removes this component before it acts.
//
// Stream, in order: each moving part's world rotation (x, y, z, w) then position (x, y, z);
// each rigid body's rotation then position; each effect's emission (bool). The lists come with
// the scene and are the same on every client, so the stream carries no lengths; a packet that
// does not fit them, or holds a value that is not finite, is dropped whole.
#pragma once

#include <vector>

#include "gameplay/world/ArenaMachines.h"
#include "platform/engine.h"
#include "platform/network.h"
#include "platform/physics.h"

class DerbyOnlineObject : public dm::NetworkCallbacks, public dm::StreamObserver {
 public:
  // The machine's moving parts, rigid bodies and effects (an effect's emission is whether its
  // object is active), set in the scene.
  std::vector<dm::Ref<dm::GameObject>> transforms;
  std::vector<dm::Ref<dm::Rigidbody>> rbs;
  std::vector<dm::Ref<dm::GameObject>> particles;
  std::vector<dm::Vec3> transformsPoses;
  std::vector<dm::Quat> transformsRotations;
  std::vector<dm::Vec3> rbsPoses;
  std::vector<dm::Quat> rbsRotations;
  std::vector<bool> emissions;
  // The machine on the same object (online only); held weakly, read through Machine().
  dm::Ref<dm::Component> hideable;

  IDerbyObject* Machine() const;
  void ResetMe();

  void OnCreate() override;
  void OnStart() override;
  void OnFixedStep() override;
  void OnSerializeState(dm::StateStream& stream, const dm::MessageInfo& info) override;
  void SerializeState(dm::StateStream& stream, const dm::MessageInfo& info) {
    OnSerializeState(stream, info);
  }
  // A following client's move of one physics step of `dt` seconds towards the targets.
  void Follow(float dt);

 private:
  static bool Online();
  void Allocate();
  void Capture();
};
