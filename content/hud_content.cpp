// The match screens as the map scenes show them: HUD with the race, derby, free-ride and online
// groups, the start panel, the pause popup with photo mode, the results with both popups, the
// respawn splash, the notices and the input lock; the bonus-target row templates; the plate
// over every car ("BotCanvas").
#include "content/hud_content.h"

#include <cctype>
#include <string>
#include <vector>

#include "content/devtools_content.h"
#include "content/screen_parts.h"
#include "frontend/hud/BonusTargetItem.h"
#include "frontend/hud/BotHPSlider.h"
#include "frontend/hud/CarHealthUI.h"
#include "frontend/hud/GameOverPanel.h"
#include "frontend/hud/HudKeys.h"
#include "frontend/hud/InGameGUI.h"
#include "frontend/hud/InGameNotifications.h"
#include "frontend/hud/MatchButtons.h"
#include "frontend/hud/PhotoModePanel.h"
#include "frontend/hud/PlayStartPanel.h"
#include "frontend/widgets/CustomButton.h"
#include "frontend/widgets/PopupManager.h"
#include "frontend/widgets/UILocker.h"
#include "platform/engine.h"
#include "platform/render.h"
#include "platform/ui.h"

using namespace dm;

namespace {

// Keys of the three bonus-target row templates. RegisterHudContent files the row builders under
// them and the screen builders load by the same constants, so a key changed here stays matched on
// both sides.
const std::string kHudRow = "UI/Match/HudTargetRow";
const std::string kPauseRow = "UI/Match/PauseTargetRow";
const std::string kStartRow = "UI/Match/StartTargetRow";

using screen::Node;
using screen::Picture;
using screen::Text;

// A button's caption from its name, for buttons that carry no text of their own: "BtnSlowMo"
// reads "SLOW MO".
void AddCaptions(GameObject* root) {
  // Most popups are inactive while this runs, so the search is told to include inactive objects;
  // otherwise their buttons would stay blank.
  for (CustomButton* b : root->GetComponentsInChildren<CustomButton>(true)) {
    // A label anywhere below the button counts as its own text. That leaves out the start button,
    // the control-type button and the priced repair buttons.
    if (b->gameObject()->GetComponentInChildren<ui::Label>(true)) continue;
    std::string name = b->gameObject()->name, out;
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test. A name without the prefix is used whole: the repair button "Ads" reads "ADS".
    if (name.rfind("Btn", 0) == 0) name = name.substr(3);
    for (size_t i = 0; i < name.size(); ++i) {
      char c = name[i];
      // A space goes in only where a capital follows something that is not a capital, so a run of
      // capitals stays together: "HUDMap" would read "HUDMAP". The casts matter because the
      // character functions are undefined for negative char values.
      if (i > 0 && std::isupper(static_cast<unsigned char>(c)) &&
          !std::isupper(static_cast<unsigned char>(name[i - 1])))
        out += ' ';
      out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    // Depth 50 lies over the button pictures, the highest of which is at 33.
    ui::Label* l = Text(b->gameObject(), "Caption", out);
    l->fontSize = 18;
    l->depth = 50;
  }
}

// A game button whose click runs `fn` at once (no pop, so the effect lands in the same frame).
CustomButton* Button(GameObject* parent, const std::string& name, Vec3 pos,
                     std::function<void()> fn, float w = 160, float h = 60, int depth = 5) {
  GameObject* go = Node(name, parent, pos);
  Picture(go, w, h, depth);
  go->AddComponent<ui::HitArea>();
  auto* b = go->AddComponent<CustomButton>();
  b->_soundName = "UI_click";
  b->isTS = false;
  // An empty fn adds no listener. Callers pass nullptr when the handler needs a component that can
  // only be added once the button's object exists; they add their own listener afterwards.
  if (fn) b->myClickEvent.Add(std::move(fn));
  return b;
}

// Appear-and-fade tweens of a notice.
void NoticeTweens(GameObject* go) {
  // Both tweens are left disabled, so a notice does not animate until they are started.
  auto* a = go->AddComponent<ui::TweenAlpha>();
  a->from = 0;
  a->to = 1;
  a->duration = 0.3f;
  a->SetEnabled(false);
  auto* p = go->AddComponent<ui::TweenPosition>();
  // The end points are read from the object's position at this moment, so it must be placed before
  // this call. A notice at y 200 slides from 170 up to 200.
  p->from = go->transform().localPosition() + Vec3{0, -30, 0};
  p->to = go->transform().localPosition();
  p->duration = 0.3f;
  p->SetEnabled(false);
}

// Turns an object into a one-column list. The callers pass a cell height of 44 for rows 40 high,
// which leaves a gap of 4 between rows.
ui::Grid* Grid(GameObject* go, float cellHeight) {
  auto* g = go->AddComponent<ui::Grid>();
  g->arrangement = ui::Grid::Arrangement::Vertical;
  g->cellHeight = cellHeight;
  g->cellWidth = 300;
  return g;
}

// Builds one goal line and returns its Goal component, through which the caller changes the texts.
// Stars and Place share the spot at x -150, and Completed lies over the reward at x 110, so Place
// and Completed start hidden.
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
  g->completed = Node("Completed", go, {110, 0, 0}, false);
  Picture(g->completed.get(), 40, 40, 3);
  return g;
}

// Builds a bonus-target row with no parent, for the three templates and for the start panel's
// collect row. Title, progress and fill bar are common to all rows. The reward block and the two
// buttons are made, and their fields assigned, only when the matching flag is true, so code
// handling a row must allow for parts it does not have.
BonusTargetItem* TargetRow(const std::string& name, bool withRewards, bool withCollect,
                           bool withPauseButton) {
  GameObject* go = CreateObject(name);
  Picture(go, 300, 40, 2);
  auto* row = go->AddComponent<BonusTargetItem>();
  row->title = Text(go, "Title", "", {-80, 0, 0});
  row->progress = Text(go, "Progress", "", {60, 0, 0});
  // Done stands exactly where Progress does, so it starts hidden and the two are meant to be
  // swapped.
  row->done = Text(go, "Done", "DONE", {60, 0, 0});
  row->done->gameObject()->SetActive(false);
  GameObject* fillGo = Node("Fill", go, {0, -15, 0});
  row->fill = Picture(fillGo, 280, 6, 3);
  row->fill->type = ui::Sprite::Type::Filled;
  row->fill->SetFillAmount(0);
  if (withRewards) {
    row->rewardsParent = Node("Rewards", go, {120, 0, 0});
    row->rewardCoins = Text(row->rewardsParent.get(), "Coins", "0", {-20, 0, 0});
    row->rewardExp = Text(row->rewardsParent.get(), "Exp", "0", {20, 0, 0});
  }
  if (withCollect) {
    // The handler holds a Ref to the row and tests it on each click, because the listener could
    // outlive the row.
    Ref<BonusTargetItem> self(row);
    row->btnCollect = Button(
                          go, "BtnCollect", {130, 0, 0},
                          [self] {
                            if (self) self->ButtonCollect();
                          },
                          80, 36, 6)
                          ->gameObject();
    // The collect button overlaps the reward block, x 130 against 120, and starts hidden.
    row->btnCollect->SetActive(false);
  }
  if (withPauseButton) {
    Ref<BonusTargetItem> self(row);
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

// --- HUD -------------------------------------------------------------------------------------

void BuildHud(GameObject* root, InGameGUI* gui) {
  GameObject* hud = Node("HUD", root);
  // Nearly everything below hangs on this node, so switching popupHUD off hides the HUD's groups,
  // notices and controls in one step.
  gui->popupHUD = hud;

  // Race group.
  GameObject* race = Node("RaceInfo", hud, {0, 300, 0}, false);
  gui->raceInfo = race;
  gui->racePosition = Text(race, "Position", "", {-500, 0, 0});
  // The label and its RaceInfo group are both off, so both have to be switched on before the
  // position can be seen. The lap label works the same way.
  gui->racePosition->gameObject()->SetActive(false);
  gui->raceLaps = Text(race, "Laps", "", {-500, -40, 0});
  gui->raceLaps->gameObject()->SetActive(false);
  GameObject* trial = Node("TrialTimer", hud, {400, 300, 0}, false);
  gui->trialTimer = trial;
  gui->raceTimer = Text(trial, "Timer", "00:00:00");
  GameObject* stars = Node("Stars", trial, {0, -40, 0});
  // Stars stand at x -40, 0 and 40 and are stored left to right, so raceStars[0] is the leftmost.
  for (int i = 0; i < 3; ++i) {
    GameObject* s = Node("Star" + std::to_string(i + 1), stars, {-40.0f + 40 * i, 0, 0});
    Picture(s, 32, 32, 3)->color = screen::kGold;
    gui->raceStars.push_back(s);
  }
  gui->raceCountdown = Text(hud, "Countdown", "", {0, 100, 0});
  gui->raceCountdown->fontSize = 120;
  // The countdown shrinks from double to normal size in 0.4 seconds. The tween is off until it is
  // played for a number.
  auto* pop = gui->raceCountdown->gameObject()->AddComponent<ui::TweenScale>();
  pop->from = Vec3{2, 2, 2};
  pop->to = Vec3::One();
  pop->duration = 0.4f;
  pop->SetEnabled(false);
  gui->raceCountdown->gameObject()->SetActive(false);
  gui->checkPointsNum = Node("CheckPoints", hud, {-500, -80, 0}, false);

  // Notices the race and derby managers drive.
  gui->wrongDir = Node("WrongDir", hud, {0, 180, 0}, false);
  Picture(gui->wrongDir.get(), 300, 80, 4);
  gui->wrongDirText = Text(gui->wrongDir.get(), "Seconds", "5");
  // Stands on the same spot as the wrong-way notice; both start hidden.
  gui->deathTimer = Node("DeathTimer", hud, {0, 180, 0}, false);
  gui->deathTimerText = Text(gui->deathTimer.get(), "Seconds", "");

  // Derby and free-ride counters.
  gui->enemiesNum = Text(hud, "Enemies", "", {-500, 250, 0});
  gui->enemiesNum->gameObject()->SetActive(false);
  // A child of the Enemies label, so the counter and its caption are shown and hidden with one
  // call.
  gui->enemiesLeft = Text(gui->enemiesNum->gameObject(), "Left", "0");
  // Takes the same place as the derby's enemy counter. Each starts hidden, and a mode switches on
  // the one it needs.
  gui->coinsCollected = Node("CoinsCollected", hud, {-500, 250, 0}, false);
  gui->coinsCollectedTxt = Text(gui->coinsCollected.get(), "Text", "0/0");

  // Online group.
  gui->onlineRoomName = Text(hud, "RoomName", "", {0, 330, 0});
  gui->onlineRoomName->gameObject()->SetActive(false);
  gui->onlinePlayersNum = Text(hud, "PlayersNum", "", {200, 330, 0});
  gui->onlinePlayersNum->gameObject()->SetActive(false);
  gui->ping = Text(hud, "Ping", "", {400, 330, 0});
  gui->ping->gameObject()->SetActive(false);
  // Parented to the root instead of the HUD, so this message can be shown while the HUD is hidden.
  gui->waitingForPlayers = Node("WaitingForPlayers", root, {0, 0, 0}, false);
  Text(gui->waitingForPlayers.get(), "Text", "WAITING FOR PLAYERS");

  // Bonus-target rows.
  gui->bonusTargetContainer = Node("BonusTargets", hud, {-480, 120, 0});
  gui->bonusTargetParent = Grid(Node("Grid", gui->bonusTargetContainer.get()), 44);
  // Only the template is stored; no rows are made here, so the grid begins empty.
  gui->bonusTargetItemPrefab = Engine::Get().LoadTemplate(kHudRow);

  // Notices nothing drives any more.
  gui->rewardNotif = Node("RewardNotif", hud, {0, 220, 0}, false);
  gui->bonusTargetNotif = Node("BonusTargetNotif", hud, {0, 220, 0}, false);
  NoticeTweens(gui->bonusTargetNotif.get());
  gui->destroyedNotif = Node("DestroyedNotif", hud, {0, 200, 0}, false);
  NoticeTweens(gui->destroyedNotif.get());
  gui->notifText = Text(gui->destroyedNotif.get(), "Text");
  gui->questCompletedNotif = Node("QuestCompletedNotif", hud, {0, 220, 0}, false);
  gui->tmpReward = Text(hud, "TmpReward", "", {0, 160, 0});
  // Called after the label is placed at y 160, because the slide's end points are taken from that
  // position.
  NoticeTweens(gui->tmpReward->gameObject());
  gui->tmpReward->gameObject()->SetActive(false);
  gui->tmpRewardTxt = Text(gui->tmpReward->gameObject(), "Amount", "0");
  gui->distance = Node("Distance", hud, {}, false);
  gui->combo = Node("Combo", hud, {}, false);
  gui->btnMap = Node("BtnMap", hud, {560, 200, 0}, false);
  gui->btnMap->AddComponent<ButtonMap>();

  // Driving controls and match buttons.
  GameObject* controls = Node("ControlButtons", hud);
  // BuildMatchScreens looks up BtnReset, BtnCamera and BtnPause by path through this node.
  // Renaming or moving one of them leaves its key without a button, and a new name also changes
  // the caption made by AddCaptions.
  gui->controlButtons = controls;
  // The handler asks for the gui instance at the moment of the click and does nothing if there is
  // none, so it needs no captured pointer.
  Button(controls, "BtnPause", {580, 310, 0}, [] {
    if (InGameGUI::Instance) InGameGUI::Instance->PauseOpen();
  });
  {
    CustomButton* b = Button(controls, "BtnReset", {560, -60, 0}, nullptr, 90, 90);
    auto* reset = b->gameObject()->AddComponent<ButtonResetCar>();
    // ButtonResetCar lives on the button's own object, so the listener can be added only now, with
    // a checked Ref to it.
    Ref<ButtonResetCar> r(reset);
    b->myClickEvent.Add([r] {
      if (r) r->ResetPlayerCar();
    });
    gui->btnReset = b->gameObject();
  }
  {
    CustomButton* b = Button(controls, "BtnSlowMo", {560, 40, 0}, nullptr, 90, 90);
    auto* slow = b->gameObject()->AddComponent<ButtonSlowMo>();
    GameObject* fill = Node("Fill", b->gameObject());
    // At depth 6 the fill covers the button's own picture, which is at 5. It starts disabled, so
    // the button looks plain at first.
    slow->slowMoImageActive = Picture(fill, 90, 90, 6);
    slow->slowMoImageActive->type = ui::Sprite::Type::Filled;
    slow->slowMoImageActive->SetEnabled(false);
    Ref<ButtonSlowMo> s(slow);
    b->myClickEvent.Add([s] {
      if (s) s->ToggleSlowMo();
    });
    gui->btnSlow = b->gameObject();
  }
  {
    CustomButton* b = Button(controls, "BtnControlType", {560, 140, 0}, nullptr, 90, 90);
    auto* ct = b->gameObject()->AddComponent<ButtonControlType>();
    const char* names[] = {"Buttons", "Tilt", "Wheel"};
    // The labels are stored in the order of the names, and only index 0 is visible at the start,
    // so the button first reads "Buttons". Keep the order in step with the control types that
    // ButtonControlType switches through.
    for (int i = 0; i < 3; ++i) {
      ui::Label* l = Text(b->gameObject(), names[i], names[i]);
      l->gameObject()->SetActive(i == 0);
      ct->labels.push_back(l->gameObject());
    }
    Ref<ButtonControlType> c(ct);
    b->myClickEvent.Add([c] {
      if (c) c->ToggleControlType();
    });
    gui->btnControlType = b->gameObject();
  }
  {
    CustomButton* b = Button(controls, "BtnCamera", {560, 240, 0}, nullptr, 90, 60);
    auto* cam = b->gameObject()->AddComponent<ButtonChangeCamera>();
    Ref<ButtonChangeCamera> c(cam);
    b->myClickEvent.Add([c] {
      if (c) c->ChangeCamera();
    });
  }
  // Despite its name this button runs ButtonRestart, the same call as the restart buttons in the
  // pause popup and the results.
  gui->btnRespawn = Button(controls, "BtnRespawn", {560, -160, 0}, [] {
                      if (InGameGUI::Instance) InGameGUI::Instance->ButtonRestart();
                    })->gameObject();
  gui->btnRespawn->SetActive(false);

  // Health and nitro with the repair buttons.
  GameObject* health = Node("CarHealth", hud, {0, -300, 0});
  auto* hp = health->AddComponent<CarHealthUI>();
  // The health and nitro bars are filled pictures, not slider widgets: their length comes from the
  // fill amount, and they take no touch.
  hp->CarHealthSlider = Picture(Node("HealthBar", health), 300, 16, 3);
  hp->CarHealthSlider->type = ui::Sprite::Type::Filled;
  hp->CarHealthSlider->color = Color{0, 1, 0, 1};
  // Red at empty, yellow at half and green at full. A health share of 0.25 falls midway between
  // red and yellow. The bar's starting green is the gradient's colour at 1.
  hp->hpColorGradient = ui::Gradient(
      {{0.0f, Color{1, 0, 0, 1}}, {0.5f, Color{1, 1, 0, 1}}, {1.0f, Color{0, 1, 0, 1}}});
  // Four units larger than the bar each way and one depth lower, so it shows as a border 2 units
  // wide around the health bar.
  Picture(Node("HealthBack", health), 304, 20, 2);
  hp->CarNitroSlider = Picture(Node("NitroBar", health, {0, -20, 0}), 300, 10, 3);
  hp->CarNitroSlider->color = Color{0.2f, 0.75f, 1.0f, 1};
  hp->CarNitroSlider->type = ui::Sprite::Type::Filled;
  hp->warningSign = Node("Warning", health, {-180, 0, 0}, false);
  // Makes one repair button with three faces in the same place: Off, Coins and Ads. Only Off is
  // visible at first. Coins and Ads both call TryRepair, so any difference between them has to be
  // handled in ButtonRepair. The outer lambda may capture locals by reference because it is used
  // only inside this function; the click handlers live on, so they copy the Ref.
  auto repairButton = [&](const std::string& name, Vec3 pos) {
    GameObject* go = Node(name, health, pos);
    auto* r = go->AddComponent<ButtonRepair>();
    Ref<ButtonRepair> ref(r);
    r->btnOff = Node("Off", go);
    r->coinsPriceOff = Text(r->btnOff.get(), "Price", "300");
    r->btnCoins = Button(
                      go, "Coins", {},
                      [ref] {
                        if (ref) ref->TryRepair();
                      },
                      120, 50)
                      ->gameObject();
    r->coinsPrice = Text(r->btnCoins.get(), "Price", "300");
    r->btnCoins->SetActive(false);
    r->btnAds = Button(
                    go, "Ads", {},
                    [ref] {
                      if (ref) ref->TryRepair();
                    },
                    120, 50)
                    ->gameObject();
    r->btnAds->SetActive(false);
    return r;
  };
  hp->btnRepair = repairButton("BtnRepair", {240, 0, 0});
  hp->btnRepairShort = repairButton("BtnRepairShort", {240, 0, 0});
  // The short variant occupies the same position as the normal one, so just one of the two starts
  // visible.
  hp->btnRepairShort->gameObject()->SetActive(false);

  // The game's notices.
  GameObject* notes = Node("Notifications", hud, {0, 240, 0});
  auto* n = notes->AddComponent<InGameNotifications>();
  // Every notice is placed at the origin of Notifications, so they all share one spot and slide in
  // from 30 below it. Each is hidden and has its own pair of tweens.
  auto notice = [&](const std::string& name) {
    GameObject* go = Node(name, notes, {}, false);
    NoticeTweens(go);
    return go;
  };
  n->daily = notice("Daily");
  n->bonus = notice("Bonus");
  n->yourKills = notice("Kills");
  n->yourKillsText = Text(n->yourKills.get(), "Amount", "0", {-40, 0, 0});
  n->yourKillsReward = Text(n->yourKills.get(), "Reward", "0", {40, 0, 0});
  n->coins = notice("Coins");
  n->coinsText = Text(n->coins.get(), "Total", "", {-40, 0, 0});
  n->coinsReward = Text(n->coins.get(), "Reward", "0", {40, 0, 0});
  n->common = notice("Common");
  n->commonText = Text(n->common.get(), "Text");
}

// --- Start panel -----------------------------------------------------------------------------

void BuildStartPanel(GameObject* root, InGameGUI* gui) {
  GameObject* go = Node("StartPanel", root);
  // The gui gets the whole panel object, while the PlayStartPanel component on it receives the
  // separate parts.
  gui->playStart = go;
  auto* p = go->AddComponent<PlayStartPanel>();
  p->description = Text(go, "Description", "", {0, 200, 0});
  const char* modes[] = {"Race", "Freeride", "Derby"};
  GameObject* titles = Node("Titles", go, {0, 260, 0});
  GameObject* offline = Node("GoalsOffline", go);
  GameObject* online = Node("GoalsOnline", go);
  // One pass fills the title lists and both goal lists, so index 0 is race, 1 is free ride and 2
  // is derby in all of them. Changing the order of modes would put the goals added below into the
  // wrong groups.
  for (int m = 0; m < 3; ++m) {
    GameObject* t = Node(modes[m], titles, {}, false);
    p->titleSwitch.push_back(t);
    p->titleLevelNum.push_back(Text(t, "Title"));
    p->goalsSwitchOffline.push_back(Node(modes[m], offline, {}, false));
    p->goalsSwitchOnline.push_back(Node(modes[m], online, {}, false));
  }
  // Row i stands at y 80 - 60 * i, giving 80, 20 and -40. Each row is 50 high, so 10 stays free
  // between them.
  for (int i = 0; i < 3; ++i)
    p->goalsRaceOffline.push_back(GoalRow(p->goalsSwitchOffline[0].get(),
                                          "Goal" + std::to_string(i + 1), {0, 80.0f - 60 * i, 0}));
  p->goalFreemodeOffline = GoalRow(p->goalsSwitchOffline[1].get(), "Goal", {0, 80, 0});
  p->coinsCollectedText = Text(p->goalsSwitchOffline[1].get(), "CoinsCollected", "", {0, 20, 0});
  {
    GameObject* derby = p->goalsSwitchOffline[2].get();
    Ref<PlayStartPanel> self(p);
    // The "2" is just the text the label starts with; the buttons beside it go through
    // PlayStartPanel.
    p->botsCountText = Text(derby, "BotsCount", "2", {0, 80, 0});
    p->btnBotsMinus = Button(
                          derby, "BtnMinus", {-80, 80, 0},
                          [self] {
                            if (self) self->BtnMinus();
                          },
                          50, 50)
                          ->gameObject();
    p->btnBotsPlus = Button(
                         derby, "BtnPlus", {80, 80, 0},
                         [self] {
                           if (self) self->BtnPlus();
                         },
                         50, 50)
                         ->gameObject();
    p->coinReward = Text(derby, "CoinReward", "", {-40, 20, 0});
    p->expReward = Text(derby, "ExpReward", "", {40, 20, 0});
  }
  // Both online lists get three rows at the same heights. They can share the place because they
  // belong to different mode groups, which start hidden.
  for (int i = 0; i < 3; ++i) {
    p->goalsRaceOnline.push_back(GoalRow(p->goalsSwitchOnline[0].get(),
                                         "Goal" + std::to_string(i + 1), {0, 80.0f - 60 * i, 0}));
    p->goalsFreemodeOnline.push_back(GoalRow(
        p->goalsSwitchOnline[1].get(), "Goal" + std::to_string(i + 1), {0, 80.0f - 60 * i, 0}));
  }
  p->derbyOnlineCoinReward = Text(p->goalsSwitchOnline[2].get(), "CoinReward", "", {0, 20, 0});

  p->bonusTargetContainer = Node("BonusTargets", go, {0, -140, 0});
  p->bonusTargetParent = Grid(Node("Grid", p->bonusTargetContainer.get()), 44);
  p->bonusTargetItemPrefab = Engine::Get().LoadTemplate(kStartRow);
  {
    // This row is built directly instead of through a template, since the panel needs just one. It
    // has rewards but neither of the row buttons, because the row as a whole becomes the button.
    BonusTargetItem* x2 = TargetRow("CollectX2", true, false, false);
    // TargetRow returns an object without a parent, so it is attached to the grid here. Passing
    // false keeps its local placement relative to the new parent.
    x2->gameObject()->transform().SetParent(&p->bonusTargetParent->gameObject()->transform(),
                                            false);
    Ref<BonusTargetItem> self(x2);
    x2->gameObject()->AddComponent<ui::HitArea>();
    // The row carries title and progress labels, so AddCaptions does not write a caption over it.
    auto* b = x2->gameObject()->AddComponent<CustomButton>();
    b->myClickEvent.Add([self] {
      if (self) self->ButtonCollectX2();
    });
    x2->gameObject()->SetActive(false);
    p->btnCollectX2 = x2;
  }

  // The whole panel is the start button: a tap anywhere starts the match.
  GameObject* start = Node("BtnStart", go, {0, 0, 0});
  // At depth 1 the tinted picture lies below the goal rows at 2 and the bot buttons at 5, so plus
  // and minus can still take their own taps.
  Picture(start, 1600, 700, 1)->color = Color{0, 0, 0, 0.25f};
  start->AddComponent<ui::HitArea>();
  auto* bs = start->AddComponent<ButtonStart>();
  Ref<ButtonStart> s(bs);
  auto* cb = start->AddComponent<CustomButton>();
  cb->_soundName = "UI_click";
  cb->myClickEvent.Add([s] {
    if (s) s->TapToStart();
  });
  Text(start, "Text", "TAP TO START", {0, -260, 0});
  // Holding the panel's root here, instead of its parts, means that hiding the list's entries
  // removes the start button too.
  p->hideOnStart.push_back(go);
}

// --- Pause and photo mode ------------------------------------------------------------------

// The logo photos carry: the game's name in white on a see-through dark plate over an orange
// rule. The plate's pixels blend into the photo, the letters and the rule replace it.
std::shared_ptr<const Image> MakeLogo() {
  Image text = TextImage("DENTMOOR", 40, Color::White(), true);
  // The text gets 14 pixels on each side. Of the 18 extra rows, 10 go below the text and 8 above.
  // A text image of 100 by 30 gives a plate of 128 by 48, and the lower limits keep a usable plate
  // of 64 by 24 even if the text image is empty.
  int w = std::max(64, text.width + 28), h = std::max(24, text.height + 18);
  auto logo = std::make_shared<Image>(w, h, Color{0.04f, 0.05f, 0.08f, 0.45f});
  for (int y = 0; y < text.height; ++y)
    for (int x = 0; x < text.width; ++x) {
      Color t = text.GetPixel(x, y);
      // Fully clear pixels are skipped, so the plate shows unchanged between the letters.
      if (t.a <= 0) continue;
      Color under = logo->GetPixel(x + 14, y + 10);
      // Standard "over" blending for colours that are not multiplied by their alpha, hence the
      // division by the result's alpha. A white edge pixel with alpha 0.5 over the plate's 0.45
      // gives 0.5 + 0.45 * 0.5 = 0.725, and red becomes (0.5 + 0.04 * 0.225) / 0.725, about 0.70.
      // An opaque pixel simply replaces the plate.
      float a = t.a + under.a * (1 - t.a);
      logo->SetPixel(x + 14, y + 10,
                     Color{(t.r * t.a + under.r * under.a * (1 - t.a)) / a,
                           (t.g * t.a + under.g * under.a * (1 - t.a)) / a,
                           (t.b * t.a + under.b * under.a * (1 - t.a)) / a, a});
    }
  // The rule fills rows 0 to 3 across the whole width. The letters start at row 10, so the two do
  // not touch.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < w; ++x) logo->SetPixel(x, y, Color{1, 0.55f, 0.1f, 1});
  return logo;
}

// Builds the pause popup, the photo mode and the drag lock. Their depths are one scale and must
// keep their order: drag lock 15, photo sliders 16, photo buttons 17, pause backdrop 20, pause
// buttons 21. The lock thus covers the HUD but leaves the photo controls usable, and the pause
// popup lies over all of them.
void BuildPause(GameObject* root, InGameGUI* gui) {
  GameObject* pause = Node("Pause", root);
  gui->popupPause = pause;
  Picture(pause, 1600, 700, 20)->color = Color{0, 0, 0, 0.6f};
  pause->AddComponent<ui::HitArea>();  // nothing under the pause takes a touch
  // Turns an InGameGUI method into a click handler. The returned lambda copies the method pointer,
  // so it stays valid after this function ends, and it looks up the gui on each click, doing
  // nothing when there is none.
  auto call = [](void (InGameGUI::*fn)()) {
    return [fn] {
      if (InGameGUI::Instance) (InGameGUI::Instance.get()->*fn)();
    };
  };
  Button(pause, "BtnResume", {0, 120, 0}, call(&InGameGUI::PauseClose), 200, 60, 21);
  // Restart is kept in a gui field, unlike resume and next, so that it can be changed on its own
  // later.
  gui->buttonRestartPause =
      Button(pause, "BtnRestart", {0, 40, 0}, call(&InGameGUI::ButtonRestart), 200, 60, 21)
          ->gameObject();
  {
    CustomButton* menu = Button(pause, "BtnMenu", {0, -40, 0}, nullptr, 200, 60, 21);
    auto* exit = menu->gameObject()->AddComponent<ButtonExitForAnalytics>();
    exit->exitPoint = "pause";
    Ref<ButtonExitForAnalytics> e(exit);
    // SendAnalytics is added before ButtonMenu so that the exit is reported ahead of leaving the
    // match. Swapping the two would report it after the menu call. The exitPoint tells this exit
    // from the one on the results screen.
    menu->myClickEvent.Add([e] {
      if (e) e->SendAnalytics();
    });
    menu->myClickEvent.Add(call(&InGameGUI::ButtonMenu));
  }
  Button(pause, "BtnNext", {0, -120, 0}, call(&InGameGUI::ButtonNext), 200, 60, 21);
  Button(
      pause, "BtnPhoto", {0, -200, 0},
      [] {
        if (PhotoModePanel::Instance) PhotoModePanel::Instance->OpenPhotoMode();
      },
      200, 60, 21);
  gui->pauseTargetContainer = Node("BonusTargets", pause, {-400, 0, 0});
  gui->pauseTargetParent = Grid(Node("Grid", gui->pauseTargetContainer.get()), 44);
  // Rows of this template have rewards and a collect button, unlike the HUD's rows, which only
  // lead to the pause.
  gui->pauseTargetItemPrefab = Engine::Get().LoadTemplate(kPauseRow);
  pause->SetActive(false);

  GameObject* photo = Node("PhotoMode", root);
  // The component sits on the outer object, which stays active, and only the Panel child is hidden
  // below. Photo mode can therefore be opened through the component while its controls are off.
  auto* pm = photo->AddComponent<PhotoModePanel>();
  pm->logoImage = MakeLogo();
  GameObject* panel = Node("Panel", photo);
  pm->panel = panel;
  using Handler = void (PhotoModePanel::*)(ui::Slider*);
  Ref<PhotoModePanel> self(pm);
  // Builds one labelled slider and writes it into the two panel fields passed by reference. Those
  // references are used only during the call; the change handler copies the Ref and the method
  // pointer instead.
  auto slider = [&](const std::string& name, float y, Ref<ui::Slider>& s, Ref<ui::Label>& t,
                    Handler h) {
    GameObject* go = Node(name, panel, {-400, y, 0});
    auto* sl = go->AddComponent<ui::Slider>();
    sl->width = 300;
    sl->height = 30;
    sl->depth = 16;  // above the drag lock
    go->AddComponent<ui::HitArea>();
    // The event hands over the ProgressBar base type while the panel's handlers take a Slider, so
    // the pointer is cast back before the call.
    sl->onChange.Add([self, h](ui::ProgressBar* bar) {
      if (self) (self.get()->*h)(dynamic_cast<ui::Slider*>(bar));
    });
    s = sl;
    t = Text(go, "Value", "", {200, 0, 0});
  };
  // The sliders stand 60 apart, at y 100, 40 and -20, and each is tied to its own handler.
  slider("Fov", 100, pm->FovSlider, pm->FovText, &PhotoModePanel::SetFovBySlider);
  slider("Tilt", 40, pm->TiltSlider, pm->TiltText, &PhotoModePanel::SetTiltBySlider);
  slider("Distance", -20, pm->DistanceSlider, pm->DistanceText,
         &PhotoModePanel::SetDistanceBySlider);
  Button(
      panel, "BtnClose", {500, 300, 0},
      [] {
        if (PhotoModePanel::Instance) PhotoModePanel::Instance->ClosePhotoMode();
      },
      160, 60, 17);
  Button(
      panel, "BtnShoot", {500, -300, 0},
      [] {
        if (PhotoModePanel::Instance) PhotoModePanel::Instance->TakePhoto();
      },
      160, 60, 17);
  panel->SetActive(false);

  gui->dragLock = Node("DragLock", root, {}, false);
  // Fully transparent, yet its hit area still catches touches across the whole screen at depth 15.
  // It starts hidden, so it blocks nothing until it is switched on.
  Picture(gui->dragLock.get(), 1600, 700, 15)->SetAlpha(0);
  gui->dragLock->AddComponent<ui::HitArea>();
}

// --- Results -------------------------------------------------------------------------------

void BuildResults(GameObject* root, InGameGUI* gui) {
  GameObject* go = Node("Results", root);
  // The results object stays active and holds the panel component; its three popups start hidden
  // and are shown one by one as the results proceed.
  auto* r = go->AddComponent<GameOverPanel>();
  gui->gameOverPanel = r;

  r->popupCrashed = Node("PopupCrashed", go, {}, false);
  Text(r->popupCrashed.get(), "Text", "WRECKED");
  GameObject* done = Node("PopupCompleted", go, {}, false);
  r->popupCompleted = done;
  r->levelInfo = Text(done, "LevelInfo", "", {0, 280, 0});
  // The big stars stand at x -100, 0 and 100. Each starts hidden, so they can be lit separately,
  // and starsOn keeps them from left to right.
  for (int i = 0; i < 3; ++i) {
    GameObject* s = Node("Star" + std::to_string(i + 1), done, {-100.0f + 100 * i, 200, 0}, false);
    Picture(s, 80, 80, 30)->color = screen::kGold;
    r->starsOn.push_back(s);
  }
  r->_raceOffline = Node("RaceOffline", done, {}, false);
  // The times and the record mark hang on the popup itself, not on RaceOffline, so hiding that
  // group leaves them as they are.
  r->yourTime = Text(done, "YourTime", "", {0, 130, 0});
  r->newRecord = Node("NewRecord", done, {200, 130, 0}, false);
  r->targetTime = Text(done, "TargetTime", "", {0, 100, 0});
  GameObject* goals = Node("Goals", done, {0, 0, 0});
  // The rows stand at y 60, 0 and -60. All three must exist before the next statement, which
  // writes to index 2.
  for (int i = 0; i < 3; ++i)
    r->goals.push_back(GoalRow(goals, "Goal" + std::to_string(i + 1), {0, 60.0f - 60 * i, 0}));
  r->goals[2]->info->text = "FINISH";  // the one-star row keeps this text
  r->goalSelector = Node("GoalSelector", goals, {}, false);
  // Ten units wider on each side than a goal row and one depth below it, so it shows as a frame
  // around the row it is moved to.
  Picture(r->goalSelector.get(), 380, 56, 1);
  // Shares its place with the online race group; both start hidden.
  r->_derby = Node("Derby", done, {0, -150, 0}, false);
  r->enemiesTxt = Text(r->_derby.get(), "Kills", "0");
  r->_raceOnline = Node("RaceOnline", done, {0, -150, 0}, false);
  r->placeTxt = Text(r->_raceOnline.get(), "Place", "1");
  r->onlineGlow = Picture(Node("Glow", r->_raceOnline.get()), 200, 200, 29);
  // The eight badges lie on top of each other and start hidden, so one at a time should be on.
  // Index 0 belongs to first place, and the two colour lists use the same index.
  for (int i = 0; i < 8; ++i) {
    GameObject* badge = Node("Place" + std::to_string(i + 1), r->_raceOnline.get(), {}, false);
    Picture(badge, 80, 80, 31);
    r->onlinePlaces.push_back(badge);
    // Dividing by 7, not 8, lets k run from exactly 0 to 1 over eight places. Green falls from
    // 0.85 for the first to 0.25 for the last, so the colour goes from yellow towards red. The
    // small version differs only in its alpha of 0.8.
    float k = static_cast<float>(i) / 7.0f;
    r->placeColors.push_back(Color{1, 0.85f - 0.6f * k, 0.2f, 1});
    r->placeSmallColors.push_back(Color{1, 0.85f - 0.6f * k, 0.2f, 0.8f});
  }

  GameObject* screen = Node("PopupGameOver", go, {}, false);
  // The second results popup repeats the outcome in small at the top and adds scores, experience,
  // cards and buttons below it.
  r->popupGameOver = screen;
  r->starsContainer = Node("Stars", screen, {0, 280, 0});
  for (int i = 0; i < 3; ++i) {
    GameObject* s = Node("Star" + std::to_string(i + 1), r->starsContainer.get(),
                         {-40.0f + 40 * i, 0, 0}, false);
    Picture(s, 32, 32, 30)->color = screen::kGold;
    r->starsSmallOn.push_back(s);
  }
  // The three small mode groups share the same spot and start hidden, so one is chosen to match
  // the mode.
  r->_raceOfflineSmall = Node("RaceOfflineSmall", screen, {0, 240, 0}, false);
  r->_derbySmall = Node("DerbySmall", screen, {0, 240, 0}, false);
  r->enemiesSmallTxt = Text(r->_derbySmall.get(), "Kills", "");
  r->_raceOnlineSmall = Node("RaceOnlineSmall", screen, {0, 240, 0}, false);
  r->placeSmallTxt = Text(r->_raceOnlineSmall.get(), "Place", "");
  r->onlineSmallPlace = Picture(Node("Badge", r->_raceOnlineSmall.get()), 60, 60, 31);

  GameObject* tricks = Node("Tricks", screen, {-300, 100, 0});
  const char* rows[] = {"Air", "Drift", "Crash", "Bonus", "Goal"};
  // The rows run downwards from y 0 to -200 in steps of 50. Their order in tricksScores follows
  // the names above, so "Air" is index 0 and "Goal" is 4. Each row is hidden by itself and can be
  // revealed on its own.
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
    // From and to are both 0, so playing the tween moves nothing until the panel has been given a
    // real range. It sits on the same object as the bar's picture, whose fill also begins at 0.
    auto* f = bar->AddComponent<ui::TweenFill>();
    f->from = 0;
    f->to = 0;
    f->SetEnabled(false);
    r->expFill = f;
  }
  // The level card and the cash card take the same place and both start hidden.
  r->levelCard = Node("LevelCard", screen, {200, -80, 0}, false);
  r->levelCardTxt = Text(r->levelCard.get(), "Level", "");
  r->cashCard = Node("CashCard", screen, {200, -80, 0}, false);
  r->cashGlow = Picture(Node("Glow", r->cashCard.get()), 200, 120, 31);
  r->cashAmount = Text(r->cashCard.get(), "Amount", "0");
  r->cashAmountX2 = Text(r->cashCard.get(), "AmountX2", "0", {0, -40, 0});
  // A child of the cash card, so it disappears with the card. Its caption becomes "X2", taken from
  // the name.
  r->btnX2 = Button(
                 r->cashCard.get(), "BtnX2", {0, -80, 0},
                 [] {
                   if (InGameGUI::Instance) InGameGUI::Instance->ButtonX2();
                 },
                 160, 50, 33)
                 ->gameObject();

  GameObject* buttons = Node("Buttons", screen, {0, -280, 0}, false);
  // The button group is hidden apart from its popup, so the popup can appear first and the buttons
  // follow later.
  r->btnsGameOver = buttons;
  auto call = [](void (InGameGUI::*fn)()) {
    return [fn] {
      if (InGameGUI::Instance) (InGameGUI::Instance.get()->*fn)();
    };
  };
  Button(buttons, "BtnRestart", {-200, 0, 0}, call(&InGameGUI::ButtonRestart), 160, 60, 33);
  {
    CustomButton* menu = Button(buttons, "BtnMenu", {0, 0, 0}, nullptr, 160, 60, 33);
    auto* exit = menu->gameObject()->AddComponent<ButtonExitForAnalytics>();
    exit->exitPoint = "results";
    Ref<ButtonExitForAnalytics> e(exit);
    // As in the pause popup, the analytics listener goes in ahead of the menu call; here the exit
    // is marked "results".
    menu->myClickEvent.Add([e] {
      if (e) e->SendAnalytics();
    });
    menu->myClickEvent.Add(call(&InGameGUI::ButtonMenu));
  }
  Button(buttons, "BtnNext", {200, 0, 0}, call(&InGameGUI::ButtonNext), 160, 60, 33);
}

// The respawn splash: a full-screen dim that fades in and back out.
void BuildSplash(GameObject* root, InGameGUI* gui) {
  GameObject* go = Node("Splash", root);
  auto* bg = go->AddComponent<BackGround>();
  GameObject* dim = Node("Dim", go);
  auto* s = Picture(dim, 1600, 700, 40);
  s->color = Color{0, 0, 0, 1};
  auto* fade = dim->AddComponent<ui::TweenAlpha>();
  fade->from = 0;
  fade->to = 1;
  // The tween copies BackGround's time while the screen is being built, so tweenTime must have its
  // value by then.
  fade->duration = bg->tweenTime;
  fade->SetEnabled(false);
  // BackGround finds the fade through this list; a tween left out of it would not be part of the
  // splash.
  bg->tweeners.push_back(fade);
  gui->splash = bg;
  go->SetActive(false);
}

}  // namespace

// Builds the whole match UI and returns its root. Each builder hangs its part on the root and
// fills in fields of the shared InGameGUI, so that component is added first. Captions and key
// bindings work on finished buttons and therefore come after all the builders.
GameObject* BuildMatchScreens() {
  // Declared first, so it stays alive until the function returns and spans the whole build.
  BuildBatch batch;
  GameObject* root = CreateObject("MatchUI");
  root->AddComponent<ui::Root>();
  auto* gui = root->AddComponent<InGameGUI>();
  BuildHud(root, gui);
  BuildStartPanel(root, gui);
  BuildPause(root, gui);
  BuildResults(root, gui);
  BuildSplash(root, gui);
  GameObject* locker = Node("UILocker", root, {}, false);
  // Invisible but touchable, at depth 100, above everything else built here; the highest of the
  // rest are the captions at 50. It starts hidden, so input passes until the lock is switched on.
  Picture(locker, 1600, 700, 100)->SetAlpha(0);
  locker->AddComponent<ui::HitArea>();
  locker->AddComponent<UILocker>();
  // Runs once all the buttons and their own labels exist. Any earlier, a button whose label was
  // still to come would get a second text. The dev tools are added after this and so get no
  // captions from it.
  AddCaptions(root);
  // The desktop's keys press the buttons above.
  auto* keys = root->AddComponent<HudKeys>();
  // Finds a button by its path of object names below the root. A wrong path gives null, not an
  // error, so a renamed node silently loses its key.
  auto button = [root](const char* path) {
    Transform* t = root->transform().Find(path);
    return t ? t->gameObject()->GetComponent<CustomButton>() : nullptr;
  };
  keys->reset = button("HUD/ControlButtons/BtnReset");
  keys->camera = button("HUD/ControlButtons/BtnCamera");
  keys->pause = button("HUD/ControlButtons/BtnPause");
  keys->resume = button("Pause/BtnResume");
  keys->closePhoto = button("PhotoMode/Panel/BtnClose");
  content::BuildDevTools(root);
  return root;
}

namespace {

// Builds the plate shown over a car. It is an object of its own, outside the match UI root, and
// WorldFollow keeps it 2.2 units above the target it follows. BotHPSlider holds the parts that
// change.
GameObject* BuildBotCanvas() {
  GameObject* go = CreateObject("BotCanvas");
  auto* follow = go->AddComponent<ui::WorldFollow>();
  follow->worldOffset = Vec3{0, 2.2f, 0};
  auto* bar = go->AddComponent<BotHPSlider>();
  bar->SliderBack = Node("SliderBack", go);
  Picture(bar->SliderBack.get(), 80, 10, 1);
  bar->SliderFill = Node("SliderFill", go);
  // The slider has the same 80 by 10 size as the pictures, and its foreground is set to the fill
  // image, so its value shows as the length of the fill.
  auto* slider = bar->SliderFill->AddComponent<ui::Slider>();
  slider->width = 80;
  slider->height = 10;
  bar->_slider = slider;
  bar->_fillImage = Picture(Node("Fill", bar->SliderFill.get()), 80, 10, 3);
  bar->_fillImage->color = Color{0.3f, 0.9f, 0.3f, 1};
  bar->_fillImage->type = ui::Sprite::Type::Filled;
  slider->foreground = bar->_fillImage;
  // At depth 2 the damage bar lies between the back at 1 and the fill at 3, so it is seen only
  // where it is longer than the fill. With the fill at 0.5 and damage at 0.75, the stretch from 40
  // to 60 units shows.
  bar->_damageImage = Picture(Node("Damage", bar->SliderFill.get()), 80, 10, 2);
  bar->_damageImage->type = ui::Sprite::Type::Filled;
  // The same three colour stops as the player's health bar, so equal health has equal colour on
  // both.
  bar->hpColorGradient = ui::Gradient(
      {{0.0f, Color{1, 0, 0, 1}}, {0.5f, Color{1, 1, 0, 1}}, {1.0f, Color{0, 1, 0, 1}}});
  bar->_leaderMark = Node("Leader", go, {0, 30, 0});
  bar->_nickName = Text(go, "Nick", "", {0, 16, 0});
  bar->_levelObject = Node("LevelBadge", go, {-50, 0, 0});
  bar->_level = Text(bar->_levelObject.get(), "Level", "");
  bar->_avatar = Picture(Node("Avatar", go, {50, 0, 0}), 20, 20, 2);
  return go;
}

}  // namespace

// Registers builders, not finished objects: each lambda makes a new object when it is run. The row
// flags stand for rewards, collect button and pause button, in that order.
void RegisterHudContent(Engine& engine) {
  // HUD rows show progress only and offer the button that opens the pause, where rewards are
  // collected.
  engine.RegisterTemplate(
      kHudRow, [] { return TargetRow("HudTargetRow", false, false, true)->gameObject(); });
  engine.RegisterTemplate(
      kPauseRow, [] { return TargetRow("PauseTargetRow", true, true, false)->gameObject(); });
  // Start rows show what can be earned but have no button, because a tap on the panel starts the
  // match.
  engine.RegisterTemplate(
      kStartRow, [] { return TargetRow("StartTargetRow", true, false, false)->gameObject(); });
  engine.RegisterTemplate("BotCanvas", [] { return BuildBotCanvas(); });
}
