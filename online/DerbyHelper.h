// The derby's room object and kill ledger: receives the master client's "StartDerbyClassic",
// takes each kill on the master ("AddPointToPlayer"), raises the killer's "KILLS", tells every
// client who killed whom and who leads ("ChangeManagerValues"), and pays the local player when
// its own "KILLS" rises.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "gameplay/car/CarNetwork.h"

class DerbyHelper : public DerbyRoom {
 public:
  struct PlayerScore {
    std::string PlayerNickname;
    int Score = 0;
  };

  static dm::Ref<DerbyHelper> Instance;

  std::map<std::string, PlayerScore> _leaderboard;
  // Nickname and kills of each room player, in room order; room for the largest room.
  std::vector<std::string> names = std::vector<std::string>(8);
  std::vector<int> scores = std::vector<int>(8);
  std::string _currentLeader, _lastKiller, _lastKilled;

  void StartDerbyClassic();
  void AddPointToPlayer(const std::string& killerPlayer, const std::string& killedPlayer) override;
  void ChangeManagerValues(const std::string& lastKiller, const std::string& currLeader,
                           const std::string& lastKilled);
  std::string GetCurrentLeaderID() const { return _currentLeader; }
  std::string CurrentLeader() const override { return _currentLeader; }
  int ScoreOf(const std::string& userId) const override;
  void GetMoney();
  void UpdateLeaderboard();
  void UpdateLeadermarks();

  void OnCreate() override;
  void OnStart() override;
  void OnPlayerPropertiesUpdate(const dm::net::Player& player,
                                const dm::net::Properties& changed) override;
  void OnPlayerEnteredRoom(const dm::net::Player& player) override;
  void OnPlayerLeftRoom(const dm::net::Player& player) override;

 private:
  // The received "AddPointToPlayer" as the wire brings it to the master.
  void AddPointRpc(const std::string& killerPlayer, const std::string& killedPlayer);
  void ShowDestroyedNotice();
};
