#include "gameplay/car/CarManeken.h"

using namespace dm;

float CarManeken::EjectedDriverHideTime = 3;

void CarManeken::EjectDriver() {}
void CarManeken::HideDriver() {}
Routine CarManeken::EnableRag() {
  co_return;
}
void CarManeken::OnUpdate() {}
void CarManeken::OnLateUpdate() {}
