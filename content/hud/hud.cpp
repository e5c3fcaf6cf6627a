// The HUD: the race, derby, free-ride and online groups, the driving controls and match buttons,
// the speed readout, health and nitro with the repair buttons, and the notices.
#include <string>

#include "content/hud/match_ui_parts.h"
#include "content/screen_parts.h"
#include "frontend/hud/CarHealthUI.h"
#include "frontend/hud/InGameGUI.h"
#include "frontend/hud/InGameNotifications.h"
#include "frontend/hud/MatchButtons.h"
#include "frontend/hud/Speedometer.h"
#include "frontend/widgets/CustomButton.h"
#include "platform/engine.h"
#include "platform/ui.h"

using namespace dm;

namespace match_ui {

using screen::Node;
using screen::Picture;
using screen::Text;

// Builds the tree under `root` and stores the nodes in `gui`, which is how other code reaches
// them. Nearly everything hangs under the "HUD" node, so switching popupHUD covers it in one step.
// Components are attached before the click handlers that refer to them.
void BuildHud(GameObject* root, InGameGUI* gui) {
  // IndicatorLook finds this node by its name, "HUD"; under another name its marks would be
  // parented to the screen root and no longer hide with the HUD.
  GameObject* hud = Node("HUD", root);
  gui->popupHUD = hud;

  // Race group.
  GameObject* race = Node("RaceInfo", hud, {0, 300, 0}, false);
  gui->raceInfo = race;
  gui->racePosition = Text(race, "Position", "", {-500, 0, 0});
  // Position and laps have their own switches inside the race group, so a label shows only when
  // both it and RaceInfo are active.
  gui->racePosition->gameObject()->SetActive(false);
  gui->raceLaps = Text(race, "Laps", "", {-500, -40, 0});
  gui->raceLaps->gameObject()->SetActive(false);
  // A sibling of RaceInfo, not a child, so the timer and its stars can show without the race
  // group.
  GameObject* trial = Node("TrialTimer", hud, {400, 300, 0}, false);
  gui->trialTimer = trial;
  gui->raceTimer = Text(trial, "Timer", "00:00:00");
  GameObject* stars = Node("Stars", trial, {0, -40, 0});
  // The stars stand at x -40, 0 and 40, and raceStars keeps that left-to-right order.
  for (int i = 0; i < 3; ++i) {
    GameObject* s = Node("Star" + std::to_string(i + 1), stars, {-40.0f + 40 * i, 0, 0});
    Picture(s, 32, 32, 3)->color = screen::kGold;
    gui->raceStars.push_back(s);
  }
  gui->raceCountdown = Text(hud, "Countdown", "", {0, 100, 0});
  gui->raceCountdown->fontSize = 120;
  auto* pop = gui->raceCountdown->gameObject()->AddComponent<ui::TweenScale>();
  pop->from = Vec3{2, 2, 2};
  pop->to = Vec3::One();
  pop->duration = 0.4f;
  // Disabled so the shrink from double to normal size does not play at build time; it has to be
  // enabled for the number on show.
  pop->SetEnabled(false);
  gui->raceCountdown->gameObject()->SetActive(false);
  gui->checkPointsNum = Node("CheckPoints", hud, {-500, -80, 0}, false);

  // Notices the race and derby managers drive.
  gui->wrongDir = Node("WrongDir", hud, {0, 180, 0}, false);
  Picture(gui->wrongDir.get(), 300, 80, 4);
  gui->wrongDirText = Text(gui->wrongDir.get(), "Seconds", "5");
  gui->deathTimer = Node("DeathTimer", hud, {0, 180, 0}, false);
  gui->deathTimerText = Text(gui->deathTimer.get(), "Seconds", "");

  // Derby and free-ride counters.
  gui->enemiesNum = Text(hud, "Enemies", "", {-500, 250, 0});
  gui->enemiesNum->gameObject()->SetActive(false);
  gui->enemiesLeft = Text(gui->enemiesNum->gameObject(), "Left", "0");
  // Shares the spot (-500, 250) with the enemies counter, so the two would overlap if shown
  // together.
  gui->coinsCollected = Node("CoinsCollected", hud, {-500, 250, 0}, false);
  gui->coinsCollectedTxt = Text(gui->coinsCollected.get(), "Text", "0/0");

  // Online group.
  gui->onlineRoomName = Text(hud, "RoomName", "", {0, 330, 0});
  // The online labels have no common group node, so each has to be switched on and off by itself.
  gui->onlineRoomName->gameObject()->SetActive(false);
  gui->onlinePlayersNum = Text(hud, "PlayersNum", "", {200, 330, 0});
  gui->onlinePlayersNum->gameObject()->SetActive(false);
  gui->ping = Text(hud, "Ping", "", {400, 330, 0});
  gui->ping->gameObject()->SetActive(false);
  // Parented to `root` and not to the HUD node, so it can be on show while popupHUD is hidden.
  gui->waitingForPlayers = Node("WaitingForPlayers", root, {0, 0, 0}, false);
  Text(gui->waitingForPlayers.get(), "Text", "WAITING FOR PLAYERS");

  // Bonus-target rows.
  gui->bonusTargetContainer = Node("BonusTargets", hud, {-440, 120, 0});
  gui->bonusTargetParent = Grid(Node("Grid", gui->bonusTargetContainer.get()), 44);
  // Only the template is stored; no row is created here, so the grid starts empty.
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
  NoticeTweens(gui->tmpReward->gameObject());
  gui->tmpReward->gameObject()->SetActive(false);
  gui->tmpRewardTxt = Text(gui->tmpReward->gameObject(), "Amount", "0");
  gui->distance = Node("Distance", hud, {}, false);
  gui->combo = Node("Combo", hud, {}, false);
  gui->btnMap = Node("BtnMap", hud, {560, 200, 0}, false);
  gui->btnMap->AddComponent<ButtonMap>();

  // Driving controls and match buttons.
  GameObject* controls = Node("ControlButtons", hud);
  gui->controlButtons = controls;
  // The handler looks up InGameGUI::Instance at the moment of the click and does not capture
  // `gui`, so it does nothing when there is no instance.
  Button(controls, "BtnPause", {580, 310, 0}, [] {
    if (InGameGUI::Instance) InGameGUI::Instance->PauseOpen();
  });
  {
    // Created without a handler because the handler needs a component that can only be added once
    // the button's object exists.
    CustomButton* b = Button(controls, "BtnReset", {560, -60, 0}, nullptr, 90, 90);
    auto* reset = b->gameObject()->AddComponent<ButtonResetCar>();
    // The handler outlives this call, so it holds a Ref by value; if the component is gone by the
    // time of a click, the test fails and nothing is called.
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
    slow->slowMoImageActive = Picture(fill, 90, 90, 6);
    slow->slowMoImageActive->type = ui::Sprite::Type::Filled;
    // Switches off the picture, not its object, so showing the overlay again goes through the
    // sprite's SetEnabled.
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
    // The three labels stand on the same spot, so only one may be active at a time; the first,
    // "Buttons", is the one at the start. The order in ct->labels follows `names`: 0 Buttons, 1
    // Tilt, 2 Wheel.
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
    // No field of `gui` keeps this button, so it shows and hides with the ControlButtons node.
    CustomButton* b = Button(controls, "BtnCamera", {560, 240, 0}, nullptr, 90, 60);
    auto* cam = b->gameObject()->AddComponent<ButtonChangeCamera>();
    Ref<ButtonChangeCamera> c(cam);
    b->myClickEvent.Add([c] {
      if (c) c->ChangeCamera();
    });
  }
  gui->btnRespawn = Button(controls, "BtnRespawn", {560, -160, 0}, [] {
                      if (InGameGUI::Instance) InGameGUI::Instance->ButtonRestart();
                    })->gameObject();
  gui->btnRespawn->SetActive(false);

  // The speed readout.
  GameObject* speedo = Node("Speedometer", hud, {480, -290, 0});
  auto* sm = speedo->AddComponent<Speedometer>();
  sm->speedText = Text(speedo, "Speed", "0");
  sm->speedText->fontSize = 48;
  // The unit is a separate label, so the large font size applies to the number alone.
  sm->speedType = Text(speedo, "Unit", "", {0, -36, 0});

  // Health and nitro with the repair buttons.
  GameObject* health = Node("CarHealth", hud, {0, -300, 0});
  auto* hp = health->AddComponent<CarHealthUI>();
  hp->CarHealthSlider = Picture(Node("HealthBar", health), 300, 16, 3);
  hp->CarHealthSlider->type = ui::Sprite::Type::Filled;
  // Equal to the gradient's key at 1.0, so a full bar has the same colour before and after the
  // gradient is first applied.
  hp->CarHealthSlider->color = Color{0, 1, 0, 1};
  hp->hpColorGradient = ui::Gradient(
      {{0.0f, Color{1, 0, 0, 1}}, {0.5f, Color{1, 1, 0, 1}}, {1.0f, Color{0, 1, 0, 1}}});
  // Depth 2 keeps it behind the bar's 3 although it is created later. At 304 by 20 against 300 by
  // 16 it shows as a thin rim around the bar.
  Picture(Node("HealthBack", health), 304, 20, 2);
  hp->CarNitroSlider = Picture(Node("NitroBar", health, {0, -20, 0}), 300, 10, 3);
  hp->CarNitroSlider->color = Color{0.2f, 0.75f, 1.0f, 1};
  hp->CarNitroSlider->type = ui::Sprite::Type::Filled;
  hp->warningSign = Node("Warning", health, {-180, 0, 0}, false);
  // Builds a repair button as three alternative faces on one node: off, coins and ads. Only the
  // off face is active at the start, and ButtonRepair holds the references needed to swap them.
  // The lambda's own captures by reference are fine only because it is called within this
  // function.
  auto repairButton = [&](const std::string& name, Vec3 pos) {
    GameObject* go = Node(name, health, pos);
    auto* r = go->AddComponent<ButtonRepair>();
    // Taken before the faces are built because both click handlers copy it.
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
                      // Both faces call the same TryRepair, so the handler does not pass on which
                      // of them was pressed.
                      if (ref) ref->TryRepair();
                    },
                    120, 50)
                    ->gameObject();
    r->btnAds->SetActive(false);
    return r;
  };
  hp->btnRepair = repairButton("BtnRepair", {240, 0, 0});
  // Stands on the same spot as BtnRepair, so it starts hidden and the two should not be active
  // together.
  hp->btnRepairShort = repairButton("BtnRepairShort", {240, 0, 0});
  hp->btnRepairShort->gameObject()->SetActive(false);

  // The game's notices.
  GameObject* notes = Node("Notifications", hud, {0, 240, 0});
  auto* n = notes->AddComponent<InGameNotifications>();
  // Notices share one position under "Notifications", so two on show at once would be drawn over
  // each other. Each gets its own tweens and can play independently.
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
  // "Collected 16/16" is wide: the reward stands clear of it.
  n->coinsText = Text(n->coins.get(), "Total", "", {-60, 0, 0});
  // The two labels are 160 apart here, against 80 in the kills notice.
  n->coinsReward = Text(n->coins.get(), "Reward", "0", {100, 0, 0});
  n->common = notice("Common");
  n->commonText = Text(n->common.get(), "Text");
}

}  // namespace match_ui
