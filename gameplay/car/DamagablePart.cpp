#include "gameplay/car/DamagablePart.h"

void DamagablePart::OnCollision(float) {}
void DamagablePart::Repair() {}
void DamagablePart::Deactivate() {}
void DamagablePart::OnStart() {}
