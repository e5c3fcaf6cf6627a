/*
 * A click overwrites one saved race's goal, then saves at once.
 */
#include "frontend/devtools/ButtonTest.h"

#include "state/GameData.h"

void ButtonTest::OnClick() {
  GameData::SavedValues().GetRace(2, 1, 1).goal = 2;
  GameData::Save();
}
