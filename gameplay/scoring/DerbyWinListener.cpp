/*
 * Ties the listener to the derby's end event while enabled; AddVal then decides whether that derby
 * counts.
 */
#include "gameplay/scoring/DerbyWinListener.h"

#include "gameplay/modes/DerbyManager.h"

void DerbyWinListener::OnEnable() {
  token_ = DerbyManager::OnDerbyWin.Add(this, [this](float p) { AddVal(p); });
}

void DerbyWinListener::OnDisable() {
  DerbyManager::OnDerbyWin.Remove(token_);
}
