// The directory: what the processes of one room service share, so that they show one lobby.
// It lists every process's rooms, says which process holds a room name, counts the players on
// the whole service and answers friend lookups. Two back ends: in the process (one process is
// the whole service) and Redis (any number of processes, on any machines, share it).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/network/types.h"

namespace rooms {

// A room as the directory lists it, with the address of the process that holds it.
struct ListedRoom {
  std::string name;
  int players = 0;
  int maxPlayers = 0;
  bool open = true;
  bool visible = true;
  dm::net::Properties props;
  std::string host;
  uint16_t port = 0;
};

class Directory {
 public:
  virtual ~Directory() = default;
  // `host` and `port` are where clients reach this process. False, with why, when the
  // directory cannot be used.
  virtual bool Start(const std::string& host, uint16_t port, std::string* why) = 0;
  // Takes a room name for a new room of this process. False when another live process holds
  // it, with that process's address.
  virtual bool ClaimRoom(const ListedRoom& room, std::string* host, uint16_t* port) = 0;
  // Where another process holds a room of this name.
  virtual bool FindRoom(const std::string& name, std::string* host, uint16_t* port) = 0;
  virtual void PublishRoom(const ListedRoom& room) = 0;
  virtual void RemoveRoom(const std::string& name) = 0;
  // Whether a user is connected to this process, and in which room ("" for none).
  virtual void SetPresence(const std::string& userId, bool online, const std::string& room) = 0;
  virtual std::vector<dm::net::FriendInfo> Lookup(const std::vector<std::string>& userIds) = 0;
  virtual void SetLocalPlayerCount(int count) = 0;
  // Players on the whole service.
  virtual int PlayerCount() = 0;
  // The other processes' rooms as last seen.
  virtual const std::vector<ListedRoom>& RemoteRooms() = 0;
  // Heartbeats and refreshes; true when the other processes' rooms changed.
  virtual bool Tick(double now) = 0;
  // This process leaves the directory: its rooms, players and count go.
  virtual void Stop() = 0;
};

std::unique_ptr<Directory> MakeLocalDirectory();
// "redis://HOST:PORT". Null, with why, for an address that is not one.
std::unique_ptr<Directory> MakeRedisDirectory(const std::string& url, std::string* why);

}  // namespace rooms
