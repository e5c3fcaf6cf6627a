#include "gameplay/car/DamagableWindow.h"

void DamagableWindow::OnCollision(float) {}
void DamagableWindow::Repair() {}
bool DamagableWindow::IsCracked() const {
  return false;
}
void DamagableWindow::OnCreate() {}
