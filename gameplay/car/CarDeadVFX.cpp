/*
 * Switches a car's effect objects through one gate, SetVFX, which can refuse to turn an effect on
 * but not to turn it off. CarHealth calls Smoke and Fire as health falls, Explosion on the wreck
 * and Reset on a repair.
 */
#include "gameplay/car/CarDeadVFX.h"

#include "platform/audio.h"
#include "platform/vehicle.h"
#include "state/GameData.h"

void CarDeadVFX::OnCreate() {
  Reset();
}

void CarDeadVFX::SetVFX(dm::GameObject* vfx, bool state) {
  if (!vfx || vfx->activeSelf() == state) return;
  if (state && (carInWater || GameData::GraphicQuality() == 0)) return;
  vfx->SetActive(state);
}

void CarDeadVFX::Reset() {
  SetVFX(FireFX.get(), false);
  SetVFX(SmokeFX.get(), false);
  SetVFX(ExplosionFX.get(), false);
}

void CarDeadVFX::Fire(bool state) {
  // At 20 percent health or less DamageCar calls Smoke and then Fire, so smoke lit a moment before
  // goes out again here.
  if (state) SetVFX(SmokeFX.get(), false);
  SetVFX(FireFX.get(), state);
}

void CarDeadVFX::Smoke(bool state) {
  SetVFX(SmokeFX.get(), state);
}

void CarDeadVFX::Explosion(bool state) {
  SetVFX(GlassShatterFX.get(), state);
  SetVFX(ExplosionFX.get(), state);
  if (!state) return;
  // The sound is heard at any graphics quality and under water too.
  dm::AudioSource settings;
  settings.minDistance = 0;
  settings.maxDistance = 25;
  settings.volume = 1;
  settings.rolloff = dm::AudioRolloff::Linear;
  settings.group = dm::AudioGroup::Vehicle;
  // Without a vehicle above this object, the sound plays from here instead.
  auto* vc = gameObject()->GetComponentInParent<dm::VehicleController>();
  dm::Transform* car = vc ? vc->transform() : transform();
  dm::AudioSource::PlayOneShot(car, "Explosion AudioSource", explosionSound, settings);
}

void CarDeadVFX::CarInWater(bool state) {
  carInWater = state;
  if (!state) return;
  SetVFX(FireFX.get(), false);
  SetVFX(SmokeFX.get(), false);
  SetVFX(ExplosionFX.get(), false);
}
