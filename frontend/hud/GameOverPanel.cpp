/*
 * Plays the end of a match as one coroutine, Results, which ShowGameOver starts. A win fills the
 * completed popup through the method for its mode; a loss shows the crash popup and, where play
 * goes on, ends in InGameGUI's ButtonRestart. Otherwise the car is put on show, the session's
 * rewards are summed into rows, the experience bar replays the levels gained and the buttons come
 * last. Figures come from SessionData and GameData. Each way out of Results must lower running_,
 * or running() would stay true.
 */
#include "frontend/hud/GameOverPanel.h"

#include <algorithm>

#include "frontend/hud/InGameGUI.h"
#include "frontend/hud/MatchLinks.h"
#include "frontend/hud/PlayStartPanel.h"
#include "platform/localization.h"
#include "platform/physics.h"
#include "platform/sound.h"
#include "platform/vehicle.h"
#include "state/GameData.h"
#include "state/GameHooks.h"
#include "state/SessionData.h"

namespace {

void SetShown(const dm::Ref<dm::GameObject>& go, bool on) {
  if (go) go->SetActive(on);
}

void SetShown(dm::GameObject* go, bool on) {
  if (go) go->SetActive(on);
}

void SetText(const dm::Ref<dm::ui::Label>& l, const std::string& text) {
  if (l) l->text = text;
}

// An index outside the list gives null, so callers can pass places and star counts unchecked. The
// pointer leads into the vector and holds only while the vector is unchanged.
template <class T>
T* At(const std::vector<T>& v, int i) {
  return i >= 0 && i < static_cast<int>(v.size()) ? const_cast<T*>(&v[i]) : nullptr;
}

std::string Fmt0(double v) {
  return dm::ui::format::Number(v, "0");
}

std::string Tr(const std::string& key) {
  return dm::Texts::Get(key);
}

}  // namespace

void GameOverPanel::OnCreate() {
  // The doubled cash is paid by the wallet; the card shows it and the offer goes, so the
  // doubling can be taken only once.
  GameHooks::showDoubledReward = [](int total) {
    // The panel is looked up when the hook is called, not captured, so the hook can outlive the
    // panel that installed it.
    InGameGUI* gui = InGameGUI::Instance.get();
    GameOverPanel* panel = gui ? gui->gameOverPanel.get() : nullptr;
    if (!panel) return;
    SetShown(panel->btnX2, false);
    // Widened before doubling: a total of 1500000000 gives 3000000000, which an int cannot hold.
    SetText(panel->cashAmount, std::to_string(2 * static_cast<int64_t>(total)));
    if (panel->cashGlow) panel->cashGlow->color = panel->cashGlowColor;
  };
}
void GameOverPanel::OnDestroy() {}

void GameOverPanel::ShowGameOver(bool isWin, int stars, int oldStars) {
  StartRoutine(Results(isWin, stars, oldStars));
}

dm::Routine GameOverPanel::Results(bool isWin, int stars, int oldStars) {
  ++running_;
  co_await dm::NextFrame();
  SessionData& s = *SessionData::Instance();
  using SM = SessionData::SingleMode;
  using MM = SessionData::MultiMode;
  bool online = s.MultiplayerMode;

  if (isWin) {
    dm::Sound::PlayUISound("UI_finish", 1);
    // These waits use real time because the match may still be in slow motion. PlaceCarForShow
    // sets the time scale to 1, and the waits after it are scaled ones.
    co_await dm::WaitForRealSeconds(1);
    SetShown(popupCompleted, true);
    SetText(levelInfo, Tr("level") + " " + std::to_string(s.currentRace + 1));
    // In an online race the stars argument carries the place. A mode not listed here gets the
    // popup without further details.
    if ((!online && s.singleMode == SM::Derby) || (online && s.multiMode == MM::Derby))
      SetDerbyCompleted();
    else if (online && s.multiMode == MM::Race)
      SetOnlineRaceCompleted(stars);
    else if (!online && s.singleMode == SM::Race)
      SetOfflineRaceCompleted(stars, oldStars);
    co_await dm::WaitForRealSeconds(3);
    SetShown(popupCompleted, false);
  } else {
    // These losses do not end the match: freeride online or offline, an online deathmatch derby,
    // and an online loss before the match has started. They respawn and skip the results screen.
    bool goesOn =
        (!online && s.singleMode == SM::Freeride) ||
        (online && s.multiMode == MM::Derby && s.derbyMode == SessionData::DerbyMode::Deathmatch) ||
        (online && s.multiMode == MM::Freeride) || (online && !s.isGameStarted);
    if (goesOn) {
      SetShown(popupCrashed, true);
      dm::Sound::PlayUISound("UI_lose", 1);
      // Slow motion at the wreck: the crash stays up longer.
      co_await dm::WaitForRealSeconds(dm::Time::timeScale() != 1 ? 5.5f : 2.5f);
      SetShown(popupCrashed, false);
      // Lowered before the respawn, so this routine no longer counts as running while
      // ButtonRestart does its work.
      --running_;
      if (InGameGUI::Instance) InGameGUI::Instance->ButtonRestart();
      co_return;
    }
    dm::Sound::PlayUISound("UI_lose", 1);
    co_await dm::WaitForRealSeconds(0.1f);
    SetShown(popupCrashed, true);
    co_await dm::WaitForRealSeconds(3);
    SetShown(popupCrashed, false);
  }

  // The results screen.
  MatchLinks::HideAllBots();
  SetShown(popupGameOver, true);
  MatchLinks::SetGameOverCamera();
  PlaceCarForShow(isWin);
  // The game-over save ran before the combo was banked above: store what it paid as well.
  GameData::Save(false);

  float x = 0;
  FillTrickRows(x);
  // The total is shown without this match's share, with the share beside it: a total of 1200 with
  // 150 earned reads 1050 and +150. The difference is held at 0 or above.
  SetText(expAmount, Fmt0(std::max(0.0f, static_cast<float>(GameData::TotalExp()) - x)));
  SetText(expPlus, "+" + Fmt0(x));

  co_await dm::EndOfFrame();

  // The experience bar, one run per level from the level at the match's start to now.
  int L1 = GameData::Level() - 1;
  int L0 = std::clamp(s.oldLevel - 1, 0, std::max(L1, 0));
  float e = GameData::CurrentLevelExp();
  bool levelUpShown = false;
  for (int c = L0; c <= L1; ++c) {
    SetShown(levelCard, false);
    SetText(lvlCurrent, std::to_string(c + 1));
    SetText(lvlNext, std::to_string(c + 2));
    float need = GameData::ExpNeedForTheLevel(c);
    SetText(expProg, Fmt0(c < L1 ? need : e) + "/" + Fmt0(need));
    float end = c < L1 ? 1.0f : (need > 0 ? e / need : 1.0f);
    float start;
    // Runs after a level-up start empty. With no level crossed, the start is the current
    // experience less what was earned: 300 now, 100 earned and 400 needed moves the bar from 0.5
    // to 0.75.
    if (levelUpShown) {
      start = 0;
    } else if (L0 == L1) {
      start = need > 0 ? (e - x) / need : 0;
    } else {
      // The match crossed a level: the bar starts where it stood before the match.
      float before = GameData::ExpInsideBand(s.oldExp);
      start = need > 0 ? before / need : 0;
    }
    start = std::clamp(start, 0.0f, 1.0f);
    end = std::clamp(end, 0.0f, 1.0f);
    if (expFill) {
      if (auto* bar = expFill->GetComponent<dm::ui::Sprite>()) bar->SetFillAmount(0);
      expFill->from = start;
      expFill->to = end;
      expFill->duration = 1;
      expFill->ResetToBeginning();
      expFill->PlayForward();
    }
    dm::Sound::PlayUISound("UI_counting", 1);
    co_await dm::WaitForSeconds(1);
    // The card names the level just reached. Since c is 0-based, filling the run for c = 2
    // completes level 3 and shows 4.
    if (c < L1) {
      SetShown(levelCard, true);
      dm::Sound::PlayUISound("UI_levelup", 1);
      SetText(levelCardTxt, std::to_string(c + 2));
      levelUpShown = true;
      co_await dm::WaitForSeconds(1);
    }
  }

  if (isWin) {
    co_await dm::WaitForSeconds(2);
    SetShown(levelCard, false);
    SetShown(cashCard, true);
    // The coin reward and the three trick scores make up the cash; the target and goal rewards
    // count in the experience rows but not here.
    int cash = s.currentCoinReward + s.expAir + s.expDrift + s.expCrush;
    SetText(cashAmount, std::to_string(cash));
    SetText(cashAmountX2, std::to_string(2 * cash));
    co_await dm::WaitForSeconds(1);
  } else {
    co_await dm::WaitForSeconds(1);
  }
  SetShown(btnsGameOver, true);
  --running_;
}

void GameOverPanel::PlaceCarForShow(bool isWin) {
  dm::VehicleController* car = MatchLinks::PlayerCar();
  if (!car) {
    // No car to show: the rest of the show still runs at normal speed.
    dm::Time::SetTimeScale(1);
    MatchLinks::ResetTrickScore();
    return;
  }
  dm::Transform& t = car->gameObject()->transform();
  if (MatchLinks::RaceManagerRuns()) {
    if (dm::Transform* spot = MatchLinks::RaceResultsSpot()) {
      // Parented first, because the offset and the turn that follow are relative to the spot.
      t.SetParent(spot);
      t.SetLocalPosition(dm::Vec3::Up() * -1.5f);
      t.SetLocalEulerAngles(dm::Vec3::Up() * -148.0f);
    }
  } else if (MatchLinks::DerbyManagerRuns()) {
    t.SetParent(nullptr);
    if (dm::Transform* spot = MatchLinks::DerbySpawnPoint()) t.SetPosition(spot->position());
  }
  car->disableReset = true;
  // The physics body is given the transform's new pose and its speeds are cleared; otherwise it
  // would carry the motion of the finish or crash into the show.
  if (dm::Rigidbody* body = car->rigid()) {
    body->SetPosition(t.position());
    body->SetRotation(t.rotation());
    body->SetVelocity(dm::Vec3{});
    body->SetAngularVelocity(dm::Vec3{});
  }
  if (isWin) MatchLinks::SpawnDriverGameOver();
  MatchLinks::FixRigidAngular(car);
  dm::Time::SetTimeScale(1);
  MatchLinks::ResetTrickScore();
}

void GameOverPanel::FillTrickRows(float& x) {
  SessionData& s = *SessionData::Instance();
  const std::pair<const char*, int> rows[] = {{"air", s.expAir},
                                              {"drift", s.expDrift},
                                              {"crash", s.expCrush},
                                              {"bonus", s.currentTargetsRewards},
                                              {"goal", s.currentExpReward}};
  x = 0;
  for (int i = 0; i < 5; ++i) {
    int value = rows[i].second;
    // Added before the row is looked up, so the sum covers all five values even when fewer rows
    // are set up. A row whose value is not positive is hidden.
    x += static_cast<float>(value);
    TrickScore* row = i < static_cast<int>(tricksScores.size()) ? tricksScores[i].get() : nullptr;
    if (!row) continue;
    row->gameObject()->SetActive(value > 0);
    SetText(row->title, Tr(rows[i].first));
    SetText(row->amount, Fmt0(value));
    SetText(row->amountExp, Fmt0(value));
  }
}

void GameOverPanel::SetOfflineRaceCompleted(int stars, int oldStars) {
  SessionData& s = *SessionData::Instance();
  SetText(yourTime,
          Tr("your_time") + " " + dm::ui::format::TimeSpan(s.timeSinceStart, "mm\\:ss\\:ff"));
  SetText(targetTime, "");
  SetShown(_raceOffline, true);
  SetShown(_raceOfflineSmall, true);
  for (int i = 0; i < 3; ++i) {
    if (auto* g = At(starsSmallOn, i)) SetShown(*g, i < stars);
    if (auto* g = At(starsOn, i)) SetShown(*g, i < stars);
  }
  auto reward = [&](int j) {
    return j >= 0 && j < static_cast<int>(s.rewards.size()) ? s.rewards[j] : 0;
  };
  // The goal rows run from three stars at index 0 down to one star at index 2, while rewards and
  // time limits are indexed by stars less one, hence 2 - i against i.
  for (int i = 0; i < 3; ++i) {
    int k = i + 1;
    Goal* g = At(goals, 2 - i) ? At(goals, 2 - i)->get() : nullptr;
    if (!g) continue;
    if (i >= 1 && i < static_cast<int>(s.timeReqs.size()))
      SetText(g->info, dm::ui::format::TimeSpan(s.timeReqs[i], "mm\\:ss\\:ff"));
    // A reward is shown for the row just earned and those above it, and only if the player did not
    // hold that many stars before.
    SetShown(g->rewardBlock(), k >= stars && k > oldStars);
    int amount = 0;
    if (k == stars) {
      // The earned row adds up every newly won star: going from 1 star to 3 sums rewards 1 and 2.
      // Other rows show their own reward alone.
      for (int j = oldStars; j <= stars - 1; ++j) amount += reward(j);
    } else {
      amount = reward(i);
    }
    SetText(g->reward, std::to_string(amount));
  }
  // Three stars select row 0 and one star row 2. With three rows, no stars gives row 3, which is
  // out of range, so the selector is hidden.
  int row = 3 - stars;
  if (goalSelector) {
    Goal* g = At(goals, row) ? At(goals, row)->get() : nullptr;
    if (g) {
      goalSelector->SetActive(true);
      goalSelector->transform().SetPosition(g->gameObject()->transform().position());
    } else {
      goalSelector->SetActive(false);
    }
  }
}

void GameOverPanel::SetOnlineRaceCompleted(int place) {
  SessionData& s = *SessionData::Instance();
  SetText(yourTime,
          Tr("your_time") + " " + dm::ui::format::TimeSpan(s.timeSinceStart, "mm\\:ss\\:ff"));
  SetText(targetTime, "");
  static const char* placeNames[] = {"1st PLACE", "2nd PLACE", "3rd PLACE"};
  // The goal rows serve as a podium here, in finishing order from index 0, with the place shown
  // instead of the stars.
  for (int i = 0; i < 3; ++i) {
    Goal* g = At(goals, i) ? At(goals, i)->get() : nullptr;
    if (!g) continue;
    SetShown(g->stars, false);
    SetShown(g->place, true);
    SetText(g->reward, std::to_string(i < static_cast<int>(s.rewards.size()) ? s.rewards[i] : 0));
    SetText(g->info, placeNames[i]);
  }
  if (goalSelector) {
    Goal* g = At(goals, place) ? At(goals, place)->get() : nullptr;
    goalSelector->SetActive(g != nullptr);
    if (g) goalSelector->transform().SetPosition(g->gameObject()->transform().position());
  }
  SetShown(starsContainer, false);
  SetShown(_raceOnline, true);
  SetShown(_raceOnlineSmall, true);
  // The place is 0-based, so 3 reads as 4. A place beyond the badge or colour lists leaves those
  // as they are.
  SetText(placeTxt, std::to_string(place + 1));
  SetText(placeSmallTxt, std::to_string(place + 1));
  if (auto* badge = At(onlinePlaces, place)) SetShown(*badge, true);
  if (auto* c = At(placeColors, place); c && onlineGlow) onlineGlow->color = *c;
  if (auto* c = At(placeSmallColors, place); c && onlineSmallPlace) onlineSmallPlace->color = *c;
}

void GameOverPanel::SetDerbyCompleted() {
  SessionData& s = *SessionData::Instance();
  SetShown(_derby, true);
  SetShown(_derbySmall, true);
  SetText(enemiesTxt, std::to_string(s.kills));
  SetText(enemiesSmallTxt, "X " + std::to_string(s.kills));
}
