// The list layout helpers: cells fitted to the panel, cells spread across a width at the end of
// the frame, and a list brought back to its start.
#include "frontend/widgets/GridReposer.h"
#include "tests/frontend/widgets/widgets_screen.h"

using namespace dm;
namespace drv = dm::ui::driver;

namespace {

using GridReposerTest = dmtest::WidgetsScreen;

TEST_F(GridReposerTest, GridReposerFitsCellsToThePanel) {
  // 500 wide panel, 120 wide cells: 4 per line.
  auto* grid = drv::Get<ui::Grid>("UI/Menu/List/Grid");
  EXPECT_EQ(grid->maxPerLine, 4);
  // Cell4 opens the second line: its x is back at 0 and its y is one 120 row down.
  EXPECT_EQ(drv::Find("UI/Menu/List/Grid/Cell4")->transform().localPosition(), (Vec3{0, -120, 0}));

  // The result is the number of whole cells that fit, but at least 1: 480 / 120 gives exactly 4,
  // 100 / 120 is raised from 0 to 1, and a cell size of 0 or less also gives 1.
  struct Case {
    float panel, cell;
    int want;
  };
  for (Case c :
       {Case{500, 120, 4}, Case{480, 120, 4}, Case{100, 120, 1}, Case{500, 0, 1}, Case{500, -5, 1}})
    EXPECT_EQ(GridReposer::CellsPerLine(c.panel, c.cell), c.want) << c.panel << "/" << c.cell;

  GameObject* go = CreateObject("Reposer");
  auto* r = go->AddComponent<GridReposer>();
  r->myGrid = grid;
  r->myScrollView = drv::Get<ui::ScrollView>("UI/Menu/List");
  int told = 0;
  // Subscribed before the first frame runs, because the fitting and its report happen in that
  // frame.
  r->OnReposed.Add([&](int n) { told = n; });
  Frames(1);
  EXPECT_EQ(told, 4);
}

TEST_F(GridReposerTest, RisizeGridSpreadsCellsAtTheEndOfTheFrame) {
  // The cases with several cells fit (offset + width - 160) / (elems - 1), cut to a whole number:
  // 410 / 4 gives 102. A single cell gets 0, and a narrow width is not clamped: -60 / 2 gives -30.
  struct Case {
    int offset, width, elems, want;
  };
  for (Case c :
       {Case{0, 560, 5, 100}, Case{10, 560, 5, 102}, Case{0, 560, 1, 0}, Case{0, 100, 3, -30}})
    EXPECT_EQ(RisizeGrid::CellWidth(c.offset, c.width, c.elems), c.want);

  GameObject* go = CreateObject("Resizer");
  auto* r = go->AddComponent<RisizeGrid>();
  r->grid = drv::Get<ui::Grid>("UI/Menu/List/Grid");
  GameObject* w = CreateObject("Width");
  r->widget = w->AddComponent<ui::Sprite>();
  r->widget->width = 560;
  Frames(1);
  EXPECT_FLOAT_EQ(r->grid->cellWidth, 100);
  r->elems = 1;
  r->ResizeMe();
  EXPECT_FLOAT_EQ(r->grid->cellWidth, 100);  // waits for the end of the frame
  Frames(1);
  EXPECT_FLOAT_EQ(r->grid->cellWidth, 0);
}

TEST_F(GridReposerTest, AScrollReposerBringsTheListBackAfterAFrame) {
  auto* sv = drv::Get<ui::ScrollView>("UI/Menu/List");
  // The move changes y alone, so y standing at 0 after the frame is what shows the reset.
  sv->MoveRelative({0, 300, 0});
  GameObject* list = drv::Find("UI/Menu/List");
  auto* rep = list->AddComponent<ScrollReposer>();
  rep->isDelay = true;
  Frames(1);
  EXPECT_EQ(list->transform().localPosition(), (Vec3{-300, 0, 0}));
  EXPECT_TRUE(rep->isReposed);
}

}  // namespace
