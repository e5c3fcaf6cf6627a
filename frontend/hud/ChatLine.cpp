/*
 * Writes one chat line into its label, which is looked up among the children when none is set.
 */
#include "frontend/hud/ChatLine.h"

void ChatLine::Line(const std::string& line) {
  if (text) text->text = line;
}

void ChatLine::OnCreate() {
  if (!text) text = GetComponentInChildren<dm::ui::Label>(true);
}
