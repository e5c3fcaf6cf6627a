// A networked car's link to the room. On the client that owns the car it writes the car's state
// into the car's state stream; on every other client it reads that state and drives the local
// copy: the pose eased (or snapped when far) towards the owner's, the owner's inputs fed to the
// controller, the health mirrored. It carries the car's ready flag and score for the online
// mode managers, sends a newcomer the strengths of the car's body parts, and is the car's side
// of the wreck and repair calls.
//
// Stream, in order: throttle, brake, steering, handbrake and boost inputs, position (x, y, z),
// rotation (x, y, z, w), velocity (x, y, z), health, maximum health (floats), ready (bool),
// score (int). A packet that is short, of other types or holds a value that is not finite is
// dropped whole: a copy never takes half a pose or a pose that is not a number.
#pragma once

#include <string>
#include <vector>

#include "gameplay/car/CarNetwork.h"
#include "platform/engine.h"
#include "platform/network.h"
#include "platform/physics.h"
#include "platform/vehicle.h"

class CarHealth;
class DetachablePart;

class NetworkCarSync : public CarNetwork, public dm::StreamObserver {
 public:
  // The copy is extrapolated by at most this many seconds of the last packet's age, so a packet
  // that arrives late (a stalled connection, a clock step) cannot throw the car across the map.
  static constexpr float kMaxExtrapolationLag = 0.5f;
  // Closer than this the copy eases towards the owner's pose, farther it jumps there.
  static constexpr float kSnapDistance = 10;

  bool isMine = false;
  dm::Ref<dm::VehicleController> carController;
  dm::Ref<dm::Rigidbody> rigid;
  dm::Ref<CarHealth> carHealth;
  dm::Vec3 correctPlayerPos;
  dm::Quat correctPlayerRot;
  float gasInput = 0, brakeInput = 0, steerInput = 0, handbrakeInput = 0, boostInput = 0,
        clutchInput = 0;
  int32_t gear = 0;
  int32_t direction = 1;
  bool changingGear = false;
  bool semiAutomaticGear = false;
  float fuelInput = 1;
  bool engineRunning = false;
  float carHp = 0, origHp = 0;
  bool isReady = false;
  int32_t score = 0;
  bool lowBeamHeadLightsOn = false, highBeamHeadLightsOn = false;
  int indicatorsOn = 0;
  float currentTime = 0;
  // Age of the last packet in seconds, as used to extrapolate it (at most
  // kMaxExtrapolationLag).
  float lag = 100;
  double currentPacketTime = 0, lastPacketTime = 0;
  std::vector<dm::Ref<DetachablePart>> parts;
  std::vector<float> strengths;

  void OnCreate() override;
  void OnStart() override;
  void OnFixedStep() override;
  void OnSerializeState(dm::StateStream& stream, const dm::MessageInfo& info) override;
  void SerializeState(dm::StateStream& stream, const dm::MessageInfo& info) {
    OnSerializeState(stream, info);
  }
  void OnPlayerEnteredRoom(const dm::net::Player& player) override;

  // The remote copy's update of one physics step of `dt` seconds: pose towards the owner's,
  // the stored controller values fed, the health mirrored.
  void Follow(float dt);
  void GetValues();
  void SaveStrengths();
  void LoadStrengths();
  // "UpdateDetachables": the part strengths a client holds for this car, applied 0.3 s later.
  void UpdateDetachables(dm::net::FloatArray values);

  // The car's side of the match (CarNetwork).
  bool IsMine() const override;
  std::string OwnerUserId() const override;
  std::string OwnerNickName() const override;
  int OwnerInt(const std::string& key, int def) const override;
  float OwnerFloat(const std::string& key, float def) const override;
  void SendWreck(const std::string& carName, const std::string& who) override;
  void SendRepair(const std::string& carName) override;

 private:
  // A car the service made: its view has an id. A car template instantiated locally (the
  // showroom, an offline match) has a view the service never heard of, and nothing to follow.
  bool Networked() const;
  void Read(dm::StateStream& stream, const dm::MessageInfo& info);
  void Write(dm::StateStream& stream);
  dm::Routine DelayStr();
  void RPCWreck(std::string carName, std::string who, const dm::MessageInfo& info);
  void RPCRepair(std::string carName, const dm::MessageInfo& info);
  bool SentByOwner(const dm::MessageInfo& info) const;
};
