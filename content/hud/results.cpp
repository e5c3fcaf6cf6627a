// The results panel with both of its popups.
#include <string>

#include "content/hud/match_ui_parts.h"
#include "content/screen_parts.h"
#include "frontend/hud/GameOverPanel.h"
#include "frontend/hud/InGameGUI.h"
#include "frontend/hud/MatchButtons.h"
#include "frontend/hud/PlayStartPanel.h"
#include "frontend/widgets/CustomButton.h"
#include "frontend/widgets/PopupManager.h"
#include "platform/engine.h"
#include "platform/ui.h"

using namespace dm;

namespace match_ui {

using screen::Node;
using screen::Picture;
using screen::Text;

// Builds the end-of-match screen on one GameOverPanel and hands it the pieces to fill and show
// later. A crash note, a completed page and a game-over page hang under the same node, the last
// repeating the stars and the place in a smaller form. Nothing here works out a result: parts that
// depend on the mode or the outcome start hidden, with placeholder texts. The panel's lists are
// filled in loop order, so an index is what ties a star, goal, place or trick to its widget.
void BuildResults(GameObject* root, InGameGUI* gui) {
  GameObject* go = Node("Results", root);
  auto* r = go->AddComponent<GameOverPanel>();
  gui->gameOverPanel = r;

  r->popupCrashed = Node("PopupCrashed", go, {}, false);
  Text(r->popupCrashed.get(), "Text", "WRECKED");
  GameObject* done = Node("PopupCompleted", go, {}, false);
  r->popupCompleted = done;
  r->levelInfo = Text(done, "LevelInfo", "", {0, 280, 0});
  for (int i = 0; i < 3; ++i) {
    // Entry i is star i + 1, at x -100, 0 and 100.
    GameObject* s = Node("Star" + std::to_string(i + 1), done, {-100.0f + 100 * i, 200, 0}, false);
    Picture(s, 80, 80, 30)->color = screen::kGold;
    r->starsOn.push_back(s);
  }
  r->_raceOffline = Node("RaceOffline", done, {}, false);
  r->yourTime = Text(done, "YourTime", "", {0, 130, 0});
  r->newRecord = Node("NewRecord", done, {200, 130, 0}, false);
  r->targetTime = Text(done, "TargetTime", "", {0, 100, 0});
  GameObject* goals = Node("Goals", done, {0, 0, 0});
  // The rows run down from y 60 to -60. Index 2, the lowest, is the one-star row, so a goal's
  // index is not its star count.
  for (int i = 0; i < 3; ++i)
    r->goals.push_back(GoalRow(goals, "Goal" + std::to_string(i + 1), {0, 60.0f - 60 * i, 0}));
  r->goals[2]->info->text = "FINISH";  // the one-star row keeps this text
  r->goalSelector = Node("GoalSelector", goals, {}, false);
  // One depth behind the goal rows and larger than their 360 by 50, so it shows as a rim of 10
  // units at the sides and 3 above and below.
  Picture(r->goalSelector.get(), 380, 56, 1);
  r->_derby = Node("Derby", done, {0, -150, 0}, false);
  r->enemiesTxt = Text(r->_derby.get(), "Kills", "0");
  // Shares the derby block's place, so only the block of the mode being played should show.
  r->_raceOnline = Node("RaceOnline", done, {0, -150, 0}, false);
  r->placeTxt = Text(r->_raceOnline.get(), "Place", "1");
  r->onlineGlow = Picture(Node("Glow", r->_raceOnline.get()), 200, 200, 29);
  // The badges are stacked on one spot and all start hidden; index i stands for place i + 1. The
  // colour lists are filled in the same pass to keep their indexes in step.
  for (int i = 0; i < 8; ++i) {
    GameObject* badge = Node("Place" + std::to_string(i + 1), r->_raceOnline.get(), {}, false);
    Picture(badge, 80, 80, 31);
    r->onlinePlaces.push_back(badge);
    // Runs from 0 to 1 over the eight places, taking green from 0.85 for the first to 0.25 for the
    // last, yellow to red. The 7 is the count less one: with twelve places and the same divisor,
    // green would fall below zero.
    float k = static_cast<float>(i) / 7.0f;
    r->placeColors.push_back(Color{1, 0.85f - 0.6f * k, 0.2f, 1});
    r->placeSmallColors.push_back(Color{1, 0.85f - 0.6f * k, 0.2f, 0.8f});
  }

  GameObject* screen = Node("PopupGameOver", go, {}, false);
  r->popupGameOver = screen;
  r->starsContainer = Node("Stars", screen, {0, 280, 0});
  for (int i = 0; i < 3; ++i) {
    GameObject* s = Node("Star" + std::to_string(i + 1), r->starsContainer.get(),
                         {-40.0f + 40 * i, 0, 0}, false);
    Picture(s, 32, 32, 30)->color = screen::kGold;
    r->starsSmallOn.push_back(s);
  }
  // The three small mode blocks also share one place and start hidden.
  r->_raceOfflineSmall = Node("RaceOfflineSmall", screen, {0, 240, 0}, false);
  r->_derbySmall = Node("DerbySmall", screen, {0, 240, 0}, false);
  r->enemiesSmallTxt = Text(r->_derbySmall.get(), "Kills", "");
  r->_raceOnlineSmall = Node("RaceOnlineSmall", screen, {0, 240, 0}, false);
  r->placeSmallTxt = Text(r->_raceOnlineSmall.get(), "Place", "");
  r->onlineSmallPlace = Picture(Node("Badge", r->_raceOnlineSmall.get()), 60, 60, 31);

  GameObject* tricks = Node("Tricks", screen, {-300, 100, 0});
  // The order here sets the order of tricksScores, and the loop's 5 must match the number of
  // names. Rows step down by 50, from y 0 to -200.
  const char* rows[] = {"Air", "Drift", "Crash", "Bonus", "Goal"};
  for (int i = 0; i < 5; ++i) {
    GameObject* row = Node(rows[i], tricks, {0, -50.0f * i, 0}, false);
    auto* t = row->AddComponent<TrickScore>();
    t->title = Text(row, "Title", "", {-80, 0, 0});
    t->amount = Text(row, "Amount", "0", {40, 0, 0});
    t->amountExp = Text(row, "AmountExp", "0", {100, 0, 0});
    r->tricksScores.push_back(t);
  }
  GameObject* exp = Node("Experience", screen, {200, 100, 0});
  r->expAmount = Text(exp, "Amount", "0", {-100, 40, 0});
  r->expPlus = Text(exp, "Plus", "+0", {100, 40, 0});
  r->lvlCurrent = Text(exp, "LevelCurrent", "1", {-180, 0, 0});
  r->lvlNext = Text(exp, "LevelNext", "2", {180, 0, 0});
  r->expProg = Text(exp, "Progress", "", {0, -30, 0});
  {
    GameObject* bar = Node("Bar", exp);
    auto* s = Picture(bar, 300, 20, 32);
    s->color = screen::kGold;
    s->type = ui::Sprite::Type::Filled;
    s->SetFillAmount(0);
    // The panel keeps this tween, not the sprite. It is off and runs from 0 to 0, so the bar stays
    // empty until real ends are set and it is enabled.
    auto* f = bar->AddComponent<ui::TweenFill>();
    f->from = 0;
    f->to = 0;
    f->SetEnabled(false);
    r->expFill = f;
  }
  r->levelCard = Node("LevelCard", screen, {200, -80, 0}, false);
  r->levelCardTxt = Text(r->levelCard.get(), "Level", "");
  // Lies on the same spot as the level card, so the two cannot be read together.
  r->cashCard = Node("CashCard", screen, {200, -80, 0}, false);
  r->cashGlow = Picture(Node("Glow", r->cashCard.get()), 200, 120, 31);
  r->cashAmount = Text(r->cashCard.get(), "Amount", "0");
  r->cashAmountX2 = Text(r->cashCard.get(), "AmountX2", "0", {0, -40, 0});
  // A child of the cash card, so it shows and hides with it.
  r->btnX2 = Button(
                 r->cashCard.get(), "BtnX2", {0, -80, 0},
                 [] {
                   if (InGameGUI::Instance) InGameGUI::Instance->ButtonX2();
                 },
                 160, 50, 33)
                 ->gameObject();

  // One hidden parent for the three buttons, so a single switch reveals them together.
  GameObject* buttons = Node("Buttons", screen, {0, -280, 0}, false);
  r->btnsGameOver = buttons;
  auto call = [](void (InGameGUI::*fn)()) {
    return [fn] {
      if (InGameGUI::Instance) (InGameGUI::Instance.get()->*fn)();
    };
  };
  Button(buttons, "BtnRestart", {-200, 0, 0}, call(&InGameGUI::ButtonRestart), 160, 60, 33);
  {
    // As on the pause screen, the analytics handler is added ahead of the menu action; the exit
    // point text tells the two exits apart.
    CustomButton* menu = Button(buttons, "BtnMenu", {0, 0, 0}, nullptr, 160, 60, 33);
    auto* exit = menu->gameObject()->AddComponent<ButtonExitForAnalytics>();
    exit->exitPoint = "results";
    Ref<ButtonExitForAnalytics> e(exit);
    menu->myClickEvent.Add([e] {
      if (e) e->SendAnalytics();
    });
    menu->myClickEvent.Add(call(&InGameGUI::ButtonMenu));
  }
  Button(buttons, "BtnNext", {200, 0, 0}, call(&InGameGUI::ButtonNext), 160, 60, 33);
}

}  // namespace match_ui
