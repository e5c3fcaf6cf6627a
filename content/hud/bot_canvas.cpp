// The plate over every car: health bar, leader mark, nickname, level and avatar.
#include <string>

#include "content/hud/match_ui_parts.h"
#include "content/screen_parts.h"
#include "frontend/hud/BotHPSlider.h"
#include "frontend/hud/MatchButtons.h"
#include "platform/engine.h"
#include "platform/ui.h"

using namespace dm;

namespace match_ui {

using screen::Node;
using screen::Picture;
using screen::Text;

GameObject* BuildBotCanvas() {
  GameObject* go = CreateObject("BotCanvas");
  auto* follow = go->AddComponent<ui::WorldFollow>();
  follow->worldOffset = Vec3{0, 2.2f, 0};
  auto* bar = go->AddComponent<BotHPSlider>();
  // Everything under one child: the plate's follower shows and hides that child as the car comes
  // and goes off screen, and never touches the crown, the badge or the bar themselves.
  GameObject* plate = Node("Plate", go);
  bar->SliderBack = Node("SliderBack", plate);
  Picture(bar->SliderBack.get(), 80, 10, 1);
  bar->SliderFill = Node("SliderFill", plate);
  auto* slider = bar->SliderFill->AddComponent<ui::Slider>();
  slider->width = 80;
  slider->height = 10;
  bar->_slider = slider;
  bar->_fillImage = Picture(Node("Fill", bar->SliderFill.get()), 80, 10, 3);
  bar->_fillImage->color = Color{0.3f, 0.9f, 0.3f, 1};
  bar->_fillImage->type = ui::Sprite::Type::Filled;
  slider->foreground = bar->_fillImage;
  bar->_damageImage = Picture(Node("Damage", bar->SliderFill.get()), 80, 10, 2);
  bar->_damageImage->type = ui::Sprite::Type::Filled;
  bar->hpColorGradient = ui::Gradient(
      {{0.0f, Color{1, 0, 0, 1}}, {0.5f, Color{1, 1, 0, 1}}, {1.0f, Color{0, 1, 0, 1}}});
  bar->_leaderMark = Node("Leader", plate, {0, 30, 0});
  bar->_nickName = Text(plate, "Nick", "", {0, 16, 0});
  bar->_levelObject = Node("LevelBadge", plate, {-50, 0, 0});
  bar->_level = Text(bar->_levelObject.get(), "Level", "");
  bar->_avatar = Picture(Node("Avatar", plate, {50, 0, 0}), 20, 20, 2);
  return go;
}

}  // namespace match_ui
