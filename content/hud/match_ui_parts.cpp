// What the match screens share: buttons that act at once, notice tweens, grids and the goal and
// bonus-target rows.
#include "content/hud/match_ui_parts.h"

#include <string>

#include "content/screen_parts.h"
#include "frontend/hud/MatchButtons.h"
#include "frontend/hud/PlayStartPanel.h"
#include "frontend/widgets/CustomButton.h"
#include "gameplay/scoring/BonusTargetItem.h"
#include "platform/engine.h"
#include "platform/ui.h"

using namespace dm;

namespace match_ui {

using screen::Node;
using screen::Picture;
using screen::Text;

// Small builders that put components on a node, store the child widgets in the component's fields
// and return that component for the caller to wire further. Most hang their node under a parent
// passed in, while TargetRow makes a free object, so it can serve as a template or be placed by
// its caller. Parts that belong to a later state, such as the done mark or the notice tweens, are
// built switched off.
CustomButton* Button(GameObject* parent, const std::string& name, Vec3 pos,
                     std::function<void()> fn, float w, float h, int depth) {
  GameObject* go = Node(name, parent, pos);
  Picture(go, w, h, depth);
  go->AddComponent<ui::HitArea>();
  auto* b = go->AddComponent<CustomButton>();
  b->_soundName = "UI_click";
  b->isTS = false;
  // An empty function adds no handler, so a caller can pass nullptr and add its own handlers
  // later, in the order it needs.
  if (fn) b->myClickEvent.Add(std::move(fn));
  return b;
}

void NoticeTweens(GameObject* go) {
  auto* a = go->AddComponent<ui::TweenAlpha>();
  a->from = 0;
  a->to = 1;
  a->duration = 0.3f;
  a->SetEnabled(false);
  auto* p = go->AddComponent<ui::TweenPosition>();
  // Both end points come from where the node stands now, so it must be placed before this call: a
  // node at y 100 rises from 70 to 100, and one moved afterwards would still be sent to the old
  // spot.
  p->from = go->transform().localPosition() + Vec3{0, -30, 0};
  p->to = go->transform().localPosition();
  p->duration = 0.3f;
  p->SetEnabled(false);
}

ui::Grid* Grid(GameObject* go, float cellHeight) {
  auto* g = go->AddComponent<ui::Grid>();
  g->arrangement = ui::Grid::Arrangement::Vertical;
  g->cellHeight = cellHeight;
  // Only a default; the player list widens it for its longer rows.
  g->cellWidth = 300;
  return g;
}

Goal* GoalRow(GameObject* parent, const std::string& name, Vec3 pos) {
  GameObject* go = Node(name, parent, pos);
  Picture(go, 360, 50, 2);
  auto* g = go->AddComponent<Goal>();
  g->stars = Node("Stars", go, {-150, 0, 0});
  g->place = Node("Place", go, {-150, 0, 0}, false);
  g->info = Text(go, "Info", "", {-40, 0, 0});
  GameObject* rewardBlock = Node("Reward", go, {110, 0, 0});
  g->reward = Text(rewardBlock, "Coins", "0", {-20, 0, 0});
  g->rewardExp = Text(rewardBlock, "Exp", "0", {30, 0, 0});
  // Stands where the reward block stands, so it starts hidden.
  g->completed = Node("Completed", go, {110, 0, 0}, false);
  Picture(g->completed.get(), 40, 40, 3);
  return g;
}

BonusTargetItem* TargetRow(const std::string& name, bool withRewards, bool withCollect,
                           bool withPauseButton) {
  GameObject* go = CreateObject(name);
  // A row without rewards is the HUD's: wide enough for the longest title ("Distance driven")
  // beside its progress. The rows with rewards keep room for them on the right.
  const float width = withRewards ? 300 : 380;
  const float progressX = withRewards ? 60 : 90;
  Picture(go, width, 40, 2);
  auto* row = go->AddComponent<BonusTargetItem>();
  row->title = Text(go, "Title", "", {withRewards ? -80.0f : -90.0f, 0, 0});
  row->progress = Text(go, "Progress", "", {progressX, 0, 0});
  // Shares the progress text's position, so only one of the two may show at a time.
  row->done = Text(go, "Done", "DONE", {progressX, 0, 0});
  row->done->gameObject()->SetActive(false);
  GameObject* fillGo = Node("Fill", go, {0, -15, 0});
  // Ten units short of the row at each end: 360 of 380 on the HUD, 280 of 300 elsewhere.
  row->fill = Picture(fillGo, width - 20, 6, 3);
  row->fill->type = ui::Sprite::Type::Filled;
  row->fill->SetFillAmount(0);
  if (withRewards) {
    row->rewardsParent = Node("Rewards", go, {120, 0, 0});
    row->rewardCoins = Text(row->rewardsParent.get(), "Coins", "0", {-20, 0, 0});
    row->rewardExp = Text(row->rewardsParent.get(), "Exp", "0", {20, 0, 0});
  }
  if (withCollect) {
    // The click holds a Ref, not the bare pointer, so it does nothing once the row is gone.
    Ref<BonusTargetItem> self(row);
    row->btnCollect = Button(
                          go, "BtnCollect", {130, 0, 0},
                          [self] {
                            if (self) self->ButtonCollect();
                          },
                          80, 36, 6)
                          ->gameObject();
    row->btnCollect->SetActive(false);
  }
  if (withPauseButton) {
    Ref<BonusTargetItem> self(row);
    // Takes the same place and size as the collect button; no caller asks for both.
    row->btnOpenPause = Button(
                            go, "BtnOpenPause", {130, 0, 0},
                            [self] {
                              if (self) self->ButtonPause();
                            },
                            80, 36, 6)
                            ->gameObject();
    row->btnOpenPause->SetActive(false);
  }
  return row;
}

}  // namespace match_ui
