#include "gameplay/car/FixCarLightsMaterial.h"

void FixCarLightsMaterial::OnCreate() {}
