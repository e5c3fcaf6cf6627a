/*
 * A click credits `amount` coins, 20 by default, through the CurrencyManager.
 */
#include "frontend/devtools/ButtonCheatCoins.h"

#include "state/CurrencyManager.h"

void ButtonCheatCoins::OnClick() {
  CurrencyManager::Instance()->AddCoins(amount);
}
