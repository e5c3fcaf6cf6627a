#include "online/CoinOnline.h"

#include <algorithm>
#include <limits>
#include <string>

#include "gameplay/modes/MatchNotices.h"
#include "online/FreemodeInfo.h"
#include "online/FreemodeManagerOnline.h"
#include "online/NetworkCarSync.h"
#include "platform/localization.h"
#include "platform/physics.h"
#include "platform/sound.h"
#include "platform/ui.h"
#include "platform/vehicle.h"
#include "state/CurrencyManager.h"
#include "state/GameConstants.h"
#include "state/GameData.h"

using namespace dm;

Ref<CoinOnline> CoinOnline::Instance;

namespace {
void ForgetCoin() {
  CoinOnline::Instance.reset();
}
// A new engine starts without the last run's coin.
[[maybe_unused]] const bool kResetRegistered = (RegisterEngineReset(&ForgetCoin), true);

// The room's reward for a coin: more players, more coins.
int CoinReward() {
  const net::Room* room = Network::CurrentRoom();
  const int players = room ? static_cast<int>(room->players.size()) : 1;
  const int last = static_cast<int>(GameConstants::rewardsCoinOnline.size()) - 1;
  return GameConstants::rewardsCoinOnline[static_cast<size_t>(std::clamp(players - 1, 0, last))];
}
}  // namespace

void CoinOnline::OnCreate() {
  Instance = this;
  RegisterRpc("RPCSetLiveTime", &CoinOnline::RPCSetLiveTime);
  RegisterRpc("RPCCollectCoin", &CoinOnline::RPCCollectCoin);
}

void CoinOnline::OnStart() {
  // The master's copy learns its spot from the master; every other copy (and a late joiner's)
  // finds it by where the coin stands, so a client that becomes master draws the next spot
  // from the right one.
  if (FreemodeManagerOnline* fm = FreemodeManagerOnline::Instance.get()) {
    const Vec3 at = transform()->position();
    float best = std::numeric_limits<float>::max();
    for (size_t i = 0; i < fm->coinsSpawnPositions.size(); ++i)
      if (GameObject* spot = fm->coinsSpawnPositions[i].get()) {
        float d = Vec3::Distance(spot->transform().position(), at);
        if (d < best) {
          best = d;
          SpawnCheckpointIndex = static_cast<int32_t>(i);
        }
      }
  }
  if (Network::IsMasterClient()) SetLiveTime();
}

void CoinOnline::RPCSetLiveTime(float seconds) {
  liveTime = seconds;
}

void CoinOnline::SetLiveTime() {
  if (!Network::IsMasterClient()) return;
  if (NetworkView* v = view()) v->RPC("RPCSetLiveTime", net::RpcTarget::AllViaServer, {liveTime});
}

void CoinOnline::OnPlayerEnteredRoom(const net::Player&) {
  if (Instance.get() == this && !IsCollected) SetLiveTime();
}

void CoinOnline::OnUpdate() {
  liveTime -= Time::unscaledDeltaTime();
  // A collected coin is replaced by the master that heard the collection; one that became
  // master since (the old master left first) replaces it here.
  if ((liveTime <= 0 || IsCollected) && Network::IsMasterClient()) Replace();
}

void CoinOnline::Replace() {
  if (replaced_ || Instance.get() != this) return;
  replaced_ = true;
  if (FreemodeManagerOnline* fm = FreemodeManagerOnline::Instance.get()) fm->SpawnCoin(false);
}

void CoinOnline::OnTriggerEnter(Collider* other) {
  Rigidbody* rb = other ? other->attachedRigidbody() : nullptr;
  if (!rb || !rb->GetComponent<VehicleController>()) return;
  NetworkCarSync* sync = rb->GetComponentInParent<NetworkCarSync>();
  if (!sync || IsCollected || claimSent_) return;
  // Another player's copy of a car touching this copy proves nothing: that player's own client
  // claims the coin when its car reaches its own copy.
  if (!sync->IsMine()) return;
  NetworkView* carView = sync->view();
  NetworkView* coinView = view();
  if (!carView || !coinView) return;
  claimSent_ =
      coinView->RPC("RPCCollectCoin", net::RpcTarget::AllViaServer, {int32_t(carView->viewId)});
}

void CoinOnline::RPCCollectCoin(int32_t carViewId, const MessageInfo& info) {
  if (IsCollected) return;
  NetworkView* carView = Network::GetView(carViewId);
  // The service names the sender's own car; a call that says otherwise came from nowhere good.
  if (carView && carView->OwnerActor() != info.sender.actor) return;
  IsCollected = true;
  GameObject* car = carView ? carView->gameObject() : nullptr;
  if (FreemodeInfo* record = car ? car->GetComponent<FreemodeInfo>() : nullptr) record->AddScore();
  const net::Player* me = Network::LocalPlayer();
  if (me && info.sender.actor == me->actor) {
    // Paid here even when the car is gone since (a respawn right after the touch): the
    // collection is the player's.
    const int reward = CoinReward();
    if (CurrencyManager* wallet = CurrencyManager::Instance()) wallet->AddCoins(reward);
    GameData::Save();
    if (MatchNotices* n = MatchNotices::Current.get())
      n->ShowCoins(Texts::Get("coin_collected"), reward);
    Sound::PlayUISound("UI_coin_collect", 1);
    if (FreemodeManagerOnline* fm = FreemodeManagerOnline::Instance.get()) fm->CollectCoin();
  } else if (MatchNotices* n = MatchNotices::Current.get()) {
    // Nicknames are other players' own text: shown as typed, never as markup.
    n->ShowCommon(ui::EscapeMarkup(info.sender.nickname) + " " + Texts::Get("collected_coin"));
  }
  if (Network::IsMasterClient()) Replace();
}
