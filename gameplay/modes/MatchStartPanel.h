// The pre-match panel as the match's bonus targets reach it: its target rows and the row that
// collects every waiting target at double value. The panel stands on the match, so the match
// declares this and the panel (PlayStartPanel) fills it in.
#pragma once

#include <string>

#include "platform/engine.h"

class BonusTargetItem;

class MatchStartPanel : public dm::Component {
 public:
  // The scene's panel, set when it is created.
  static dm::Ref<MatchStartPanel> Current;

  // A new row from the panel's template under its grid, the grid laid out again; null without.
  virtual BonusTargetItem* InstantiateBonusTargetItem() = 0;
  // The panel's target block goes when the match has no targets.
  virtual void HideBonusTargets() = 0;
  // The collect-all-doubled row (null when the panel has none).
  virtual BonusTargetItem* CollectAllX2Row() = 0;
  // Free ride's coins on the panel: "collected / all".
  virtual void SetCoinsCollected(const std::string& /*text*/) {}
};
