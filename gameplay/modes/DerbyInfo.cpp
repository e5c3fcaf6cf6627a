/*
 * Keeps one car's derby state current every frame and pays for the player's kills. Online the
 * score is copied from the room; offline AddScore raises it. For bots the same update runs a stuck
 * clock: moving away or being hit restarts it, and when it runs out the bot returns to the spot
 * where play found it. The damage subscription lives from enable to disable.
 */
#include "gameplay/modes/DerbyInfo.h"

#include "gameplay/car/CarHealth.h"
#include "gameplay/car/CarHealthBar.h"
#include "gameplay/car/CarNetwork.h"
#include "gameplay/car/VehicleControllerMembers.h"
#include "gameplay/modes/DerbyManager.h"
#include "gameplay/modes/MatchNotices.h"
#include "state/CurrencyManager.h"
#include "state/GameConstants.h"
#include "state/GameData.h"
#include "state/SessionData.h"

using namespace dm;

void DerbyInfo::OnStart() {
  carHealth = GetComponent<CarHealth>();
  derbyManager = DerbyManager::Instance;
  tmpNickName = "ENEMY CAR";
  if (SessionData::Instance()->MultiplayerMode)
    if (CarNetwork* net = GetComponent<CarNetwork>()) {
      carSync = net;
      score = net->OwnerInt("KILLS", 0);
      tmpNickName = net->OwnerNickName();
    }
  bot = GetComponent<VehicleAiController>();
}

void DerbyInfo::OnEnable() {
  damageToken_ = CarHealth::OnDamageTaken.Add(
      this, [this](float d, VehicleController* car, VehicleController* enemy) {
        TakeDamage(d, car, enemy);
      });
}

void DerbyInfo::OnDisable() {
  CarHealth::OnDamageTaken.Remove(damageToken_);
}

void DerbyInfo::TakeDamage(float /*damage*/, VehicleController* car, VehicleController* /*enemy*/) {
  VehicleAiController* hit = car ? car->GetComponent<VehicleAiController>() : nullptr;
  // The event reports hits on any car, so the AI controllers are compared. A record without a bot
  // also matches a car without AI, but CheckStuck never runs the clock there.
  if (hit == bot.get()) stuckTimer = 0;
}

void DerbyInfo::OnUpdate() {
  if (SessionData::Instance()->MultiplayerMode)
    if (DerbyRoom* room = DerbyRoom::Current.get())
      if (CarNetwork* net = carSync.get()) score = room->ScoreOf(net->OwnerUserId());
  CarHealth* health = carHealth.get();
  // Wrecked is a latch: nothing in the update clears it again, and it ends both scoring and the
  // stuck check.
  if (health && health->isWrecked) isWrecked = true;
  DerbyManager* manager = derbyManager.get();
  if (!SessionData::Instance()->MultiplayerMode && health && manager)
    if (CarHealthBar* bar = health->CarHealthSlider.get())
      bar->SetLeaderMark(manager->GetCurrentPosition(this) == 1);
  CheckStuck();
}

void DerbyInfo::CheckStuck() {
  DerbyManager* manager = derbyManager.get();
  if (!bot || isWrecked || !manager) return;
  if (!SessionData::Instance()->isGameStarted || manager->countingToStart ||
      manager->countingTimer != 0)
    return;
  Vec3 pos = transform()->position();
  // The zero vector means "not taken yet", so the reset spot is the bot's position at the first
  // check after the countdown.
  if (resetPos == Vec3::Zero()) resetPos = pos;
  Vec3 d = pos - oldPos;
  // The limit is squared: 25 means 5 units from oldPos, which moves only when the limit is passed.
  // A bot circling within 5 units for ten seconds therefore counts as stuck.
  if (Vec3::Dot(d, d) > 25) {
    stuckTimer = 0;
    oldPos = pos;
    return;
  }
  stuckTimer += Time::deltaTime();
  if (stuckTimer >= 10) {
    HardResetPosition();
    stuckTimer = 0;
  }
}

void DerbyInfo::HardResetPosition() {
  auto* car = GetComponent<VehicleController>();
  if (!car) return;
  if (Rigidbody* rb = car->rigid()) {
    rb->SetPosition(resetPos);
    rb->SetVelocity(Vec3::Zero());
    rb->SetAngularVelocity(Vec3::Zero());
  }
  car->transform()->SetPosition(resetPos);
  VehicleControllerMembers::Of(car)->CheckReset();
}

void DerbyInfo::AddScore() {
  if (isWrecked) return;
  score += 1;
  CarHealth* health = carHealth ? carHealth.get() : GetComponent<CarHealth>();
  // The player's car, also while an autopilot drives it.
  VehicleSceneManager* vsm = VehicleSceneManager::Instance();
  bool isPlayer = (health && health->IsPlayer()) ||
                  (vsm && vsm->activePlayerVehicle.get() == GetComponent<VehicleController>());
  if (!isPlayer) return;
  SessionData* s = SessionData::Instance();
  const int coins = GameConstants::derbyKillCoinReward;
  const int exp = static_cast<int>(GameConstants::derbyKillExpReward);
  GameData::SetTotalKills(GameData::TotalKills() + 1);
  s->kills += 1;
  GameData::AddExp(exp);
  // Paid at once, then added to both currentCoinReward and killCoinsPaid, so that GameOver pays
  // only the difference.
  CurrencyManager::Instance()->AddCoins(coins);
  if (MatchNotices* n = MatchNotices::Current.get()) n->ShowKills(s->kills, coins);
  s->currentCoinReward += coins;
  s->currentExpReward += exp;
  if (DerbyManager* manager = DerbyManager::Instance.get()) manager->killCoinsPaid += coins;
}
