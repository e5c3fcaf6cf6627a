/*
 * Answers each question by looking up the session's current stage and race in the catalogue again,
 * so nothing is cached and a changed session changes the answers.
 */
#include "gameplay/modes/RaceSettings.h"

#include "gameplay/modes/CheckPointsContainer.h"
#include "state/GameData.h"
#include "state/SessionData.h"

namespace {
// The race catalogue entry of the session's stage and race (offline race mode), or null.
const ModeData* RaceEntry() {
  auto& modes = GameData::ModesData().modes;
  if (modes.empty()) return nullptr;
  SessionData* s = SessionData::Instance();
  auto& stages = modes[0].stages;
  // Stage and race come from the session and may not fit the catalogue. The null then gives
  // callers one lap, no bots and no sprint.
  if (s->currentStage < 0 || s->currentStage >= static_cast<int>(stages.size())) return nullptr;
  auto& races = stages[s->currentStage].modesDatas;
  if (s->currentRace < 0 || s->currentRace >= static_cast<int>(races.size())) return nullptr;
  return &races[s->currentRace];
}
}  // namespace

bool RaceSettings::sprintMode() const {
  const ModeData* e = RaceEntry();
  return e && e->sprintMode;
}

int RaceSettings::lapsToFinish() const {
  const ModeData* e = RaceEntry();
  return e ? e->laps : 1;
}

int RaceSettings::botsCount() const {
  const ModeData* e = RaceEntry();
  return e ? e->botsCount : 0;
}
