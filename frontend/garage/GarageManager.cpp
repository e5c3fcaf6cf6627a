#include "frontend/garage/GarageManager.h"

#include "frontend/widgets/CustomButton.h"

dm::Ref<GarageManager> GarageManager::Instance;

namespace {
void ForgetGarage() {
  GarageManager::Instance.reset();
}
// A new engine starts without the last run's garage.
[[maybe_unused]] const bool kResetRegistered = (dm::RegisterEngineReset(&ForgetGarage), true);
}  // namespace

void GarageManager::OnCreate() {
  Instance = this;
}

void GarageManager::SendListenerToDriveToGame(std::function<void()> action) {
  if (!btnDriveToGame) return;
  btnDriveToGame->myClickEvent.Clear();
  btnDriveToGame->myClickEvent.Add(this, std::move(action));
}
