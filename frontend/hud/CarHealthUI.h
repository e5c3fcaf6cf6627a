// The player car's health and nitro bars with their two repair buttons.
#pragma once

#include "gameplay/car/PlayerHealthBar.h"
#include "platform/engine.h"
#include "platform/ui.h"
#include "platform/vehicle.h"

class ButtonRepair : public dm::Component {
 public:
  dm::Ref<dm::GameObject> btnOff;
  dm::Ref<dm::GameObject> btnCoins;
  dm::Ref<dm::GameObject> btnAds;
  int price = 300;
  dm::Ref<dm::ui::Label> coinsPrice;
  dm::Ref<dm::ui::Label> coinsPriceOff;

  void TryRepair();
  void UpdateStatus(float fill);

  void OnStart() override;
};

class CarHealthUI : public PlayerHealthBar {
 public:
  // The scene's instance; every static entry point does nothing without it.
  static dm::Ref<CarHealthUI> UIManager;
  // The object that carries the instance.
  static dm::Ref<dm::GameObject> Instance;

  dm::Ref<dm::ui::Sprite> CarHealthSlider;
  dm::Ref<dm::ui::Sprite> CarNitroSlider;
  dm::Ref<dm::ui::Slider> CarNitroSlider2;
  dm::Ref<dm::ui::Widget> glow;
  dm::Ref<dm::ui::ParticleEffect> particleNitro;
  dm::Ref<dm::GameObject> warningSign;
  dm::Ref<ButtonRepair> btnRepair;
  dm::Ref<ButtonRepair> btnRepairShort;
  dm::ui::Gradient hpColorGradient;
  dm::Color color_4{1, 0, 0, 1};
  dm::Color color_3{1, 0.25f, 0.25f, 1};
  dm::Color color_2{1, 0.5f, 0.5f, 1};
  dm::Color color_1{1, 0.75f, 0.75f, 1};
  dm::Color color_default{1, 1, 1, 1};
  dm::Ref<dm::VehicleController> controllerV3;

  static void UpdateCarHealthUI(float carHp, float maxHp);
  static void SetLongOrShortRepairButton(bool isLong);
  static void UpdateCarDamageDiagram(int front_stage, int back_stage, int left_stage,
                                     int right_stage);
  void UpdateDiagramPartColor(dm::ui::Widget* img, int stage);
  // The car's health as the car reports it (UpdateCarHealthUI).
  void ShowCarHealth(float carHp, float maxHp) override;

  // The nitro bars, each frame after everything moved; and the repair button the mobile
  // controls' layout asks for.
  void OnLateUpdate() override;
  void OnCreate() override;
  void OnDestroy() override;
};
