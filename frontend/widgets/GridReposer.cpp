/*
 * Computes grid cell sizes and counts from the measured width and puts scroll views back to their
 * start. The work runs when a component starts, or a frame step later where the layout has to
 * settle first.
 */
#include "frontend/widgets/GridReposer.h"

#include <cmath>
#include <limits>

int GridReposer::CellsPerLine(float panelWidth, float cellWidth) {
  // A zero cell width or a panel narrower than one cell still gives one cell per line: the
  // listeners divide by this number.
  if (!(cellWidth > 0) || !std::isfinite(panelWidth)) return 1;
  // A panel 1000 wide with cells of 300 holds 3 whole cells; the remainder stays empty.
  double n = std::trunc(static_cast<double>(panelWidth) / cellWidth);
  if (n < 1) return 1;
  // Converting a double beyond the int range is undefined in C++, so the count is capped first.
  if (n > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  return static_cast<int>(n);
}

void GridReposer::OnStart() {
  if (!myGrid) return;
  dm::ui::Panel* panel = myScrollView ? myScrollView->panel() : nullptr;
  float width = panel ? panel->width() : 0.0f;
  int perLine = CellsPerLine(width, myGrid->cellWidth);
  myGrid->maxPerLine = perLine;
  myGrid->Reposition();
  if (myScrollView) myScrollView->ResetPosition();
  OnReposed.Invoke(perLine);
}

int RisizeGrid::CellWidth(int offset, int width, int elems) {
  // A single cell has no gaps to share the width, and the division below would be by zero.
  if (elems == 1) return 0;
  // With offset 0, width 1160 and 5 elements this is 1000 / 4 = 250; integer division drops any
  // remainder.
  return (offset + width - 160) / (elems - 1);
}

void RisizeGrid::ResizeMe() {
  StartRoutine(ResizeAtEndOfFrame());
}

dm::Routine RisizeGrid::ResizeAtEndOfFrame() {
  co_await dm::EndOfFrame();
  if (!grid || !widget) co_return;
  grid->cellWidth = static_cast<float>(CellWidth(offset, static_cast<int>(widget->width), elems));
  grid->Reposition();
}

void ScrollReposer::OnStart() {
  // Once reset, the view keeps its position unless isRepeat asks for another reset.
  if (isReposed && !isRepeat) return;
  if (auto* sv = GetComponent<dm::ui::ScrollView>()) sv->ResetPosition();
  if (isDelay) StartRoutine(ResetNextFrame());
  isReposed = true;
}

dm::Routine ScrollReposer::ResetNextFrame() {
  co_await dm::NextFrame();
  if (auto* sv = GetComponent<dm::ui::ScrollView>()) sv->ResetPosition();
}
