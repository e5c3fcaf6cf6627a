// The UI widget toolkit: a retained tree of widgets in screen space at a virtual resolution,
// the widget tweens, a world-space layer of bars and labels over world objects, input routed
// by hit test, and a driver that tests and headless runs use to press, drag and read the UI.
//
// What the game may rely on (tests/platform/ui_test.cpp proves each point):
//
// Tree and coordinates
// - A screen is an object tree under a `Root`. Positions are the objects' local positions in
//   virtual units: the root is `manualHeight` units high (700 by default) and as wide as the
//   screen's aspect gives; (0, 0) is the screen's centre, y up. Widgets are centred on their
//   object; their size is scaled by the objects' scales.
// - Rendering is null: every visible property (text, colour, alpha, fill, visibility) is state
//   that can be read. A widget is shown while its object is active in the hierarchy and the
//   widget is enabled; its final alpha multiplies its own alpha with every enclosing widget
//   and panel.
//
// Tweens
// - A tweener runs while it is enabled, in real time when `ignoreTimeScale` (the default) and
//   in game time otherwise. Once the delay has passed it moves its factor towards 1 (forward) or
//   0 (reverse); a `Once` tween that arrives disables itself and then raises `onFinished`.
//   A delay and a duration of a whole number of frames last exactly that many frames (the
//   factor and the delay are summed in double and end by SpanElapsed, platform/engine.h).
// - PlayForward / PlayReverse set the direction and enable it; ResetToBeginning puts the factor
//   back at the start of its current direction (and re-arms the delay); Toggle reverses the
//   direction (forward when it stands at 0) and enables it. Every control call applies the
//   current value at once, so the state is readable in the same frame.
//
// Input
// - A touch goes to the topmost enabled `HitArea` under the point: the highest panel depth,
//   then the highest widget depth, then the later one in the tree. Clipping panels hide their
//   children's hit areas outside the clip region. A full-screen hit area (the scene's input
//   locker) therefore swallows every touch beneath it.
// - A press and release on the same hit area without moving more than `dragThreshold` pixels is
//   a click: every enabled `ClickHandler` on that object gets OnClick, in component order. A
//   press that moves further is a drag: `DragHandler`s get OnDragStart, OnDrag and OnDragEnd.
// - Clicking a text input selects it; typed text and "enter" go to the selected input.
// - A new engine starts with no press under way and no input selected.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/camera.h"
#include "platform/engine.h"

namespace dm::ui {

class Root;
class Panel;
class Widget;

// ---------------------------------------------------------------------------------------------
// Messages the toolkit sends to components of the object under the pointer.

class ClickHandler {
 public:
  virtual ~ClickHandler() = default;
  virtual void OnClick() = 0;
};

class PressHandler {
 public:
  virtual ~PressHandler() = default;
  virtual void OnPress(bool pressed) = 0;
};

class DragHandler {
 public:
  virtual ~DragHandler() = default;
  virtual void OnDragStart() {}
  // Delta in virtual units.
  virtual void OnDrag(Vec2 delta) = 0;
  virtual void OnDragEnd() {}
};

// ---------------------------------------------------------------------------------------------
// Text formats the screens use.
namespace format {
// Custom numeric formats of the "0", "0.0", "0.00", "#", "0.#" family: digits before the point
// are at least the count of '0's, halves round away from zero. An empty format is the shortest
// text that reads back as the same float ("3.5", "12").
std::string Number(double value, std::string_view fmt = "");
// Time spans from seconds, with the custom parts hh, mm, ss, ff (hundredths) and fff, and "\:"
// or ":" as separators ("mm\:ss\:ff" -> "01:05:25"). Each part is that component of the span
// (minutes without the hours), as a clock shows it; the sign is dropped.
std::string TimeSpan(double seconds, std::string_view fmt);
}  // namespace format

// The label markup: "[b]"/"[/b]" bold, "[i]"/"[/i]" italic, "[rrggbb]" colour, "[-]" pop;
// "[[" is a plain "[".
std::string Bold(std::string_view text);
std::string StripMarkup(std::string_view text);
// Text from outside the game (a nickname, a room's name) made safe to put into markup: it shows
// as it was typed and can't open a tag of its own.
std::string EscapeMarkup(std::string_view text);

// ---------------------------------------------------------------------------------------------
// Animation curves for tweens: piecewise linear through keys (time, value) with times in [0, 1].
class Curve {
 public:
  Curve() = default;
  explicit Curve(std::vector<std::pair<float, float>> keys);
  static Curve Linear();
  static Curve EaseInOut();
  float Evaluate(float t) const;
  const std::vector<std::pair<float, float>>& keys() const { return keys_; }
  bool operator==(const Curve&) const = default;

 private:
  std::vector<std::pair<float, float>> keys_{{0.0f, 0.0f}, {1.0f, 1.0f}};
};

// Colour gradients (health bars): colours at times in [0, 1], blended linearly between keys.
class Gradient {
 public:
  Gradient() = default;
  explicit Gradient(std::vector<std::pair<float, Color>> keys);
  Color Evaluate(float t) const;

 private:
  std::vector<std::pair<float, Color>> keys_{{0.0f, Color::White()}, {1.0f, Color::White()}};
};

// ---------------------------------------------------------------------------------------------

// The top of a screen-space tree.
class Root : public Component {
 public:
  int manualHeight = 700;

  float virtualHeight() const { return static_cast<float>(manualHeight); }
  float virtualWidth() const;
  // Screen pixels (bottom-left origin) to virtual units around the centre, and back.
  Vec2 ScreenToVirtual(Vec2 px) const;
  Vec2 VirtualToScreen(Vec2 v) const;
  // A point of the world in this root's space (x, y).
  Vec2 ToRootSpace(const Transform& t) const;

  // The root above an object, or null.
  static Root* Of(const GameObject* go);
  // Every active root, in creation order.
  static std::vector<Root*> All();
};

// A drawn rectangle: the base of labels, sprites, textures, sliders and inputs.
class Widget : public Component {
 public:
  float width = 100;
  float height = 100;
  int depth = 0;
  Color color = Color::White();

  float alpha() const { return color.a; }
  void SetAlpha(float a) { color.a = a; }
  // Own alpha times every enclosing widget and panel.
  float finalAlpha() const;
  // Enabled and in an active hierarchy.
  bool isVisible() const { return isActiveAndEnabled(); }
  // Centre and size in the root's virtual units.
  Vec2 center() const;
  Vec2 size() const;
  Panel* panel() const;
};

class Label : public Widget {
 public:
  std::string text;
  bool supportMarkup = true;
  int fontSize = 20;
  // The text as a player reads it: markup removed when the label supports it.
  std::string plainText() const { return supportMarkup ? StripMarkup(text) : text; }
};

class Sprite : public Widget {
 public:
  enum class Type { Simple, Sliced, Filled };
  std::string spriteName;
  Type type = Type::Simple;
  bool applyGradient = false;
  Color gradientTop = Color::White();
  Color gradientBottom = Color::White();

  float fillAmount() const { return fillAmount_; }
  // Clamped to [0, 1]; a value that is not a number reads as 0.
  void SetFillAmount(float f);
  void SetGradient(Color top, Color bottom) {
    applyGradient = true;
    gradientTop = top;
    gradientBottom = bottom;
  }

 private:
  float fillAmount_ = 1;
};

class Texture : public Widget {
 public:
  std::string textureName;
};

// A draw group: alpha and depth for everything under it, and optional clipping.
class Panel : public Component {
 public:
  enum class Clipping { None, SoftClip };
  float alpha = 1;
  int depth = 0;
  Clipping clipping = Clipping::None;
  Vec2 clipSize{0, 0};
  Vec2 clipOffset{0, 0};

  float finalAlpha() const;
  // The visible region's size: the clip size when clipping, else the root's virtual size.
  float width() const;
  float height() const;
  // Centre of the visible region in root space.
  Vec2 regionCenter() const;
  bool InRegion(Vec2 rootPoint) const;
  static Panel* Find(const GameObject* go);  // nearest on the object or a parent
};

// Lays its active children out in cells, in sibling order.
class Grid : public Component {
 public:
  enum class Arrangement { Horizontal, Vertical };
  Arrangement arrangement = Arrangement::Horizontal;
  float cellWidth = 200;
  float cellHeight = 200;
  int maxPerLine = 0;  // 0: one line
  bool hideInactive = true;
  Event<> onReposition;

  void Reposition();
  std::vector<Transform*> GetChildList() const;
};

// Lays its active children out in rows of `columns`, each cell as large as its widget.
class Table : public Component {
 public:
  int columns = 0;  // 0: one row
  Vec2 padding{0, 0};
  bool hideInactive = true;
  Event<> onReposition;

  void Reposition();
};

// Moves its panel's content; the clip region stays where it is.
class ScrollView : public Component {
 public:
  enum class Movement { Horizontal, Vertical, Unrestricted };
  Movement movement = Movement::Horizontal;
  Event<> onDragStarted;
  Event<> onDragFinished;
  Event<> onStoppedMoving;

  bool canMoveHorizontally() const { return movement != Movement::Vertical; }
  bool canMoveVertically() const { return movement != Movement::Horizontal; }
  Panel* panel() const { return GetComponent<Panel>(); }
  // Back to where the layout put the content.
  void ResetPosition();
  // Shifts the content by delta on the axes it may move along.
  void MoveRelative(Vec3 delta);
  // A whole drag gesture by delta (virtual units): started, moved, finished.
  void Drag(Vec2 delta);
  // Parts of a drag, for pass-through from other widgets.
  void BeginDrag();
  void DragBy(Vec2 delta);
  void EndDrag();
  bool isDragging() const { return dragging_; }
  // The content's start is where it stands the first time the view is used.
  void RecordStart();

 private:
  Vec3 startPosition_;
  Vec2 startOffset_;
  bool recorded_ = false;
  bool dragging_ = false;
};

// Glides a panel's content to a position (keeping its clip region in place); real time.
class SpringPanel : public Component {
 public:
  Vec3 target;
  float strength = 10;
  Event<> onFinished;

  // Starts (or retargets) the spring on the panel's object.
  static SpringPanel* Begin(GameObject* panelObject, Vec3 position, float strength);
  void OnUpdate() override;
};

// On the content of a scroll view: brings the child nearest the region's centre (or a given
// child) to the centre with a spring, after each drag.
class CenterOnChild : public Component {
 public:
  float springStrength = 8;
  Event<GameObject*> onCenter;
  Event<> onFinished;

  GameObject* centeredObject() const { return centered_.get(); }
  void Recenter();
  void CenterOn(Transform* target);

  void OnEnable() override;
  void OnDisable() override;

 private:
  ScrollView* FindScrollView() const;
  Ref<GameObject> centered_;
  Ref<ScrollView> subscribed_;
  EventToken token_ = 0;
};

// Passes drags on its widget through to a scroll view; disabled, the widget is muted.
class DragScrollView : public Component, public DragHandler {
 public:
  Ref<ScrollView> scrollView;
  void OnDragStart() override;
  void OnDrag(Vec2 delta) override;
  void OnDragEnd() override;
};

// A filled bar with a value in [0, 1] (the foreground sprite's fill follows it).
class ProgressBar : public Widget {
 public:
  Ref<Sprite> foreground;
  int numberOfSteps = 0;  // 0: continuous
  Event<ProgressBar*> onChange;

  float value() const { return value_; }
  // Sets the value as code does: no change notification.
  void SetValue(float v);
  // Sets the value as the player does: notifies when it changed.
  void SetValueByPlayer(float v);

 protected:
  float Quantise(float v) const;
  float value_ = 1;
};

// A progress bar the player drags along its width.
class Slider : public ProgressBar, public DragHandler {
 public:
  void OnDrag(Vec2 delta) override;
};

// A single-line text input.
class InputField : public Widget, public ClickHandler {
 public:
  Ref<Label> label;
  int characterLimit = 0;  // 0: no limit
  Event<> onSubmit;
  Event<> onChange;

  const std::string& value() const { return value_; }
  // Sets the text as code does (limited, shown on the label, no change notification).
  void SetValue(const std::string& v);
  // Types as the player does (limited; notifies).
  void Type(std::string_view text);
  void Backspace();
  void Submit() { onSubmit.Invoke(); }
  bool isSelected() const { return selected() == this; }
  void OnClick() override { Select(this); }
  void OnDisable() override;

  static InputField* selected();
  static void Select(InputField* input);

 private:
  std::string Limit(std::string_view v) const;
  void Show();
  std::string value_;
};

// The toolkit's button: a list of click handlers run on each click while it is enabled.
class Button : public Component, public ClickHandler {
 public:
  bool isEnabled = true;
  Event<> onClick;
  void OnClick() override;
};

// The touchable area of an object (the collider the hit test looks at). Size 0 takes the
// widget's size on the same object.
class HitArea : public Component {
 public:
  Vec2 size{0, 0};
  Vec2 center{0, 0};
  bool Contains(Vec2 rootPoint) const;
  Vec2 Size() const;
  Vec2 Center() const;
};

// ---------------------------------------------------------------------------------------------
// Widget tweens.

class Tweener : public Component {
 public:
  enum class Style { Once, Loop, PingPong };
  enum class Direction { Reverse = -1, Toggle = 0, Forward = 1 };

  Style style = Style::Once;
  Curve animationCurve = Curve::Linear();
  bool ignoreTimeScale = true;
  float delay = 0;
  float duration = 1;
  Event<> onFinished;

  Direction direction() const { return forward_ ? Direction::Forward : Direction::Reverse; }
  float tweenFactor() const { return static_cast<float>(factor_); }
  // Enabled and not yet at its end.
  bool isPlaying() const { return isActiveAndEnabled(); }

  void PlayForward() { Play(true); }
  void PlayReverse() { Play(false); }
  void Play(bool forward);
  void ResetToBeginning();
  void Toggle();
  // Applies the value at this factor (0..1, before the curve).
  void Sample(float factor, bool isFinished);
  void SetStartToCurrentValue() { CaptureValue(true); }
  void SetEndToCurrentValue() { CaptureValue(false); }

  void OnUpdate() override;

  // The tweener whose onFinished is running (null otherwise).
  static Tweener* current();

 protected:
  virtual void OnSample(float t, bool isFinished) = 0;
  virtual void CaptureValue(bool start) = 0;

 private:
  double factor_ = 0;  // summed in double: a long tween's float steps would drift
  bool forward_ = true;
  bool started_ = false;
  double delayed_ = -1;  // seconds of the delay gone by; -1 when not waiting
};

class TweenAlpha : public Tweener {
 public:
  float from = 1;
  float to = 1;
  float value() const;
  void SetValue(float a);
  static TweenAlpha* Begin(GameObject* go, float duration, float alpha);

 protected:
  void OnSample(float t, bool) override { SetValue(from + (to - from) * t); }
  void CaptureValue(bool start) override { (start ? from : to) = value(); }
};

class TweenScale : public Tweener {
 public:
  Vec3 from = Vec3::One();
  Vec3 to = Vec3::One();
  static TweenScale* Begin(GameObject* go, float duration, Vec3 scale);

 protected:
  void OnSample(float t, bool) override;
  void CaptureValue(bool start) override;
};

class TweenPosition : public Tweener {
 public:
  Vec3 from;
  Vec3 to;
  bool worldSpace = false;
  static TweenPosition* Begin(GameObject* go, float duration, Vec3 position);

 protected:
  void OnSample(float t, bool) override;
  void CaptureValue(bool start) override;
};

// Moves the object between two transforms' world poses (position, rotation and scale). Without
// a `from`, the pose at the moment it is played is the start.
class TweenTransform : public Tweener {
 public:
  Ref<GameObject> from;
  Ref<GameObject> to;
  static TweenTransform* Begin(GameObject* go, float duration, GameObject* to);

 protected:
  void OnSample(float t, bool) override;
  void CaptureValue(bool) override {}

 private:
  bool haveStart_ = false;
  Vec3 startPos_;
  Quat startRot_;
  Vec3 startScale_ = Vec3::One();
};

// Tweens the fill amount of the sprite on its object.
class TweenFill : public Tweener {
 public:
  float from = 1;
  float to = 1;
  static TweenFill* Begin(GameObject* go, float duration, float fill);

 protected:
  void OnSample(float t, bool) override;
  void CaptureValue(bool start) override;
};

// ---------------------------------------------------------------------------------------------
// The second layer: a plate of bars and labels kept over a world object. Each late frame its
// `Root`-space position follows the world position (plus offset) through the main camera;
// behind the camera, or without one, it reads as off screen.
class WorldFollow : public Component {
 public:
  Ref<GameObject> target;  // null: its own parent in the world
  Vec3 worldOffset;
  Ref<Camera> camera;  // null: the main camera
  bool hideOffScreen = true;

  bool onScreen() const { return onScreen_; }
  Vec2 screenPoint() const { return screen_; }
  void OnLateUpdate() override;

 private:
  bool onScreen_ = false;
  Vec2 screen_;
};

// The indicator kit: a HUD mark for a world point (a car, the next gate). Each late frame it
// projects the point through the camera; on screen the mark stands over it (its on-screen icon,
// when it has one), off screen (or behind the camera) it stands at the screen's edge, `edgeMargin`
// pixels in, on the line from the screen's centre towards the point, and shows its arrow turned
// that way. Its state is what the renderer draws: position, which look, direction and colour.
class Indicator : public Component {
 public:
  Ref<GameObject> target;  // null: where its own object stands
  Vec3 worldOffset;
  Ref<Camera> camera;         // null: the main camera
  bool showOnScreen = true;   // the mark has an on-screen icon
  bool showOffScreen = true;  // the mark has an arrow at the edge
  float edgeMargin = 40;      // pixels
  Color color = Color::White();

  bool onScreen() const { return onScreen_; }
  // Shown this frame: enabled, active and with the look its place asks for.
  bool visible() const;
  // Where it stands, in screen pixels from the bottom-left.
  Vec2 screenPoint() const { return screen_; }
  // Towards the point, in degrees clockwise from straight up (0 while on screen).
  float direction() const { return direction_; }
  // Projects now; the late frame does the same.
  void Refresh();
  void OnLateUpdate() override { Refresh(); }

 private:
  bool onScreen_ = false;
  bool placed_ = false;
  Vec2 screen_;
  float direction_ = 0;
};

// A looping or one-shot UI effect; drawing is null, its state is what counts.
class ParticleEffect : public Component {
 public:
  bool loop = true;
  float duration = 1;
  void Play();
  void Stop();
  bool isPlaying() const { return playing_; }
  void OnUpdate() override;

 private:
  bool playing_ = false;
  double elapsed_ = 0;
};

// ---------------------------------------------------------------------------------------------
// Pointer and keyboard routing.
namespace pointer {
inline constexpr float dragThreshold = 5;  // pixels
// The object whose hit area is topmost at a screen point, or null.
GameObject* HitTest(Vec2 screen);
void Press(Vec2 screen);
void Move(Vec2 screen);
void Release(Vec2 screen);
// Press and release at one point; returns the object that took the click (or null).
GameObject* Tap(Vec2 screen);
// Press at from, move to to in `steps` moves, release.
void Drag(Vec2 from, Vec2 to, int steps = 4);
// Drops a press in progress (a new scene, a test's set-up).
void Reset();
}  // namespace pointer

namespace keyboard {
// Types into the selected input.
void Type(std::string_view text);
// "enter" submits, "backspace" deletes.
void Key(std::string_view key);
// A key going down or up on the device. While an input is being typed into, the keys going
// down are the input's (a chat line's "r" must not reset the car): the game's Input does not
// see them. Keys going up always reach it, so no key stays held.
void KeyEvent(std::string_view key, bool down);
}  // namespace keyboard

// ---------------------------------------------------------------------------------------------
// The driver for tests and headless runs. Paths are object names from a root object, separated
// by '/', and reach inactive objects too.
namespace driver {
GameObject* Find(std::string_view path);
template <class T>
T* Get(std::string_view path) {
  GameObject* go = Find(path);
  return go ? go->GetComponent<T>() : nullptr;
}
// Taps the centre of the object's hit area (or widget) through the hit test. True when the
// object itself took the tap; false when it is missing, hidden or covered.
bool Tap(std::string_view path);
// Drags across the object from its centre by delta (virtual units), through the hit test.
bool Drag(std::string_view path, Vec2 delta);
// Selects the input at path and types into it; Submit runs its submit action.
bool Type(std::string_view path, std::string_view text);
bool Submit(std::string_view path);
// Text of a label (markup removed) or the value of an input; empty when none.
std::string Text(std::string_view path);
// Active in the hierarchy (and its widget enabled, when it has one).
bool Visible(std::string_view path);
// The widget's or panel's final alpha; 0 when missing.
float Alpha(std::string_view path);
float Fill(std::string_view path);
// Screen point of the object's centre.
Vec2 ScreenPoint(const GameObject& go);
}  // namespace driver

}  // namespace dm::ui
