// A car's record in the online free ride: the coins it collected in this match, its owner's
// name for the notices, and the leader's crown over its bar. The owner's client counts the
// car's coins and streams them with the car (NetworkCarSync::score); every other copy takes
// that count, so the owner's stands.
#pragma once

#include <string>

#include "platform/engine.h"
#include "platform/network.h"

class CarHealth;
class FreemodeManagerOnline;
class NetworkCarSync;

class FreemodeInfo : public dm::Component {
 public:
  int score = 0;
  // Latched once the car's health reports it wrecked.
  bool isWrecked = false;
  dm::Ref<CarHealth> carHealth;
  dm::Ref<FreemodeManagerOnline> freemodeManager;
  std::string tmpNickName = "ENEMY CAR";
  // The car's owner as the room listed it when the record woke.
  dm::net::Player owner;
  dm::Ref<NetworkCarSync> carSync;

  // The car collected the coin: one more, written into the car's stream and into the owner's
  // "KILLS" on this client only (the in-match player list ranks by it). A wrecked car scores
  // nothing.
  void AddScore();

  void OnStart() override;
  void OnUpdate() override;

 private:
  void Bind();
  bool bound_ = false;
};
