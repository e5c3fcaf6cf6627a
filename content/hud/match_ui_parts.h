// The pieces the match screens ("MatchUI") are assembled from: one builder per screen, each in the
// file named after it, and the small parts they share.
#pragma once

#include <functional>
#include <string>

#include "platform/engine.h"

namespace dm::ui {
class Grid;
}  // namespace dm::ui

class BonusTargetItem;
class CustomButton;
class Goal;
class InGameGUI;

namespace match_ui {

// Template paths of the bonus-target rows (registered by RegisterHudContent).
inline const std::string kHudRow = "UI/Match/HudTargetRow";
inline const std::string kPauseRow = "UI/Match/PauseTargetRow";
inline const std::string kStartRow = "UI/Match/StartTargetRow";

// A game button whose click runs `fn` at once (no pop, so the effect lands in the same frame).
CustomButton* Button(dm::GameObject* parent, const std::string& name, dm::Vec3 pos,
                     std::function<void()> fn, float w = 160, float h = 60, int depth = 5);
// Appear-and-fade tweens of a notice.
void NoticeTweens(dm::GameObject* go);
dm::ui::Grid* Grid(dm::GameObject* go, float cellHeight);
Goal* GoalRow(dm::GameObject* parent, const std::string& name, dm::Vec3 pos);
BonusTargetItem* TargetRow(const std::string& name, bool withRewards, bool withCollect,
                           bool withPauseButton);

// The screens under the UI root, in the order the root builds them.
void BuildHud(dm::GameObject* root, InGameGUI* gui);
// The combo display, inside the HUD.
void BuildComboPanel(dm::GameObject* hud);
void BuildStartPanel(dm::GameObject* root, InGameGUI* gui);
void BuildPause(dm::GameObject* root, InGameGUI* gui);
void BuildResults(dm::GameObject* root, InGameGUI* gui);
void BuildSplash(dm::GameObject* root, InGameGUI* gui);
// The online pieces: the player list, the chat, the ready toggle.
void BuildOnlineHud(dm::GameObject* root, InGameGUI* gui);
// The chat's scene view id, the same on every client (below the arena machines' ids).
inline constexpr int kChatViewId = 1;
// The "BotCanvas" template.
dm::GameObject* BuildBotCanvas();
// The race's next-gate marker ("UI/RaceIndicator"): an icon over the gate, an arrow at the
// screen's edge while the gate is out of view.
dm::GameObject* BuildRaceIndicator();
// Free ride's coin marker ("UI/FreemodeIndicator") and the mark on every derby opponent
// ("UI/DerbyIndicator"), each with the same two looks.
dm::GameObject* BuildFreemodeIndicator();
dm::GameObject* BuildDerbyIndicator();

}  // namespace match_ui
