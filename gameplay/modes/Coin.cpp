#include "gameplay/modes/Coin.h"

#include "gameplay/modes/FreemodeManager.h"
#include "platform/physics.h"
#include "platform/sound.h"
#include "platform/vehicle.h"

using namespace dm;

void Coin::OnTriggerEnter(Collider* other) {
  Rigidbody* rb = other ? other->attachedRigidbody() : nullptr;
  if (!rb || !rb->GetComponent<VehicleController>() || isCollected) return;
  // Set first: a car's other colliders reach the coin in the same step.
  isCollected = true;
  if (FreemodeManager* fm = FreemodeManager::Instance.get()) fm->CollectCoin(coinNumber);
  Sound::PlayUISound("UI_coin_collect", 1);
  Destroy(gameObject());
}
