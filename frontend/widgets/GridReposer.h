// Components that fit the grids and scroll views of the menus to the screen they are shown on.
#pragma once

#include "platform/engine.h"
#include "platform/ui.h"

// Fits as many cells per line as the scroll view's panel is wide, then tells who listens.
class GridReposer : public dm::Component {
 public:
  dm::Ref<dm::ui::Grid> myGrid;
  dm::Ref<dm::ui::ScrollView> myScrollView;
  dm::Event<int> OnReposed;

  // Cells per line for a panel width; at least one.
  static int CellsPerLine(float panelWidth, float cellWidth);
  void OnStart() override;
};

// Spreads `elems` cells across a widget's width.
class RisizeGrid : public dm::Component {
 public:
  int elems = 5;
  int offset = 0;
  dm::Ref<dm::ui::Grid> grid;
  dm::Ref<dm::ui::Widget> widget;

  static int CellWidth(int offset, int width, int elems);
  // Screen handler; the width is measured once the frame's layout is done.
  void ResizeMe();
  void OnStart() override { ResizeMe(); }

 private:
  dm::Routine ResizeAtEndOfFrame();
};

// Puts the scroll view on its object back to its start when the screen first shows.
class ScrollReposer : public dm::Component {
 public:
  bool isDelay = false;
  bool isRepeat = false;
  bool isReposed = false;
  void OnStart() override;

 private:
  dm::Routine ResetNextFrame();
};
