// The main menu's carousel of offers: it glides on by one tile after a few idle seconds, snaps
// to the nearest tile, and lights the page dot of the offer in the centre. A drag, a centring
// or a snap starts the idle wait over.
#pragma once

#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/ui.h"

class OfferItem;

class OfferScroller : public dm::Component {
 public:
  struct OfferInfo {
    std::string name;
    std::string wordID;    // the title key
    std::string portrait;  // picture
  };

  std::vector<dm::Ref<dm::ui::Sprite>> pins;
  dm::Color pinDisable{1, 1, 1, 0.4f};
  int currentOffer = 0;
  dm::Ref<dm::ui::ScrollView> scroll;
  dm::Ref<dm::ui::CenterOnChild> centerChild;
  float right = -275;  // one automatic step, in scroll units (negative: content moves left)
  float timeToNext = 0;
  dm::RoutineHandle mover;
  float autoMoveDuration = 1;
  float TimeToNext = 3;
  std::vector<dm::Ref<OfferItem>> offerItems;
  std::vector<OfferInfo> offerInfos;

  void ResetAuto();
  void OnCenter(dm::GameObject* tile);
  void OnFinished();
  void MoveRight();

  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnUpdate() override;

 private:
  dm::Routine Step();
  void StopMover();
  dm::Ref<dm::ui::CenterOnChild> subscribedCenter_;
  dm::Ref<dm::ui::ScrollView> subscribedScroll_;
  dm::EventToken centerToken_ = 0, finishedToken_ = 0, dragToken_ = 0;
};
