/*
 * Keeps one car's score and drives the leader mark on its health bar. AddScore raises the score
 * and writes it to the car's sync; OnUpdate takes it back from there, so online the sync's value
 * wins.
 */
#include "online/FreemodeInfo.h"

#include "gameplay/car/CarHealth.h"
#include "gameplay/car/CarHealthBar.h"
#include "online/FreemodeManagerOnline.h"
#include "online/NetworkCarSync.h"
#include "state/SessionData.h"

using namespace dm;

void FreemodeInfo::Bind() {
  if (bound_) return;
  // Set first and for good: what this call does not find is not looked up again.
  bound_ = true;
  carHealth = GetComponent<CarHealth>();
  freemodeManager = FreemodeManagerOnline::Instance;
  tmpNickName = "ENEMY CAR";
  if (!SessionData::Instance()->MultiplayerMode) return;
  carSync = GetComponent<NetworkCarSync>();
  if (NetworkView* v = carSync ? carSync->view() : nullptr)
    if (const net::Player* p = v->Owner()) {
      owner = *p;
      tmpNickName = p->nickname;
    }
}

void FreemodeInfo::OnStart() {
  Bind();
}

void FreemodeInfo::AddScore() {
  // The coin may come before the record's first frame.
  Bind();
  if (isWrecked || (carHealth && carHealth->IsCarWrecked())) return;
  score += 1;
  if (!SessionData::Instance()->MultiplayerMode) return;
  if (owner.actor != 0) Network::SetPlayerPropertyLocally(owner.actor, "KILLS", int32_t(score));
  // Without this write OnUpdate would put the old score back.
  if (NetworkCarSync* sync = carSync.get()) sync->score = score;
}

void FreemodeInfo::OnUpdate() {
  Bind();
  if (SessionData::Instance()->MultiplayerMode)
    if (NetworkCarSync* sync = carSync.get(); sync && sync->score != score) score = sync->score;
  if (CarHealth* h = carHealth.get()) {
    // Set but not cleared here, so AddScore keeps refusing points after one wreck.
    if (h->IsCarWrecked()) isWrecked = true;
    if (CarHealthBar* bar = h->CarHealthSlider.get())
      if (FreemodeManagerOnline* fm = freemodeManager.get())
        bar->SetLeaderMark(fm->GetCurrentPosition(this) == 1);
  }
}
