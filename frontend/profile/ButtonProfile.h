// The profile widget of a screen's top panel: the player's name, avatar, level and experience
// bar, with the premium border and the double-experience arrow. A tap opens the profile popup
// where the scene has one.
#pragma once

#include "platform/engine.h"
#include "platform/ui.h"

class ButtonProfile : public dm::Component, public dm::ui::ClickHandler {
 public:
  dm::Ref<dm::GameObject> arrowX2;
  dm::Ref<dm::ui::Label> mainName;
  dm::Ref<dm::ui::Sprite> mainAva;
  dm::Ref<dm::ui::Sprite> border1;
  dm::Ref<dm::ui::Sprite> border2;
  dm::Color color1top = dm::Color::White();
  dm::Color color1down = dm::Color::White();
  dm::Color color2top = dm::Color::White();
  dm::Color color2down = dm::Color::White();
  dm::Color colorDisableTop = dm::Color::White();
  dm::Color colorDisableDown = dm::Color::White();
  dm::Ref<dm::ui::Label> levelText;
  dm::Ref<dm::ui::Label> expText;
  dm::Ref<dm::ui::Sprite> expFill;
  float tmpExp = 0;  // the total experience last shown

  // border: the premium frame; arrow: double experience (either shows the arrow).
  void SetPrem(bool border, bool arrow);
  void UpdateNameGUI();
  void UpdateAvaGUI();
  void UpdateExpGUI();
  void OpenProfile();

  void OnClick() override { OpenProfile(); }
  void OnStart() override;
  void OnUpdate() override;
};
