/*
 * A click adds `amount`, 20 by default, to the experience total.
 */
#include "frontend/devtools/ButtonCheatExp.h"

#include "state/GameData.h"

void ButtonCheatExp::OnClick() {
  GameData::AddExp(amount);
}
