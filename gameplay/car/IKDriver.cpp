#include "gameplay/car/IKDriver.h"

void IKDriver::OnAnimatorIK(int) {}
