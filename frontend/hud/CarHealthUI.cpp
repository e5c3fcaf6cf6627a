/*
 * Drives the player's on-screen health and nitro bars and sells the repair. Health is pushed in
 * through ShowCarHealth, which fills and colours the bar and passes the same fraction to both
 * repair buttons, so their price and look follow each report. Nitro is polled instead, once a
 * frame in OnLateUpdate, from the car's own counters. The static calls reach the instance through
 * UIManager, which OnCreate sets. A tap ends in TryRepair, which acts on whichever look
 * UpdateStatus last showed.
 */
#include "frontend/hud/CarHealthUI.h"

#include "frontend/hud/MatchLinks.h"
#include "gameplay/car/CarStats.h"
#include "platform/sound.h"
#include "state/AdsManager.h"
#include "state/CurrencyManager.h"
#include "state/GameConstants.h"
#include "state/SessionData.h"

dm::Ref<CarHealthUI> CarHealthUI::UIManager;
dm::Ref<dm::GameObject> CarHealthUI::Instance;

namespace {
void ForgetBars() {
  CarHealthUI::UIManager.reset();
  CarHealthUI::Instance.reset();
}
// A new engine starts without the last run's bars.
[[maybe_unused]] const bool kResetRegistered = (dm::RegisterEngineReset(&ForgetBars), true);
}  // namespace

void CarHealthUI::OnCreate() {
  UIManager = this;
  Instance = gameObject();
  Current = this;
}

void CarHealthUI::ShowCarHealth(float carHp, float maxHp) {
  UpdateCarHealthUI(carHp, maxHp);
}

void CarHealthUI::OnDestroy() {}

void CarHealthUI::OnLateUpdate() {
  // The kit's mobile layouts: the touch-screen and tilt controls leave room for the long repair
  // button, the steering wheel for the short one; the joystick says nothing.
  const dm::VehicleSettings& settings = dm::VehicleSettings::Instance();
  if (settings.mobileControllerEnabled) {
    if (settings.mobileController == dm::MobileController::TouchScreen ||
        settings.mobileController == dm::MobileController::Gyro)
      SetLongOrShortRepairButton(true);
    else if (settings.mobileController == dm::MobileController::SteeringWheel)
      SetLongOrShortRepairButton(false);
  }

  if (!controllerV3) controllerV3 = MatchLinks::PlayerCar();
  dm::VehicleController* car = controllerV3.get();
  if (!car) return;
  // The bar spans the range from 5 up to NoSFull: with NoSFull 100 and NoS 52.5 the fraction is
  // 47.5 / 95 = 0.5. A NoSFull of exactly 5 gives 0 instead of a division by zero.
  float full = car->NoSFull - 5;
  float fraction = full != 0 ? (car->NoS - 5) / full : 0;
  if (CarNitroSlider) CarNitroSlider->SetFillAmount(fraction);
  if (dm::ui::Slider* slider = CarNitroSlider2.get()) {
    dm::ui::ParticleEffect* sparks = particleNitro.get();
    if (car->usingNitro) {
      if (sparks) {
        sparks->loop = true;
        if (!sparks->isPlaying()) sparks->Play();
      }
      // Restarted every frame: the glow holds while the nitro burns.
      if (glow) dm::ui::TweenAlpha::Begin(glow->gameObject(), 0.1f, 1);
    } else {
      if (sparks) {
        sparks->loop = false;
        if (sparks->isPlaying()) sparks->Stop();
      }
      if (glow) {
        // This branch runs every frame while the nitro is off, so a fade begins only when none is
        // already playing towards 0 and the glow is still visible; beginning one each frame would
        // keep it from finishing.
        auto* fade = glow->gameObject()->GetComponent<dm::ui::TweenAlpha>();
        if (!fade || fade->to != 0 || !fade->isPlaying())
          if (glow->alpha() != 0) dm::ui::TweenAlpha::Begin(glow->gameObject(), 1, 0);
      }
    }
    slider->SetValue(fraction);
  }
}

void CarHealthUI::UpdateCarHealthUI(float carHp, float maxHp) {
  CarHealthUI* ui = UIManager.get();
  if (!ui || !ui->CarHealthSlider) return;
  // A maxHp of zero or less counts as an empty bar. The fill is read back from the sprite, so the
  // colour, the warning (on at 20% and below) and both prices follow what the bar holds.
  ui->CarHealthSlider->SetFillAmount(maxHp > 0 ? carHp / maxHp : 0);
  float fill = ui->CarHealthSlider->fillAmount();
  ui->CarHealthSlider->color = ui->hpColorGradient.Evaluate(fill);
  if (ui->warningSign) ui->warningSign->SetActive(fill <= 0.2f);
  if (ui->btnRepair) ui->btnRepair->UpdateStatus(fill);
  if (ui->btnRepairShort) ui->btnRepairShort->UpdateStatus(fill);
}

void CarHealthUI::SetLongOrShortRepairButton(bool isLong) {
  CarHealthUI* ui = UIManager.get();
  if (!ui) return;
  // OnLateUpdate may ask for this every frame, so an object is switched only when its state really
  // changes.
  auto set = [](const dm::Ref<ButtonRepair>& b, bool on) {
    if (b && b->gameObject()->activeSelf() != on) b->gameObject()->SetActive(on);
  };
  set(ui->btnRepair, isLong);
  set(ui->btnRepairShort, !isLong);
}

void CarHealthUI::UpdateCarDamageDiagram(int, int, int, int) {}

void CarHealthUI::UpdateDiagramPartColor(dm::ui::Widget* img, int stage) {
  if (!img) return;
  // The index is the stage: 0 is the default colour and 4 the strongest red. A stage outside 0 to
  // 4 leaves the colour as it was.
  const dm::Color* colors[] = {&color_default, &color_1, &color_2, &color_3, &color_4};
  if (stage >= 0 && stage <= 4) img->color = *colors[stage];
}

// The repair buttons: the price scales with the car's catalogue price and the damage, or is the
// flat price when the car's entry is not known.
void ButtonRepair::OnStart() {
  UpdateStatus(1);
}

void ButtonRepair::UpdateStatus(float fill) {
  price = GameConstants::priceRepair;
  // The repair costs 30% of the catalogue price times the missing health, cut to whole coins: a
  // car priced 10000 at fill 0.5 costs 0.5 * 3000 = 1500.
  if (dm::VehicleController* car = MatchLinks::PlayerCar())
    if (CarStats* stats = car->GetComponent<CarStats>(); stats && !stats->myInfo.prefabName.empty())
      price = static_cast<int>((1 - fill) * (static_cast<float>(stats->myInfo.price) * 0.3f));
  if (coinsPrice) coinsPrice->text = std::to_string(price);
  if (coinsPriceOff) coinsPriceOff->text = std::to_string(price);
  enum Look { Off, Coins, Ads } look = Off;
  // Above 90% health nothing is offered. Otherwise coins come first, and the ad stands in only
  // offline when the player cannot pay; online, an unaffordable repair stays off.
  if (fill <= 0.9f) {
    if (CurrencyManager::Instance()->CanBuy(price))
      look = Coins;
    else if (!SessionData::Instance()->MultiplayerMode)
      look = Ads;
  }
  auto set = [](const dm::Ref<dm::GameObject>& go, bool on) {
    if (go && go->activeSelf() != on) go->SetActive(on);
  };
  set(btnOff, look == Off);
  set(btnCoins, look == Coins);
  set(btnAds, look == Ads);
}

void ButtonRepair::TryRepair() {
  // A wrecked car is not repaired, so the repair is not sold either.
  if (!MatchLinks::PlayerCarAlive()) return;
  // Both ways of paying share this step, which also refills the nitro. It captures nothing, so the
  // ad call can run it later without relying on this button still being there.
  auto repair = [] {
    MatchLinks::RepairPlayerCar();
    if (dm::VehicleController* car = MatchLinks::PlayerCar()) car->NoS = car->NoSFull;
    dm::Sound::PlayUISound("UI_repair", 1);
  };
  if (btnOff && btnOff->activeSelf()) return;
  // The visible button decides how the repair is paid, and the amount spent is the price
  // UpdateStatus stored along with that look.
  if (btnCoins && btnCoins->activeSelf()) {
    CurrencyManager::Instance()->SpendCoins(price);
    repair();
  } else if (btnAds && btnAds->activeSelf()) {
    AdsManager::ShowRewarded(repair, AdsManager::Repair);
  }
}
