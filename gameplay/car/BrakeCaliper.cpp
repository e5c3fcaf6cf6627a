#include "gameplay/car/BrakeCaliper.h"

void BrakeCaliper::OnStart() {}
