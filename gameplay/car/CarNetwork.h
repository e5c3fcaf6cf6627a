// A car's side of online play as its health and stats reach it: whose car it is, its owner's
// name and player properties, and the remote calls the car sends. Online play stands on the
// match, so the car declares what it needs here and online play's car synchronisation fills it
// in on every networked car (an offline car has none). It hears the service like every network
// component, so the car's own remote calls reach it. DerbyRoom is the derby's room object
// (DerbyHelper) as a wreck reaches it.
#pragma once

#include <string>

#include "platform/engine.h"
#include "platform/network.h"

class CarNetwork : public dm::NetworkCallbacks {
 public:
  // This client's own car.
  virtual bool IsMine() const = 0;
  virtual std::string OwnerUserId() const = 0;
  virtual std::string OwnerNickName() const = 0;
  // The owner's player properties ("LEVEL", "AVATAR", "CarWheels", "SkinID"; "Suspension",
  // "Camber"); def when the owner has none.
  virtual int OwnerInt(const std::string& key, int def) const = 0;
  virtual float OwnerFloat(const std::string& key, float def) const = 0;
  // "RPCWreck"(carName, who) and "RPCRepair"(carName) to the other clients.
  virtual void SendWreck(const std::string& carName, const std::string& who) = 0;
  virtual void SendRepair(const std::string& carName) = 0;
};

class DerbyRoom : public dm::NetworkCallbacks {
 public:
  // The room's object, set when it is created.
  static dm::Ref<DerbyRoom> Current;

  // "AddPointToPlayer"(killer, victim) to the master client.
  virtual void AddPointToPlayer(const std::string& killer, const std::string& victim) = 0;
  // The user id of the current leader; empty while there is none.
  virtual std::string CurrentLeader() const = 0;
  // A player's kills as the room's ledger holds them (0 for one it does not hold).
  virtual int ScoreOf(const std::string& /*userId*/) const { return 0; }
};
