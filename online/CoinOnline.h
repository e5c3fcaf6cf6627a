// The online free ride's one coin: a room object ("CoinOnline") the master client places at a
// coin spot and replaces when it is collected or its life runs out.
//
// A coin pays once. The client whose own car reaches its copy of the coin first asks the room
// ("RPCCollectCoin", naming its car, to everyone through the service); the service takes the
// first such claim of a coin and drops every later one, so two cars on one coin, or a claim
// that crossed the coin's replacement on its way, still make one collection. Every client
// hears that one claim in the same order: the car's record scores, the collector's own client
// pays and the others show who collected it, and the master replaces the coin.
#pragma once

#include "platform/engine.h"
#include "platform/network.h"

class CoinOnline : public dm::NetworkCallbacks {
 public:
  // The newest coin (set when a coin is made).
  static dm::Ref<CoinOnline> Instance;
  // Seconds of unscaled time left before the master replaces the coin.
  float liveTime = 360;
  // Its spot in the manager's list of coin spots.
  int32_t SpawnCheckpointIndex = 0;
  bool IsCollected = false;

  // "RPCSetLiveTime".
  void RPCSetLiveTime(float seconds);
  float GetLiveTime() const { return liveTime; }
  // The master tells every copy the life its own copy has left.
  void SetLiveTime();

  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;
  void OnTriggerEnter(dm::Collider* other) override;
  // A newcomer's copy starts with the whole life; the master tells it what is left, so the
  // coin's expiry stays right should the newcomer become master.
  void OnPlayerEnteredRoom(const dm::net::Player& player) override;

 private:
  // "RPCCollectCoin": the service's one collection of this coin, by the car on that view.
  void RPCCollectCoin(int32_t carViewId, const dm::MessageInfo& info);
  void Replace();
  // This client's own car reached the coin and the claim is on its way.
  bool claimSent_ = false;
  // This client asked for the coin's replacement already.
  bool replaced_ = false;
};
