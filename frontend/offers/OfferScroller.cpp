/*
 * Fills the tiles from the offer data, then runs an idle timer that starts a coroutine gliding the
 * scroll view by one step. The coroutine ends by asking the centring helper to recentre, and that
 * helper's callbacks move the lit pin and restart the timer. Event subscriptions last from enable
 * to disable.
 */
#include "frontend/offers/OfferScroller.h"

#include "frontend/offers/OfferItem.h"
#include "platform/localization.h"

void OfferScroller::OnCreate() {
  for (size_t i = 0; i < offerItems.size(); ++i) {
    OfferItem* tile = offerItems[i].get();
    if (!tile) continue;
    if (i >= offerInfos.size()) {
      tile->gameObject()->SetActive(false);
      continue;
    }
    const OfferInfo& info = offerInfos[i];
    if (tile->offerName) tile->offerName->text = dm::Texts::Get(info.wordID);
    tile->WordID = info.wordID;
    if (tile->offerIcon) tile->offerIcon->spriteName = info.portrait;
  }
}

void OfferScroller::OnEnable() {
  if (centerChild) {
    // Remembered so that OnDisable unsubscribes from this same object even if the public field has
    // been reassigned meanwhile.
    subscribedCenter_ = centerChild;
    centerToken_ =
        centerChild->onCenter.Add(this, [this](dm::GameObject* tile) { OnCenter(tile); });
    finishedToken_ = centerChild->onFinished.Add(this, [this] { OnFinished(); });
    centerChild->Recenter();
  }
  if (scroll) {
    subscribedScroll_ = scroll;
    dragToken_ = scroll->onDragFinished.Add(this, [this] { ResetAuto(); });
  }
}

void OfferScroller::OnDisable() {
  if (subscribedCenter_) {
    subscribedCenter_->onCenter.Remove(centerToken_);
    subscribedCenter_->onFinished.Remove(finishedToken_);
  }
  if (subscribedScroll_) subscribedScroll_->onDragFinished.Remove(dragToken_);
  subscribedCenter_.reset();
  subscribedScroll_.reset();
}

void OfferScroller::OnUpdate() {
  timeToNext += dm::Time::deltaTime();
  if (timeToNext >= TimeToNext) {
    timeToNext = 0;
    MoveRight();
  }
}

void OfferScroller::StopMover() {
  if (mover) StopRoutine(mover);
  mover = {};
}

void OfferScroller::MoveRight() {
  StopMover();
  mover = StartRoutine(Step());
}

dm::Routine OfferScroller::Step() {
  co_await dm::NextFrame();
  float t = 0, moved = 0;
  while (t <= autoMoveDuration) {
    timeToNext = 0;
    float dt = dm::Time::deltaTime();
    // With right = -275, a duration of 1 and a 0.1 s frame, the step is -27.5. A duration of zero
    // would divide by zero, so the whole distance is taken at once.
    float step = autoMoveDuration > 0 ? right * dt / autoMoveDuration : right;
    moved += step;
    if (scroll) scroll->MoveRelative({step, 0, 0});
    // The last frame's share may carry past one step: take the overshoot back.
    if (moved < right) {
      if (scroll) scroll->MoveRelative({right - moved, 0, 0});
      moved = right;
    }
    t += dt;
    co_await dm::NextFrame();
  }
  // Cleared before recentring, so that a StopMover reached through Recenter finds no handle and
  // does not stop this routine from within.
  mover = {};
  if (centerChild) centerChild->Recenter();
}

void OfferScroller::OnCenter(dm::GameObject* tile) {
  StopMover();
  timeToNext = 0;
  auto pin = [this](int i) -> dm::ui::Sprite* {
    return i >= 0 && static_cast<size_t>(i) < pins.size() ? pins[static_cast<size_t>(i)].get()
                                                          : nullptr;
  };
  // The old pin is dimmed before currentOffer changes. A null tile keeps the index, so the same
  // pin lights up again.
  if (dm::ui::Sprite* old = pin(currentOffer)) old->color = pinDisable;
  if (tile) currentOffer = tile->transform().GetSiblingIndex();
  if (dm::ui::Sprite* now = pin(currentOffer)) now->color = dm::Color::White();
}

void OfferScroller::OnFinished() {
  timeToNext = 0;
}

void OfferScroller::ResetAuto() {
  timeToNext = 0;
  StopMover();
}
