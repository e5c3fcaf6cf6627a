// The combo display of the HUD: the running combo with its timer bar, the ring of crash pop-ups,
// the last action's pop-up, the best-combo notice and the money pop-up.
#include <string>

#include "content/hud/match_ui_parts.h"
#include "content/screen_parts.h"
#include "gameplay/scoring/PreviousScore.h"
#include "gameplay/scoring/ScoreCanvas.h"
#include "platform/engine.h"
#include "platform/ui.h"

using namespace dm;

namespace match_ui {

using screen::Node;
using screen::Picture;
using screen::Text;

namespace {
// The parts hang under one node that also carries the tweens, so title, score and "BEST" tag move
// and hide as one. The tag has its own node and can be switched apart from the score.
PreviousScore* PopUp(GameObject* parent, const std::string& name, Vec3 pos) {
  GameObject* go = Node(name, parent, pos);
  NoticeTweens(go);
  auto* p = go->AddComponent<PreviousScore>();
  p->Title = Text(go, "Title", "", {0, 20, 0});
  p->Score = Text(go, "Score", "0", {0, -20, 0});
  p->bestGO = Node("Best", go, {80, 0, 0}, false);
  Text(p->bestGO.get(), "Text", "BEST");
  return p;
}
}  // namespace

// Creates the nodes and hands them to ScoreCanvas through its fields; nothing here starts a
// display. The running combo sits in its own container, so it can be hidden while the pop-ups
// beside it stay in use.
void BuildComboPanel(GameObject* hud) {
  GameObject* go = Node("ScoreCanvas", hud, {0, 200, 0});
  auto* c = go->AddComponent<ScoreCanvas>();

  GameObject* combo = Node("Combo", go);
  c->ui_container = combo;
  c->Title = Text(combo, "Title", "", {0, 40, 0});
  c->Score = Text(combo, "Score", "0");
  c->Score->fontSize = 48;
  c->Multiplicator = Text(combo, "Multiplicator", "X1", {90, 0, 0});
  c->timerImage = Picture(Node("Timer", combo, {0, -36, 0}), 200, 8, 3);
  c->timerImage->type = ui::Sprite::Type::Filled;

  c->PreviousScore = PopUp(go, "PreviousScore", {0, -90, 0});
  // The x positions come out as -260, 0 and 260, so DerbyScores runs from left to right.
  for (int i = 0; i < 3; ++i)
    c->DerbyScores.push_back(
        PopUp(go, "CrashScore" + std::to_string(i + 1), {-260.0f + 260 * i, -150, 0}));

  c->bestScore = Text(go, "BestScore", "", {0, 100, 0});
  NoticeTweens(c->bestScore->gameObject());
  // A child of the bestScore label, so switching that label's object covers the amount too.
  c->bestScoreAmount = Text(c->bestScore->gameObject(), "Amount", "", {0, -30, 0});
  c->bestScore->gameObject()->SetActive(false);

  GameObject* best = Node("BestCombo", go, {0, 140, 0});
  auto* fade = best->AddComponent<ui::TweenAlpha>();
  fade->from = 1;
  fade->to = 0;
  fade->delay = 1;
  fade->duration = 1;
  // Left disabled so the fade does not run as soon as the panel is built. Once enabled it waits
  // one second at full alpha, then fades out over one more.
  fade->SetEnabled(false);
  c->bestCombo = fade;
  Text(best, "Title", "BEST COMBO", {0, 20, 0});
  c->bestComboAmount = Text(best, "Amount", "", {0, -20, 0});

  GameObject* money = Node("MoneyReward", go, {0, 80, 0}, false);
  NoticeTweens(money);
  c->MoneyReward = money;
  c->MoneyRewardText = Text(money, "Amount", "0");
}

}  // namespace match_ui
