/*
 * Counts derby kills through the room's player properties. A kill report goes to the master, which
 * sends the names to all and then raises the killer's KILLS. That change comes back as
 * OnPlayerPropertiesUpdate, where each client pays itself or shows a notice and then rebuilds its
 * own leaderboard and leader. The count thus lives in the properties; _leaderboard, names and
 * scores are copies that UpdateLeaderboard makes from it.
 */
#include "online/DerbyHelper.h"

#include <cstdlib>

#include "gameplay/car/CarHealth.h"
#include "gameplay/modes/DerbyManager.h"
#include "gameplay/modes/MatchNotices.h"
#include "state/CurrencyManager.h"
#include "state/GameConstants.h"
#include "state/GameData.h"
#include "state/SessionData.h"

using namespace dm;

Ref<DerbyHelper> DerbyHelper::Instance;

namespace {
void ForgetHelper() {
  DerbyHelper::Instance.reset();
}
// A new engine starts without the last run's ledger.
[[maybe_unused]] const bool kResetRegistered = (RegisterEngineReset(&ForgetHelper), true);

// An empty id finds no one, so _lastKiller and _lastKilled can be looked up before the first kill.
const net::Player* PlayerById(const std::string& userId) {
  if (userId.empty()) return nullptr;
  const net::Room* room = Network::CurrentRoom();
  if (!room) return nullptr;
  for (const net::Player& p : room->players)
    if (p.userId == userId) return &p;
  return nullptr;
}

// "KILLS" read as text and parsed as a whole number, as the ledger has always read it.
int KillsOf(const net::Player& p) {
  auto it = p.props.find("KILLS");
  if (it == p.props.end()) return 0;
  std::string text = net::ToText(it->second);
  // Text that does not start with a number counts as 0, and "3.0" counts as 3.
  return std::atoi(text.c_str());
}
}  // namespace

void DerbyHelper::OnCreate() {
  if (!Instance) Instance = this;
  if (!DerbyRoom::Current) DerbyRoom::Current = this;
  RegisterRpc("StartDerbyClassic", &DerbyHelper::StartDerbyClassic);
  // The wire name is bound to the private receiver, not to the public method of the same name,
  // which would send the call to the master again without end.
  RegisterRpc("AddPointToPlayer", &DerbyHelper::AddPointRpc);
  RegisterRpc("ChangeManagerValues", &DerbyHelper::ChangeManagerValues);
}

void DerbyHelper::OnStart() {
  if (!Network::IsMasterClient()) return;
  if (const net::Player* me = Network::LocalPlayer()) {
    _currentLeader = me->userId;
    // The master opens its own count here; players who join later get theirs from
    // OnPlayerEnteredRoom.
    Network::SetPlayerProperties(me->actor, {{"KILLS", int32_t(0)}});
  }
}

void DerbyHelper::StartDerbyClassic() {
  if (DerbyManager* dm = DerbyManager::Instance.get()) dm->StartDerbyClassicOnline();
}

void DerbyHelper::AddPointToPlayer(const std::string& killerPlayer,
                                   const std::string& killedPlayer) {
  // The victim's own client tells the master; the master keeps the ledger.
  if (NetworkView* v = view()) {
    v->RPC("AddPointToPlayer", net::RpcTarget::MasterClient, {killerPlayer, killedPlayer});
    return;
  }
  // Without a view the kill is taken directly, and still counts only if this client is the master.
  AddPointRpc(killerPlayer, killedPlayer);
}

void DerbyHelper::AddPointRpc(const std::string& killerPlayer, const std::string& killedPlayer) {
  if (!Network::IsMasterClient()) return;
  _lastKiller = killerPlayer;
  _lastKilled = killedPlayer;
  // Sent before the count is raised: ShowDestroyedNotice and the tie rule in UpdateLeaderboard use
  // these names when the new count arrives. The leader sent is the one from before this kill.
  if (NetworkView* v = view())
    v->RPC("ChangeManagerValues", net::RpcTarget::AllViaServer,
           {_lastKiller, _currentLeader, _lastKilled});
  const net::Player* killer = PlayerById(killerPlayer);
  if (!killer) return;
  Network::SetPlayerProperties(killer->actor, {{"KILLS", int32_t(KillsOf(*killer) + 1)}});
  const net::Player* victim = PlayerById(killedPlayer);
  if (killer->nickname != Network::NickName())
    if (MatchNotices* n = MatchNotices::Current.get())
      n->ShowDestroyed(victim ? victim->nickname : std::string(), killer->nickname);
}

void DerbyHelper::ChangeManagerValues(const std::string& lastKiller, const std::string& currLeader,
                                      const std::string& lastKilled) {
  _lastKiller = lastKiller;
  _currentLeader = currLeader;
  _lastKilled = lastKilled;
}

int DerbyHelper::ScoreOf(const std::string& userId) const {
  auto it = _leaderboard.find(userId);
  return it == _leaderboard.end() ? 0 : it->second.Score;
}

void DerbyHelper::ShowDestroyedNotice() {
  const net::Player* killer = PlayerById(_lastKiller);
  const net::Player* victim = PlayerById(_lastKilled);
  if (!killer || !victim || killer->nickname == Network::NickName()) return;
  if (MatchNotices* n = MatchNotices::Current.get())
    n->ShowDestroyed(victim->nickname, killer->nickname);
}

void DerbyHelper::OnPlayerPropertiesUpdate(const net::Player& player,
                                           const net::Properties& changed) {
  auto it = changed.find("KILLS");
  if (it == changed.end()) return;
  // A reset to 0, as on joining, pays nothing and shows no notice, but still refreshes the
  // leaderboard.
  if (net::AsInt(it->second).value_or(0) > 0) {
    if (player.isLocal)
      GetMoney();
    else
      ShowDestroyedNotice();
  }
  UpdateLeaderboard();
}

// Pays one kill's fixed reward per call, and adds it to the session totals as well as to the
// wallet.
void DerbyHelper::GetMoney() {
  SessionData* s = SessionData::Instance();
  const int coins = GameConstants::derbyKillCoinReward;
  const int exp = static_cast<int>(GameConstants::derbyKillExpReward);
  s->kills += 1;
  GameData::AddExp(exp);
  CurrencyManager::Instance()->AddCoins(coins);
  if (MatchNotices* n = MatchNotices::Current.get()) n->ShowKills(s->kills, coins);
  s->currentCoinReward += coins;
  s->currentExpReward += exp;
  // Paid now, so the derby's end does not pay it again with the rest of the match rewards.
  if (DerbyManager* manager = DerbyManager::Instance.get()) manager->killCoinsPaid += coins;
  ShowDestroyedNotice();
}

void DerbyHelper::UpdateLeaderboard() {
  const net::Room* room = Network::CurrentRoom();
  if (!room) return;
  size_t next = 0;
  std::string leader;
  // Starts below 0 so that a player with no kills can lead.
  int most = -1;
  for (const net::Player& p : room->players) {
    if (p.userId.empty()) {
      Log::Error("wtf player is null");
      continue;
    }
    int kills = KillsOf(p);
    _leaderboard[p.userId] = {p.nickname, kills};
    // names and scores hold 8 slots, so a ninth player would go into the map only.
    if (next < names.size()) {
      names[next] = p.nickname;
      scores[next] = kills;
    }
    ++next;
    // On a tie the last killer leads: with A and B both at 2, B takes the lead if B made the last
    // kill; otherwise A, met first, keeps it.
    if (kills > most || (kills == most && p.userId == _lastKiller)) {
      most = kills;
      leader = p.userId;
    }
  }
  if (leader.empty()) {
    Log::Error("Something went wrong. newLeader = " + leader +
               "; maxPoints = " + std::to_string(most));
    return;
  }
  _currentLeader = leader;
  UpdateLeadermarks();
}

void DerbyHelper::UpdateLeadermarks() {
  for (CarHealth* h : Engine::Get().FindObjectsOfType<CarHealth>()) h->UpdateLeadermark();
}

void DerbyHelper::OnPlayerEnteredRoom(const net::Player& player) {
  if (Network::IsMasterClient()) {
    // Brings the newcomer up to date on kills made before it joined.
    if (NetworkView* v = view())
      v->RPC("ChangeManagerValues", player, {_lastKiller, _currentLeader, _lastKilled});
    Network::SetPlayerProperties(player.actor, {{"KILLS", int32_t(0)}});
  }
  UpdateLeaderboard();
}

void DerbyHelper::OnPlayerLeftRoom(const net::Player& player) {
  // UpdateLeaderboard only adds or overwrites entries, so the leaver's has to be removed here.
  _leaderboard.erase(player.userId);
  UpdateLeaderboard();
  Network::RemoveBufferedCalls();
}
