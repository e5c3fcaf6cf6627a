#include "gameplay/car/TmpDriverControl.h"

void TmpDriverControl::OnUpdate() {}
