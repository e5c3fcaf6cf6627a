#include "frontend/hud/GameOverPanel.h"

void GameOverPanel::ShowGameOver(bool /*isWin*/, int /*stars*/, int /*oldStars*/) {}
void GameOverPanel::SetOfflineRaceCompleted(int /*stars*/, int /*oldStars*/) {}
void GameOverPanel::SetOnlineRaceCompleted(int /*place*/) {}
void GameOverPanel::SetDerbyCompleted() {}
void GameOverPanel::OnCreate() {}
void GameOverPanel::OnDestroy() {}
dm::Routine GameOverPanel::Results(bool /*isWin*/, int /*stars*/, int /*oldStars*/) {
  co_return;
}
void GameOverPanel::PlaceCarForShow(bool /*isWin*/) {}
void GameOverPanel::FillTrickRows(float& /*x*/) {}
