/*
 * Builds small widget trees in a test engine and checks what a player would see and touch: text
 * formats, tweens, hit testing, dragging, layout, typing, and marks that follow points in the
 * world. The fixture makes a fresh "UI" root on a 1280 by 720 screen, and most pixel numbers below
 * rest on that size. Taps, drags and typing go in through the driver, pointer and keyboard
 * helpers, which pick the receiver by depth, clipping and selection. Anything that moves over time
 * is checked after stepping a counted number of frames, so the expected values follow from frame
 * arithmetic. Layout is asked for by an explicit Reposition call before positions are read.
 */
#include "platform/ui.h"

#include <cmath>
#include <string>
#include <vector>

#include "platform/camera.h"
#include "tests/support/engine_fixture.h"

using namespace dm;
using namespace dm::ui;

namespace {

class UiTest : public dmtest::EngineTest {
 protected:
  // The base set-up runs first, as the objects made here belong to its engine. The pointer is
  // reset so that a press or drag from an earlier test cannot leak into this one. The root's name
  // is the first part of the driver paths such as "UI/Btn".
  void SetUp() override {
    EngineTest::SetUp();
    Screen::SetSize(1280, 720);
    pointer::Reset();
    root = CreateObject("UI");
    root->AddComponent<Root>();
  }
  // A button-sized widget with a hit area that counts its clicks.
  GameObject* MakeButton(const std::string& name, Transform* parent, Vec3 pos, int* clicks,
                         int depth = 0) {
    // A null parent means the UI root. Position is local to the parent, so inside a panel it moves
    // with that panel.
    GameObject* go = CreateObject(name, parent ? parent : &root->transform());
    go->transform().SetLocalPosition(pos);
    auto* w = go->AddComponent<Sprite>();
    w->width = 100;
    w->height = 50;
    w->depth = depth;
    go->AddComponent<HitArea>();
    auto* b = go->AddComponent<Button>();
    // The listener keeps the raw pointer, so the counter must outlive the last tap on the button.
    // With a null counter the button still takes taps but has no listener.
    if (clicks) b->onClick.Add([clicks] { ++*clicks; });
    return go;
  }
  GameObject* root = nullptr;
};

// Halves round away from zero, so 2.5 gives 3 and -2.5 gives -3. A "0" place is printed even when
// it is zero and a "#" place is dropped then: 7 gives "7.0" with "0.0" but "7" with "0.#".
TEST(UiFormat, NumbersAndTimeSpans) {
  struct Case {
    double v;
    const char* fmt;
    const char* want;
  };
  for (const Case& c : std::vector<Case>{{2.5, "0", "3"},
                                         {-2.5, "0", "-3"},
                                         {1234.4, "0", "1234"},
                                         {0.04, "0", "0"},
                                         {12.25, "0.0", "12.3"},
                                         {7, "0.0", "7.0"},
                                         {7.5, "0.#", "7.5"},
                                         {7, "0.#", "7"},
                                         {0.5, "#", "1"},
                                         {3.5, "", "3.5"},
                                         {12, "", "12"}})
    EXPECT_EQ(format::Number(c.v, c.fmt), c.want) << c.v << " " << c.fmt;

  struct Span {
    double s;
    const char* fmt;
    const char* want;
  };
  // Parts are cut, not rounded: 65.257 s is 1 minute, 5 seconds and 25 hundredths, where rounding
  // would give 26. A negative span loses its sign, and a huge one has to give zeros instead of
  // overflowing an integer.
  for (const Span& c : std::vector<Span>{{65.257, "mm\\:ss\\:ff", "01:05:25"},
                                         {0, "mm\\:ss\\:ff", "00:00:00"},
                                         {3725, "hh\\:mm\\:ss", "01:02:05"},
                                         {14400, "hh\\:mm\\:ss", "04:00:00"},
                                         {1800, "mm\\:ss", "30:00"},
                                         // Minutes are the clock's, not the total.
                                         {3661, "mm\\:ss", "01:01"},
                                         {-5.5, "mm\\:ss", "00:05"},
                                         {1e300, "ss", "00"}})
    EXPECT_EQ(format::TimeSpan(c.s, c.fmt), c.want) << c.s << " " << c.fmt;
}

TEST(UiFormat, CurvesAndGradientsInterpolateBetweenKeys) {
  // At 0.25 the curve is halfway between the keys at 0 and 0.5, so it gives 0.5. Past the last key
  // it holds that key's value.
  Curve c({{0, 0}, {0.5f, 1}, {1, 0}});
  EXPECT_FLOAT_EQ(c.Evaluate(0.25f), 0.5f);
  EXPECT_FLOAT_EQ(c.Evaluate(2), 0);
  EXPECT_FLOAT_EQ(Curve::EaseInOut().Evaluate(0.5f), 0.5f);
  // The keys are handed over in reverse order on purpose: times below 0 must still give the colour
  // of the key at 0, and NaN, which compares false with every key, must give it too.
  Gradient g({{1, Color::Green()}, {0, Color::Red()}});
  EXPECT_EQ(g.Evaluate(0.5f), (Color{0.5f, 0.5f, 0, 1}));
  EXPECT_EQ(g.Evaluate(-1), Color::Red());
  EXPECT_EQ(g.Evaluate(std::nanf("")), Color::Red());
}

TEST(UiFormat, MarkupIsStrippedForReading) {
  EXPECT_EQ(Bold("GO"), "[b]GO[/b]");
  // A bracket that forms no known tag is ordinary text. A colour needs six hex digits, so
  // "[12345]" with its five stays as it is.
  EXPECT_EQ(StripMarkup("[b]Win[/b] [ff0000]red[-] [x]"), "Win red [x]");
  EXPECT_EQ(StripMarkup("[12345]"), "[12345]");
}

TEST(UiFormat, EscapedTextReadsAsTypedAndOpensNoTag) {
  // A lone "[" is the tight case: it is escaped to "[[" and Bold puts "[/b]" right behind it,
  // giving "[[[/b]". Read from the left, the pair must become one bracket before the closing tag
  // is looked for.
  for (std::string nick : {"[b]Boss[/b]", "[ff0000]red[-]", "[[", "a[b", "plain", "[", ""}) {
    std::string line = Bold(EscapeMarkup(nick)) + ": hi";
    EXPECT_EQ(StripMarkup(line), nick + ": hi") << nick;
  }
  EXPECT_EQ(EscapeMarkup("[b]"), "[[b]");
}

TEST_F(UiTest, AlphaTweenRunsForwardReverseAndFinishesOnce) {
  GameObject* go = CreateObject("Fade", &root->transform());
  auto* w = go->AddComponent<Sprite>();
  auto* t = go->AddComponent<TweenAlpha>();
  t->from = 0;
  t->to = 1;
  t->duration = 0.25f;
  int finished = 0;
  // The counter shows that reaching an end notifies once per play, and the check inside shows that
  // a listener can ask which tween called it.
  t->onFinished.Add([&] {
    ++finished;
    EXPECT_EQ(Tweener::current(), t);
  });
  t->ResetToBeginning();
  t->PlayForward();
  EXPECT_FLOAT_EQ(w->alpha(), 0);  // readable at once
  // 14 of the 15 frames are 93% of the duration, so the alpha is high but the tween must still be
  // enabled.
  Frames(14);
  EXPECT_GT(w->alpha(), 0.8f);
  EXPECT_TRUE(t->enabled());
  Frames(1);  // 15 frames of 1/60 s = 0.25 s
  EXPECT_FLOAT_EQ(w->alpha(), 1);
  EXPECT_FALSE(t->enabled());
  EXPECT_EQ(finished, 1);
  Frames(5);
  EXPECT_EQ(finished, 1);

  // A finished tween has switched itself off. Toggle has to turn it round and enable it again, and
  // the second arrival, now at 0, counts as another finish.
  t->Toggle();  // plays back from the end
  EXPECT_EQ(t->direction(), Tweener::Direction::Reverse);
  Frames(15);
  EXPECT_FLOAT_EQ(w->alpha(), 0);
  EXPECT_EQ(finished, 2);

  t->Toggle();  // standing at 0: forward again
  EXPECT_EQ(t->direction(), Tweener::Direction::Forward);
  t->PlayReverse();
  t->ResetToBeginning();  // the beginning of a reverse play is the end value
  EXPECT_FLOAT_EQ(w->alpha(), 1);
}

TEST_F(UiTest, TweenTimeScaleAndDelay) {
  // With the time scale at 0, game time adds nothing per frame while real time still runs. The
  // first tween keeps its default of ignoring the scale; the second is told to obey it.
  engine().SetTimeScale(0);
  GameObject* a = CreateObject("Real", &root->transform());
  GameObject* b = CreateObject("Game", &root->transform());
  auto* ta = TweenScale::Begin(a, 0.5f, {2, 2, 2});
  ta->delay = 0.5f;
  ta->ResetToBeginning();
  auto* tb = TweenScale::Begin(b, 0.5f, {2, 2, 2});
  tb->ignoreTimeScale = false;
  // Half a second is 30 frames, so after 29 the scale is untouched. One more frame ends the delay,
  // and the 31 after it cover the 30 frames of the tween with one to spare.
  Frames(29);  // the delay
  EXPECT_EQ(a->transform().localScale(), Vec3::One());
  Frames(1);
  Frames(31);
  EXPECT_EQ(a->transform().localScale(), (Vec3{2, 2, 2}));
  EXPECT_EQ(b->transform().localScale(), Vec3::One());  // game time stands still
  engine().SetTimeScale(1);
  // The 61 frames spent at scale 0 must not count for this tween, so it needs its full 30 frames
  // from here.
  Frames(31);
  EXPECT_EQ(b->transform().localScale(), (Vec3{2, 2, 2}));
}

TEST_F(UiTest, FillPositionAndTransformTweens) {
  GameObject* bar = CreateObject("Bar", &root->transform());
  auto* s = bar->AddComponent<Sprite>();
  s->SetFillAmount(0);
  TweenFill::Begin(bar, 0.1f, 0.5f);
  GameObject* mover = CreateObject("Mover", &root->transform());
  TweenPosition::Begin(mover, 0.1f, {10, 20, 0});
  GameObject* dest = CreateObject("Dest");
  dest->transform().SetPosition({5, 0, 5});
  dest->transform().SetLocalScale({3, 3, 3});
  GameObject* cam = CreateObject("Cam");
  // The target is another object's transform, here one outside the UI root; both its position and
  // its scale have to be reached.
  TweenTransform::Begin(cam, 0.1f, dest);
  // 0.1 s is 6 frames, so 7 are enough for all three tweens.
  Frames(7);
  EXPECT_FLOAT_EQ(s->fillAmount(), 0.5f);
  EXPECT_EQ(mover->transform().localPosition(), (Vec3{10, 20, 0}));
  EXPECT_EQ(cam->transform().position(), (Vec3{5, 0, 5}));
  EXPECT_EQ(cam->transform().localScale(), (Vec3{3, 3, 3}));
  // The fill is a share of the bar, so 7 is held to 1.
  s->SetFillAmount(7);
  EXPECT_FLOAT_EQ(s->fillAmount(), 1);
}

TEST_F(UiTest, TapsGoToTheTopmostEnabledHitArea) {
  int under = 0, blocker = 0;
  GameObject* btn = MakeButton("Btn", nullptr, {0, 0, 0}, &under);
  // Tap answers whether the tap reached the named object, not whether anything was clicked.
  EXPECT_TRUE(driver::Tap("UI/Btn"));
  EXPECT_EQ(under, 1);

  // A full-screen locker above it swallows the tap.
  GameObject* lock = CreateObject("Locker", &root->transform());
  auto* lw = lock->AddComponent<Sprite>();
  lw->width = 2000;
  lw->height = 1000;
  lw->depth = 100;
  auto* area = lock->AddComponent<HitArea>();
  lock->AddComponent<Button>()->onClick.Add([&] { ++blocker; });
  // The tap is still delivered when it misses its aim: the locker covers the same point at depth
  // 100 against 0, so its own button gets the click.
  EXPECT_FALSE(driver::Tap("UI/Btn"));
  EXPECT_EQ(under, 1);
  EXPECT_EQ(blocker, 1);

  area->SetEnabled(false);  // a switched-off collider lets taps through
  EXPECT_TRUE(driver::Tap("UI/Btn"));
  // The locker is made inactive before its hit area is enabled again, so this tap shows that an
  // inactive object lets taps through whatever its components say.
  lock->SetActive(false);
  area->SetEnabled(true);
  EXPECT_TRUE(driver::Tap("UI/Btn"));
  EXPECT_EQ(under, 3);

  // A disabled toolkit button takes the tap but does nothing; a hidden one is not there.
  btn->GetComponent<Button>()->isEnabled = false;
  EXPECT_TRUE(driver::Tap("UI/Btn"));
  EXPECT_EQ(under, 3);
  btn->SetActive(false);
  EXPECT_FALSE(driver::Tap("UI/Btn"));
  EXPECT_FALSE(driver::Tap("UI/Nothing"));
}

TEST_F(UiTest, PanelDepthBeatsWidgetDepthAndClippingHides) {
  int low = 0, high = 0;
  GameObject* back = CreateObject("Back", &root->transform());
  back->AddComponent<Panel>()->depth = 0;
  GameObject* front = CreateObject("Front", &root->transform());
  front->AddComponent<Panel>()->depth = 1;
  // The widget depths are set against the panel depths: A has 50 in a panel of depth 0, B has 0 in
  // a panel of depth 1. B must win, because widget depth counts only between widgets of the same
  // panel.
  MakeButton("A", &back->transform(), {0, 0, 0}, &low, 50);
  MakeButton("B", &front->transform(), {0, 0, 0}, &high, 0);
  EXPECT_FALSE(driver::Tap("UI/Back/A"));
  EXPECT_EQ(high, 1);
  EXPECT_EQ(low, 0);

  // A clipping panel hides a child outside its region.
  auto* clip = back->GetComponent<Panel>();
  clip->clipping = Panel::Clipping::SoftClip;
  // The region is 300 wide and centred, so it spans -150 to 150. The far button covers 350 to 450
  // and lies wholly outside.
  clip->clipSize = {300, 300};
  // Raising this panel above the front one takes B out of the way, so A can be tapped again at the
  // end.
  clip->depth = 5;
  int outside = 0;
  MakeButton("Far", &back->transform(), {400, 0, 0}, &outside);
  EXPECT_FALSE(driver::Tap("UI/Back/Far"));
  EXPECT_EQ(outside, 0);
  EXPECT_TRUE(driver::Tap("UI/Back/A"));
}

// Counts the drag messages it gets.
struct DragProbe : Component, DragHandler, ClickHandler {
  int starts = 0, ends = 0, clicks = 0;
  // Sums the steps, so a test can compare the whole distance without knowing how many moves the
  // driver splits a drag into.
  Vec2 total;
  void OnDragStart() override { ++starts; }
  void OnDrag(Vec2 d) override { total += d; }
  void OnDragEnd() override { ++ends; }
  void OnClick() override { ++clicks; }
};

TEST_F(UiTest, DragIsNotAClickAndScrollViewsMoveTheirContent) {
  GameObject* go = MakeButton("Pad", nullptr, {0, 0, 0}, nullptr);
  auto* probe = go->AddComponent<DragProbe>();
  // The 40 px are far enough to count as a drag, and the release that ends it must then not be
  // taken for a click.
  EXPECT_TRUE(driver::Drag("UI/Pad", {40, 0}));
  EXPECT_EQ(probe->starts, 1);
  EXPECT_EQ(probe->ends, 1);
  EXPECT_EQ(probe->clicks, 0);
  EXPECT_NEAR(probe->total.x, 40, 1e-3);

  GameObject* sv = CreateObject("Scroll", &root->transform());
  auto* panel = sv->AddComponent<Panel>();
  panel->clipping = Panel::Clipping::SoftClip;
  panel->clipSize = {600, 200};
  panel->depth = 2;
  auto* view = sv->AddComponent<ScrollView>();
  view->movement = ScrollView::Movement::Horizontal;
  int finished = 0;
  view->onDragFinished.Add([&] { ++finished; });
  GameObject* tile = MakeButton("Tile", &sv->transform(), {0, 0, 0}, nullptr);
  // The tile takes the press itself, so it needs this component to hand the drag on to the scroll
  // view above it.
  auto* pass = tile->AddComponent<DragScrollView>();
  EXPECT_TRUE(driver::Drag("UI/Scroll/Tile", {-120, 30}));
  // Scrolling moves the panel's own transform and shifts its clip offset the other way. The
  // region's centre is the sum of both, -120 + 120 = 0, so the window stands still while the
  // content slides. The 30 px of vertical drag are dropped.
  EXPECT_NEAR(sv->transform().localPosition().x, -120, 1e-3);
  EXPECT_FLOAT_EQ(sv->transform().localPosition().y, 0);  // horizontal only
  EXPECT_NEAR(panel->clipOffset.x, 120, 1e-3);            // the region stays put
  EXPECT_NEAR(panel->regionCenter().x, 0, 1e-3);
  EXPECT_EQ(finished, 1);
  EXPECT_FLOAT_EQ(panel->width(), 600);
  // A reset must bring back the transform and the clip offset together; with just one of them the
  // window would be displaced.
  view->ResetPosition();
  EXPECT_EQ(sv->transform().localPosition(), Vec3::Zero());
  EXPECT_EQ(panel->clipOffset, (Vec2{0, 0}));

  pass->SetEnabled(false);  // muted: the row no longer scrolls
  driver::Drag("UI/Scroll/Tile", {-120, 0});
  EXPECT_EQ(sv->transform().localPosition(), Vec3::Zero());
}

TEST_F(UiTest, CenterOnChildSpringsToTheNearestTileAfterADrag) {
  GameObject* sv = CreateObject("Scroll", &root->transform());
  auto* panel = sv->AddComponent<Panel>();
  panel->clipping = Panel::Clipping::SoftClip;
  panel->clipSize = {300, 200};
  auto* view = sv->AddComponent<ScrollView>();
  GameObject* grid = CreateObject("Grid", &sv->transform());
  auto* g = grid->AddComponent<Grid>();
  g->cellWidth = 300;
  for (int i = 0; i < 3; ++i) CreateObject("T" + std::to_string(i), &grid->transform());
  // The tiles need their places, 0, 300 and 600, before the nearest one can be chosen.
  g->Reposition();
  auto* center = grid->AddComponent<CenterOnChild>();
  std::vector<std::string> centred;
  int snapped = 0;
  center->onCenter.Add([&](GameObject* c) { centred.push_back(c->name); });
  center->onFinished.Add([&] { ++snapped; });
  // The drag leaves the region's centre at 400 in the content, which is 400, 100 and 200 away from
  // the three tiles. The choice is announced at once, but onFinished waits until the spring has
  // come to rest.
  view->Drag({-400, 0});  // nearer the second tile (300) than the first or third
  ASSERT_EQ(centred, std::vector<std::string>{"T1"});
  EXPECT_EQ(snapped, 0);
  Frames(120);
  EXPECT_EQ(snapped, 1);
  // The spring has to land exactly on the tile, not merely near it, with the clip offset as its
  // mirror image.
  EXPECT_FLOAT_EQ(sv->transform().localPosition().x, -300);
  EXPECT_FLOAT_EQ(panel->clipOffset.x, 300);
  EXPECT_EQ(center->centeredObject()->name, "T1");
}

TEST_F(UiTest, GridsAndTablesLayOutActiveChildren) {
  GameObject* grid = CreateObject("Grid", &root->transform());
  auto* g = grid->AddComponent<Grid>();
  g->cellWidth = 100;
  g->cellHeight = 50;
  g->maxPerLine = 2;
  std::vector<GameObject*> cells;
  for (int i = 0; i < 4; ++i) cells.push_back(CreateObject("C", &grid->transform()));
  // A hidden cell takes no slot. The third cell moves up into the second place at x 100, and the
  // fourth starts the next line at y -50, since lines grow downwards.
  cells[1]->SetActive(false);
  int repos = 0;
  g->onReposition.Add([&] { ++repos; });
  g->Reposition();
  EXPECT_EQ(cells[0]->transform().localPosition(), (Vec3{0, 0, 0}));
  EXPECT_EQ(cells[2]->transform().localPosition(), (Vec3{100, 0, 0}));
  EXPECT_EQ(cells[3]->transform().localPosition(), (Vec3{0, -50, 0}));
  EXPECT_EQ(repos, 1);

  GameObject* table = CreateObject("Table", &root->transform());
  auto* t = table->AddComponent<Table>();
  t->columns = 2;
  std::vector<GameObject*> rows;
  for (int i = 0; i < 3; ++i) {
    rows.push_back(CreateObject("R", &table->transform()));
    auto* w = rows.back()->AddComponent<Label>();
    // The widths are 80, 100 and 120. Column 0 holds the first and third rows, so column 1 starts
    // at 120, a width set by a row that comes later; a table must measure all rows before placing
    // the first.
    w->width = 80 + 20 * i;
    w->height = 30;
  }
  t->Reposition();
  EXPECT_EQ(rows[1]->transform().localPosition(), (Vec3{120, 0, 0}));  // widest of column 0
  EXPECT_EQ(rows[2]->transform().localPosition(), (Vec3{0, -30, 0}));
}

TEST_F(UiTest, KeysGoingDownWhileTypingAreTheInputsAndTheGameSeesThemOtherwise) {
  GameObject* field = CreateObject("Chat", &root->transform());
  auto* input = field->AddComponent<InputField>();
  input->width = 300;
  field->AddComponent<HitArea>();
  int submits = 0;
  input->onSubmit.Add([&] { ++submits; });

  // This key goes down before the field is selected and stays down across the tap, which sets up
  // the release below.
  keyboard::KeyEvent("w", true);  // driving, nothing typed into
  EXPECT_TRUE(Input::GetKey("w"));
  EXPECT_TRUE(driver::Tap("UI/Chat"));
  // A key press and the text it produces arrive as separate calls. The press must be kept from the
  // game even though the letter comes through Type.
  keyboard::KeyEvent("r", true);
  keyboard::Type("r");
  EXPECT_FALSE(Input::GetKey("r")) << "a letter of the line is not the reset key";
  // Releases reach the game even while a field is selected; otherwise a key held when typing began
  // would stay down for the game.
  keyboard::KeyEvent("w", false);
  EXPECT_FALSE(Input::GetKey("w")) << "a key let go while typing is let go for the game too";
  keyboard::KeyEvent("r", false);
  keyboard::KeyEvent("backspace", true);
  EXPECT_EQ(input->value(), "");
  keyboard::Type("hi");
  // Enter submits and gives up the selection during its own press, yet that press still belongs to
  // the field and must not show up as a game key.
  keyboard::KeyEvent("enter", true);
  EXPECT_EQ(submits, 1);
  EXPECT_FALSE(Input::GetKey("enter"));
  keyboard::KeyEvent("enter", false);
  keyboard::KeyEvent("r", true);  // the line went: keys are the game's again
  EXPECT_TRUE(Input::GetKey("r"));
}

TEST_F(UiTest, InputsSlidersAndTheDriverReadOut) {
  GameObject* field = CreateObject("Name", &root->transform());
  auto* input = field->AddComponent<InputField>();
  input->width = 300;
  field->AddComponent<HitArea>();
  GameObject* text = CreateObject("Text", &field->transform());
  input->label = text->AddComponent<Label>();
  input->characterLimit = 5;
  int submits = 0, changes = 0;
  input->onSubmit.Add([&] { ++submits; });
  input->onChange.Add([&] { ++changes; });

  EXPECT_TRUE(driver::Tap("UI/Name"));  // a tap selects it for the keyboard
  EXPECT_TRUE(input->isSelected());
  keyboard::Type("Иван");
  // Four letters are in, so just the first of these three fits. Each Cyrillic letter takes two
  // bytes in UTF-8, and a limit counted in bytes would have stopped the name after two.
  keyboard::Type("ов!");  // five letters at most, counted as letters, not bytes
  EXPECT_EQ(input->value(), "Ивано");
  EXPECT_EQ(driver::Text("UI/Name/Text"), "Ивано");
  keyboard::Key("backspace");
  // Asked for the field itself, the driver gives the input's value; asked for the child, it gives
  // the label's text.
  EXPECT_EQ(driver::Text("UI/Name"), "Иван");
  keyboard::Key("enter");
  EXPECT_EQ(submits, 1);
  EXPECT_FALSE(input->isSelected());
  // The two typed pieces and the backspace make three changes; enter alters nothing and adds none.
  EXPECT_EQ(changes, 3);
  input->SetValue("PLAYER1");
  EXPECT_EQ(input->value(), "PLAYE");
  EXPECT_EQ(changes, 3);  // code sets do not notify
  // Typing into a full field succeeds as an action although the value stays the same.
  EXPECT_TRUE(driver::Type("UI/Name", "x"));
  EXPECT_EQ(input->value(), "PLAYE");

  GameObject* sl = CreateObject("Slider", &root->transform());
  // Moved up so that it does not lie over the name field at the centre.
  sl->transform().SetLocalPosition({0, 200, 0});
  auto* slider = sl->AddComponent<Slider>();
  slider->width = 200;
  slider->height = 40;
  sl->AddComponent<HitArea>();
  GameObject* fg = CreateObject("Fill", &sl->transform());
  slider->foreground = fg->AddComponent<Sprite>();
  std::vector<float> seen;
  slider->onChange.Add([&](ProgressBar* b) { seen.push_back(b->value()); });
  slider->SetValue(0.25f);
  EXPECT_TRUE(seen.empty());
  // The foreground's fill follows the value at once, with no frame in between, and a value set by
  // code is not announced to listeners.
  EXPECT_FLOAT_EQ(driver::Fill("UI/Slider/Fill"), 0.25f);
  // 50 px are a quarter of the 200 px width, and added to the 0.25 already set they give 0.5.
  EXPECT_TRUE(driver::Drag("UI/Slider", {50, 0}));
  ASSERT_FALSE(seen.empty());
  EXPECT_NEAR(slider->value(), 0.5f, 1e-3);

  // Alpha multiplies down the tree; visibility follows the hierarchy and the widget.
  root->AddComponent<Panel>()->alpha = 0.5f;
  // The panel's 0.5 times the field's 0.5 gives the label 0.25, though the label's own alpha was
  // left alone.
  field->GetComponent<InputField>()->SetAlpha(0.5f);
  EXPECT_FLOAT_EQ(driver::Alpha("UI/Name/Text"), 0.25f);
  EXPECT_TRUE(driver::Visible("UI/Name/Text"));
  // Switching off the label widget hides it while its object stays active; further down, making
  // the field inactive hides it through the hierarchy.
  input->label->SetEnabled(false);
  EXPECT_FALSE(driver::Visible("UI/Name/Text"));
  field->SetActive(false);
  EXPECT_FALSE(driver::Visible("UI/Name"));
  EXPECT_EQ(driver::Text("UI/Name"), "PLAYE");  // hidden objects are still found
}

TEST_F(UiTest, WorldPlatesFollowTheirCarThroughTheMainCamera) {
  GameObject* camGo = CreateObject("Main");
  camGo->tag = "MainCamera";
  camGo->AddComponent<Camera>();
  GameObject* car = CreateObject("Car");
  car->transform().SetPosition({0, 0, 10});
  GameObject* plate = CreateObject("BotCanvas", &car->transform());
  GameObject* bar = CreateObject("Bar", &plate->transform());
  auto* follow = plate->AddComponent<WorldFollow>();
  // The followed point is (0, 2, 10): straight ahead, so x is the middle of the screen, and above
  // the view axis, so y is over 360. Screen y therefore grows upwards.
  follow->worldOffset = {0, 2, 0};
  Frames(1);
  EXPECT_TRUE(follow->onScreen());
  EXPECT_NEAR(follow->screenPoint().x, 640, 1);
  EXPECT_GT(follow->screenPoint().y, 360);
  EXPECT_TRUE(bar->activeSelf());
  car->transform().SetPosition({0, 0, -10});  // behind the camera
  // Positions on screen are worked out during a frame, so a moved car shows its effect after a
  // step.
  Frames(1);
  EXPECT_FALSE(follow->onScreen());
  EXPECT_FALSE(bar->activeSelf());
}

// A camera at the origin looking along +z with a 90-degree view: a point at (x, y, z) with z > 0
// projects to (640 + 640 x / (z * aspect), 360 + 360 y / z).
TEST_F(UiTest, IndicatorsStandOverTheirPointOrWaitAtTheEdgeTurnedTowardsIt) {
  GameObject* camGo = CreateObject("Main");
  camGo->tag = "MainCamera";
  camGo->AddComponent<Camera>()->fieldOfView = 90;
  GameObject* gate = CreateObject("Gate");
  auto* mark = CreateObject("Marker", &gate->transform())->AddComponent<Indicator>();
  // Keeps an off-screen mark 40 px inside the border, so it can stand between 40 and 1240 across
  // and 40 and 680 up.
  mark->edgeMargin = 40;
  const float aspect = 1280.0f / 720.0f;
  struct Case {
    Vec3 at;
    bool onScreen;
    Vec2 point;
    // Degrees clockwise from straight up: 90 is right, -90 left. A mark standing on its point has
    // 0.
    float direction;
  };
  // In the fourth case the point projects 256 left of the centre and 720 above it. The top limit
  // is 320 above, so the offset shrinks by 320/720, giving x 526.2 at y 680. The angle comes from
  // the same offset, atan2(-256, 720) = -19.57. Behind the camera, dividing by a negative z would
  // swap left and right, which the fifth case guards against.
  const Case cases[] = {
      {{0, 0, 10}, true, {640, 360}, 0},
      {{2 * aspect, 5, 10}, true, {768, 540}, 0},
      // Far right of the view: the right edge, 40 px in, on the line from the centre.
      {{40 * aspect, 0, 10}, false, {1240, 360}, 90},
      // Up and to the left: the top edge is met first.
      {{-4 * aspect, 20, 10}, false, {640 - 320 * 256.0f / 720.0f, 680}, -19.573126f},
      // Behind and to the left: the left edge, pointing left, not mirrored to the right.
      {{-5, 0, -10}, false, {40, 360}, -90},
      // Right behind: straight down.
      {{0, 0, -10}, false, {640, 40}, 180},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.at.x) + ", " + std::to_string(c.at.y) + ", " +
                 std::to_string(c.at.z));
    gate->transform().SetPosition(c.at);
    Frames(1);
    EXPECT_EQ(mark->onScreen(), c.onScreen);
    EXPECT_NEAR(mark->screenPoint().x, c.point.x, 0.5f);
    EXPECT_NEAR(mark->screenPoint().y, c.point.y, 0.5f);
    // Straight down reads as 180 or -180.
    if (c.direction == 180) {
      EXPECT_NEAR(std::fabs(mark->direction()), 180, 0.01f);
    } else {
      EXPECT_NEAR(mark->direction(), c.direction, 0.01f);
    }
    EXPECT_TRUE(mark->visible());
  }

  // A mark without an arrow hides off screen; one without an icon hides on screen.
  mark->showOffScreen = false;
  // The last case left the gate behind the camera, so the mark is off screen here without being
  // moved.
  Frames(1);
  EXPECT_FALSE(mark->visible());
  gate->transform().SetPosition({0, 0, 10});
  mark->showOnScreen = false;
  Frames(1);
  EXPECT_TRUE(mark->onScreen());
  EXPECT_FALSE(mark->visible());
  // A target other than its parent, and no camera at all.
  mark->showOnScreen = true;
  GameObject* car = CreateObject("Car");
  car->transform().SetPosition({0, 0, -10});
  // The parent gate is still in view at z 10 and the car is behind the camera, so being off screen
  // shows that the target is followed in place of the parent.
  mark->target = car;
  mark->showOffScreen = true;
  Frames(1);
  EXPECT_FALSE(mark->onScreen());
  Destroy(camGo);
  Frames(2);
  EXPECT_FALSE(mark->visible()) << "nowhere to stand without a camera";
}

}  // namespace

namespace {
struct SpanCase {
  double seconds;
  int fps;
  // The first frame whose end is at or past the span, counted from 1: 0.15 s at 60 fps is 9 frames
  // exactly, while 0.02 s is 1.2 frames and ends in the second.
  int frames;       // the frame in which a span of `seconds` ends
  // Kept apart because it need not be double: 0.04 s at 60 fps is 2.4 frames, so it ends in the
  // third, not the fourth.
  int twiceFrames;  // and one of twice as long
};
// Most spans are a whole number of frames, where the slightest rounding error in a running sum
// would move the end by one. The 5005 and 10010 frame cases give such an error the longest time to
// grow.
const SpanCase kSpanCases[] = {
    {0.15, 60, 9, 18}, {0.1, 50, 5, 10}, {0.3, 60, 18, 36},
    {0.7, 10, 7, 14},  {0.02, 60, 2, 3}, {100.1, 50, 5005, 10010},
};
}  // namespace

// A widget tween and its delay end in the first frame that covers them: float frame times
// summed over many frames never make it a frame late (or early).
TEST_F(UiTest, WidgetTweensEndInTheFrameThatCoversThem) {
  for (const SpanCase& c : kSpanCases) {
    for (bool delayed : {false, true}) {
      SCOPED_TRACE(std::to_string(c.seconds) + " s at " + std::to_string(c.fps) + " fps" +
                   (delayed ? ", as a delay before another as long" : ""));
      // The old engine is destroyed before the next is built; assigning alone would have both
      // alive for a moment. A new engine per case also starts the frame count afresh, so it can be
      // compared with the table directly.
      engine_.reset();
      engine_ = std::make_unique<Engine>(MakeVirtualClock());
      engine().SetTargetFrameRate(c.fps);
      GameObject* go = CreateObject("Fade");
      go->AddComponent<Sprite>();
      auto* t = TweenAlpha::Begin(go, static_cast<float>(c.seconds), 0);
      // The tween must take over whatever the delay leaves of its last frame. Starting it on the
      // next whole frame would turn the 3 frames of the 0.02 s case into 4.
      if (delayed) t->delay = static_cast<float>(c.seconds);
      // Stays at -1 if the listener is not called.
      int64_t finished = -1;
      t->onFinished.Add([&] { finished = Time::frameCount(); });
      int want = delayed ? c.twiceFrames : c.frames;
      // One frame more than needed, so a late finish is reported by its frame number and not just
      // as missing.
      Frames(want + 1);
      EXPECT_EQ(finished, want);
    }
  }
}
