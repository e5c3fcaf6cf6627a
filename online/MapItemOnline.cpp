/*
 * Shows one map choice in the room wizard and, when clicked, stores it in the session and opens
 * the next panel. The two tween helpers are shared with the mode tiles: one configures the
 * entrance, the other restarts it.
 */
#include "online/MapItemOnline.h"

#include "online/OnlineManager.h"
#include "platform/localization.h"
#include "state/SessionData.h"

using namespace dm;

void MakeTileTweens(GameObject* go, float delay, Ref<ui::TweenAlpha>& ta, Ref<ui::TweenScale>& ts) {
  // Tweens are added only while the caller's references are empty, so a repeated call reconfigures
  // the same pair.
  if (!ta) ta = go->AddComponent<ui::TweenAlpha>();
  ta->from = 0;
  ta->to = 1;
  ta->duration = 0.15f;
  ta->delay = delay;
  ta->SetEnabled(false);
  if (!ts) ts = go->AddComponent<ui::TweenScale>();
  ts->from = Vec3::One() * 1.5f;
  ts->to = Vec3::One();
  ts->duration = 0.15f;
  ts->delay = delay;
  ts->SetEnabled(false);
}

void ReplayTileTweens(ui::TweenAlpha* ta, ui::TweenScale* ts) {
  for (ui::Tweener* t : {static_cast<ui::Tweener*>(ta), static_cast<ui::Tweener*>(ts)}) {
    if (!t) continue;
    t->ResetToBeginning();
    t->PlayForward();
  }
}

void MapItemOnline::InitTweens() {
  // Track 3 waits 0.3 s and is at full size after 0.45 s.
  MakeTileTweens(gameObject(), race * 0.1f, ta, ts);
  ReplayTileTweens(ta.get(), ts.get());
}

void MapItemOnline::OnEnable() {
  // Does nothing until InitTweens has filled the references.
  ReplayTileTweens(ta.get(), ts.get());
}

void MapItemOnline::UpdateLogo() {
  for (auto& logo : modesLogos)
    if (logo) logo->SetActive(false);
  // A mode outside the list leaves every logo off.
  if (mode >= 0 && mode < static_cast<int>(modesLogos.size()) && modesLogos[mode])
    modesLogos[mode]->SetActive(true);
  auto titleOf = [&](int i) -> ui::Label* {
    return i < static_cast<int>(modesTitles.size()) ? modesTitles[i].get() : nullptr;
  };
  switch (static_cast<SessionData::MultiMode>(mode)) {
    case SessionData::MultiMode::Race:
      // Tracks count from 0, so race 0 reads as track 1.
      if (ui::Label* l = titleOf(0)) l->text = Texts::Get("track") + " " + std::to_string(race + 1);
      break;
    case SessionData::MultiMode::Freeride:
      if (ui::Label* l = titleOf(1)) l->text = raceName;
      break;
    case SessionData::MultiMode::Derby:
      if (ui::Label* l = titleOf(2)) l->text = raceName;
      break;
  }
}

void MapItemOnline::ClickMe() {
  OnlineManager* m = OnlineManager::Instance.get();
  if (!m) return;
  SessionData* s = SessionData::Instance();
  s->currentRace = race;
  s->currentScreen = m->chooseMapPanel;
  m->SetBankGOActive(true);
  // The session's mode decides, not the tile's: races go on to the lap count, the others straight
  // to the player count.
  if (s->multiMode == SessionData::MultiMode::Race) {
    m->SetLapCountPanel();
  } else {
    if (m->chooseMapPanel) m->chooseMapPanel->SetActive(false);
    if (m->playerCountPanel) m->playerCountPanel->SetActive(true);
  }
}
