// One tile of the room wizard's map list: a race track, a derby zone or a free-ride zone.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/ui.h"

class MapItemOnline : public dm::Component {
 public:
  int mode = 0;   // SessionData::MultiMode
  int stage = 0;  // not used
  int race = 0;   // the track, derby zone or free-ride zone
  std::string raceName;
  dm::Ref<dm::ui::Label> title;
  dm::Ref<dm::ui::Sprite> portrait;
  // One per online mode: race, free ride, derby.
  std::vector<dm::Ref<dm::GameObject>> modesLogos;
  std::vector<dm::Ref<dm::ui::Label>> modesTitles;
  dm::Ref<dm::ui::TweenAlpha> ta;
  dm::Ref<dm::ui::TweenScale> ts;
  // The tile's level lock, when its layout has one: sets the level it asks for.
  std::function<void(int level)> levelLocker;

  // The tile's entrance: a fade in and a shrink to size, later for each tile further on.
  void InitTweens();
  void UpdateLogo();
  // Handler of the tile.
  void ClickMe();

  void OnEnable() override;
};

// The tweens of a wizard tile: fade in from 0 and shrink from 1.5 times its size in 0.15 s,
// after the given delay; both disabled until played.
void MakeTileTweens(dm::GameObject* go, float delay, dm::Ref<dm::ui::TweenAlpha>& ta,
                    dm::Ref<dm::ui::TweenScale>& ts);
// Resets each existing tween to its start and plays it forward.
void ReplayTileTweens(dm::ui::TweenAlpha* ta, dm::ui::TweenScale* ts);
