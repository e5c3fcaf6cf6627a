// The directory of a service that is one process: nothing is shared, nothing else exists.
#include <map>

#include "server/directory.h"

namespace rooms {

namespace {
// Answers for a service of one process: a claimed name is granted, no room lies elsewhere and Tick
// reports no change, so the caller needs no special case. Its state is the user-to-room map that
// SetPresence writes and Lookup reads, plus the player count. It keeps nothing about rooms, so
// ClaimRoom does not catch a duplicate name.
class LocalDirectory final : public Directory {
 public:
  bool Start(const std::string&, uint16_t, std::string*) override { return true; }
  bool ClaimRoom(const ListedRoom&, std::string*, uint16_t*) override { return true; }
  bool FindRoom(const std::string&, std::string*, uint16_t*) override { return false; }
  void PublishRoom(const ListedRoom&) override {}
  void RemoveRoom(const std::string&) override {}
  void SetPresence(const std::string& userId, bool online, const std::string& room) override {
    if (online)
      presence_[userId] = room;
    else
      presence_.erase(userId);
  }
  // Gives one answer per id in the order asked, repeated ids included; an id that is not in
  // presence_ stays at FriendInfo's defaults.
  std::vector<dm::net::FriendInfo> Lookup(const std::vector<std::string>& ids) override {
    std::vector<dm::net::FriendInfo> out;
    for (auto& id : ids) {
      dm::net::FriendInfo f;
      f.userId = id;
      auto it = presence_.find(id);
      if (it != presence_.end()) {
        f.online = true;
        f.inRoom = !it->second.empty();
        f.room = it->second;
      }
      out.push_back(f);
    }
    return out;
  }
  void SetLocalPlayerCount(int count) override { count_ = count; }
  int PlayerCount() override { return count_; }
  const std::vector<ListedRoom>& RemoteRooms() override { return none_; }
  bool Tick(double) override { return false; }
  void Stop() override {}

 private:
  std::map<std::string, std::string> presence_;
  int count_ = 0;
  std::vector<ListedRoom> none_;
};
}  // namespace

std::unique_ptr<Directory> MakeLocalDirectory() {
  return std::make_unique<LocalDirectory>();
}

}  // namespace rooms
