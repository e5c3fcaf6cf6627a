// Roots, widgets, panels, layout (grids, tables), scroll views and the value widgets.
#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/ui.h"

namespace dm::ui {

namespace {
// Product of the alphas of every widget and panel from t upwards.
float AlphaFrom(const Transform* t) {
  float a = 1;
  for (; t; t = t->parent()) {
    const GameObject* g = t->gameObject();
    if (auto* w = g->GetComponent<Widget>()) a *= w->color.a;
    if (auto* p = g->GetComponent<Panel>()) a *= p->alpha;
  }
  return a;
}
Vec2 RootScale(const Root* r) {
  if (!r) return {1, 1};
  Vec3 s = r->transform()->lossyScale();
  // A scale of zero is replaced by 1 because callers divide by this result.
  return {s.x == 0 ? 1 : s.x, s.y == 0 ? 1 : s.y};
}
}  // namespace

// --- Root -------------------------------------------------------------------------------------

float Root::virtualWidth() const {
  int h = Screen::height();
  // Width follows the screen's aspect: 1920 by 1080 at manual height 720 gives 1280.
  return h > 0 ? static_cast<float>(Screen::width()) * manualHeight / h : 0.0f;
}

// Virtual coordinates have their origin at the screen's centre. With manual height 720 on 1920 by
// 1080, pixel (1920, 1080) becomes (640, 360); VirtualToScreen is the inverse.
Vec2 Root::ScreenToVirtual(Vec2 px) const {
  int h = Screen::height();
  float k = h > 0 ? static_cast<float>(manualHeight) / h : 0.0f;
  return {(px.x - Screen::width() * 0.5f) * k, (px.y - h * 0.5f) * k};
}

Vec2 Root::VirtualToScreen(Vec2 v) const {
  int h = Screen::height();
  float k = manualHeight > 0 ? static_cast<float>(h) / manualHeight : 0.0f;
  return {v.x * k + Screen::width() * 0.5f, v.y * k + h * 0.5f};
}

Vec2 Root::ToRootSpace(const Transform& t) const {
  Vec3 p = transform()->InverseTransformPoint(t.position());
  return {p.x, p.y};
}

Root* Root::Of(const GameObject* go) {
  return go ? go->GetComponentInParent<Root>() : nullptr;
}

std::vector<Root*> Root::All() {
  return Engine::Get().FindObjectsOfType<Root>();
}

// --- Widget -----------------------------------------------------------------------------------

float Widget::finalAlpha() const {
  float a = color.a;
  if (auto* p = GetComponent<Panel>()) a *= p->alpha;
  // The walk starts at the parent because this object's own widget and panel alphas are already in
  // the product.
  return a * AlphaFrom(transform()->parent());
}

Vec2 Widget::center() const {
  if (Root* r = Root::Of(gameObject())) return r->ToRootSpace(*transform());
  Vec3 p = transform()->position();
  return {p.x, p.y};
}

Vec2 Widget::size() const {
  Vec3 s = transform()->lossyScale();
  Vec2 rs = RootScale(Root::Of(gameObject()));
  // Divides out the root's scale, so the size comes in virtual units and can be compared with root
  // space points.
  return {width * s.x / rs.x, height * s.y / rs.y};
}

Panel* Widget::panel() const {
  return Panel::Find(gameObject());
}

void Sprite::SetFillAmount(float f) {
  // NaN is caught separately, since clamp would let it through.
  fillAmount_ = std::isnan(f) ? 0.0f : std::clamp(f, 0.0f, 1.0f);
}

// --- Panel ------------------------------------------------------------------------------------

float Panel::finalAlpha() const {
  float a = alpha;
  if (auto* w = GetComponent<Widget>()) a *= w->color.a;
  return a * AlphaFrom(transform()->parent());
}

float Panel::width() const {
  // A clipping panel is as large as its clip region; one without clipping spans the whole virtual
  // screen.
  if (clipping != Clipping::None) return clipSize.x;
  Root* r = Root::Of(gameObject());
  return r ? r->virtualWidth() : static_cast<float>(Screen::width());
}

float Panel::height() const {
  if (clipping != Clipping::None) return clipSize.y;
  Root* r = Root::Of(gameObject());
  return r ? r->virtualHeight() : static_cast<float>(Screen::height());
}

Vec2 Panel::regionCenter() const {
  Root* r = Root::Of(gameObject());
  Vec2 c = r ? r->ToRootSpace(*transform()) : Vec2{};
  // The region is placed relative to the panel's transform, which is why scrolling has to shift
  // clipOffset against the movement.
  return c + clipOffset;
}

bool Panel::InRegion(Vec2 p) const {
  if (clipping == Clipping::None) return true;
  Vec2 c = regionCenter();
  // Edges count as inside.
  return std::fabs(p.x - c.x) <= clipSize.x * 0.5f && std::fabs(p.y - c.y) <= clipSize.y * 0.5f;
}

Panel* Panel::Find(const GameObject* go) {
  return go ? go->GetComponentInParent<Panel>() : nullptr;
}

// --- Grid and table ---------------------------------------------------------------------------

std::vector<Transform*> Grid::GetChildList() const {
  std::vector<Transform*> list;
  for (Transform* c : transform()->children())
    if (!c->gameObject()->IsDestroying() && (!hideInactive || c->gameObject()->activeSelf()))
      list.push_back(c);
  return list;
}

void Grid::Reposition() {
  int x = 0, y = 0;
  for (Transform* t : GetChildList()) {
    float z = t->localPosition().z;
    // x counts along a line and y counts lines; Vertical swaps the axes they drive. With 3 per
    // line, the fourth child has x 0 and y 1 and starts the second row or column. Each child keeps
    // its own z.
    t->SetLocalPosition(arrangement == Arrangement::Horizontal
                            ? Vec3{cellWidth * x, -cellHeight * y, z}
                            : Vec3{cellWidth * y, -cellHeight * x, z});
    // With maxPerLine at zero or less the line never wraps.
    if (++x >= maxPerLine && maxPerLine > 0) {
      x = 0;
      ++y;
    }
  }
  onReposition.Invoke();
}

void Table::Reposition() {
  std::vector<Transform*> list;
  for (Transform* c : transform()->children())
    if (!c->gameObject()->IsDestroying() && (!hideInactive || c->gameObject()->activeSelf()))
      list.push_back(c);
  // Without a column count everything goes in one row. The minimum of 1 keeps the divisions below
  // valid for an empty list.
  int cols = columns > 0 ? columns : std::max<int>(1, static_cast<int>(list.size()));
  // Rounds up: 7 children in 3 columns need (7 + 2) / 3 = 3 rows.
  int rows = list.empty() ? 0 : (static_cast<int>(list.size()) + cols - 1) / cols;
  std::vector<float> colW(cols, 0), rowH(rows, 0);
  auto sizeOf = [](Transform* t) {
    auto* w = t->gameObject()->GetComponent<Widget>();
    // A child without a widget counts as zero size and takes up only its padding.
    return w ? Vec2{w->width, w->height} : Vec2{};
  };
  // Column widths and row heights must be complete before anything is placed, since a later child
  // can widen an earlier column.
  for (size_t i = 0; i < list.size(); ++i) {
    Vec2 s = sizeOf(list[i]);
    colW[i % cols] = std::max(colW[i % cols], s.x + padding.x * 2);
    rowH[i / cols] = std::max(rowH[i / cols], s.y + padding.y * 2);
  }
  for (size_t i = 0; i < list.size(); ++i) {
    // Sums the columns to the left and the rows above. Child 4 in 3 columns is at column 1, row 1,
    // so x is padding.x + colW[0] and y is -padding.y - rowH[0].
    float x = padding.x, y = -padding.y;
    for (size_t c = 0; c < i % cols; ++c) x += colW[c];
    for (size_t r = 0; r < i / cols; ++r) y -= rowH[r];
    list[i]->SetLocalPosition({x, y, list[i]->localPosition().z});
  }
  onReposition.Invoke();
}

// --- Scroll view ------------------------------------------------------------------------------

void ScrollView::RecordStart() {
  // Only the first call records, so the resting position survives later scrolling. Every method
  // that moves the view calls this before moving it.
  if (recorded_) return;
  recorded_ = true;
  startPosition_ = transform()->localPosition();
  if (Panel* p = panel()) startOffset_ = p->clipOffset;
}

void ScrollView::ResetPosition() {
  RecordStart();
  // A spring left running would pull the view away again on its next update.
  if (auto* s = GetComponent<SpringPanel>()) s->SetEnabled(false);
  transform()->SetLocalPosition(startPosition_);
  if (Panel* p = panel()) p->clipOffset = startOffset_;
}

void ScrollView::MoveRelative(Vec3 delta) {
  RecordStart();
  if (!canMoveHorizontally()) delta.x = 0;
  if (!canMoveVertically()) delta.y = 0;
  transform()->SetLocalPosition(transform()->localPosition() + delta);
  // The content moves by delta and the clip offset by its opposite, so at unit scale the visible
  // window stays put: content moved 30 right leaves the offset 30 further left.
  if (Panel* p = panel()) p->clipOffset -= Vec2{delta.x, delta.y};
}

void ScrollView::BeginDrag() {
  RecordStart();
  if (auto* s = GetComponent<SpringPanel>()) s->SetEnabled(false);
  dragging_ = true;
  onDragStarted.Invoke();
}

void ScrollView::DragBy(Vec2 delta) {
  MoveRelative({delta.x, delta.y, 0});
}

void ScrollView::EndDrag() {
  if (!dragging_) return;
  // Cleared before the events, so an EndDrag called from a handler returns at once and does not
  // fire them twice.
  dragging_ = false;
  onDragFinished.Invoke();
  onStoppedMoving.Invoke();
}

void ScrollView::Drag(Vec2 delta) {
  BeginDrag();
  DragBy(delta);
  EndDrag();
}

// --- Spring and centring ----------------------------------------------------------------------

SpringPanel* SpringPanel::Begin(GameObject* go, Vec3 position, float strength) {
  if (!go) return nullptr;
  // Records the resting position now, because the spring moves the transform directly and not
  // through MoveRelative.
  if (auto* sv = go->GetComponent<ScrollView>()) sv->RecordStart();
  auto* sp = go->GetComponent<SpringPanel>();
  if (!sp) sp = go->AddComponent<SpringPanel>();
  sp->target = position;
  sp->strength = strength;
  sp->SetEnabled(true);
  return sp;
}

void SpringPanel::OnUpdate() {
  Transform* t = transform();
  Vec3 cur = t->localPosition();
  float dt = Time::unscaledDeltaTime();
  // Exponential easing does not depend on the frame rate: two frames of half the length leave the
  // same distance as one whole frame. Strength 8 over 0.1 seconds covers about 55 percent of the
  // way. A negative strength counts as zero.
  Vec3 next = Vec3::Lerp(cur, target, 1.0f - std::exp(-std::max(strength, 0.0f) * dt));
  // Easing only approaches the target, so within half a unit it snaps there and ends.
  bool arrived = Vec3::Distance(next, target) < 0.5f;
  if (arrived) next = target;
  Vec3 delta = next - cur;
  t->SetLocalPosition(next);
  if (auto* p = GetComponent<Panel>()) p->clipOffset -= Vec2{delta.x, delta.y};
  if (arrived) {
    // Disabled before the event, so a handler that starts a new spring keeps it running.
    SetEnabled(false);
    onFinished.Invoke();
  }
}

ScrollView* CenterOnChild::FindScrollView() const {
  // The search starts at the parent, so a scroll view on this same object is not found.
  Transform* p = transform()->parent();
  return p ? p->gameObject()->GetComponentInParent<ScrollView>() : nullptr;
}

void CenterOnChild::OnEnable() {
  if (ScrollView* sv = FindScrollView()) {
    // Remembers which view was subscribed to, because reparenting can make FindScrollView return
    // another one by the time OnDisable removes the handler.
    subscribed_ = sv;
    token_ = sv->onDragFinished.Add(this, [this] { Recenter(); });
  }
}

void CenterOnChild::OnDisable() {
  if (subscribed_) subscribed_->onDragFinished.Remove(token_);
  subscribed_.reset();
}

void CenterOnChild::Recenter() {
  ScrollView* sv = FindScrollView();
  Panel* panel = sv ? sv->panel() : nullptr;
  Root* root = Root::Of(gameObject());
  if (!panel || !root) return;
  Vec2 c = panel->regionCenter();
  Transform* best = nullptr;
  float bestD = std::numeric_limits<float>::max();
  for (Transform* child : transform()->children()) {
    if (!child->gameObject()->activeInHierarchy() || child->gameObject()->IsDestroying()) continue;
    Vec2 d = root->ToRootSpace(*child) - c;
    // Distance counts only along axes the view can scroll; an offset on a fixed axis could not be
    // corrected anyway.
    if (!sv->canMoveHorizontally()) d.x = 0;
    if (!sv->canMoveVertically()) d.y = 0;
    // The strict comparison keeps the first child when two are equally near.
    if (float len = d.Length(); len < bestD) {
      bestD = len;
      best = child;
    }
  }
  if (best) CenterOn(best);
}

void CenterOnChild::CenterOn(Transform* target) {
  ScrollView* sv = FindScrollView();
  Panel* panel = sv ? sv->panel() : nullptr;
  Root* root = Root::Of(gameObject());
  if (!panel || !root || !target) return;
  Vec2 d = root->ToRootSpace(*target) - panel->regionCenter();
  if (!sv->canMoveHorizontally()) d.x = 0;
  if (!sv->canMoveVertically()) d.y = 0;
  centered_ = target->gameObject();
  // The view moves against the child's offset: a child 120 right of the centre sends the view 120
  // to the left.
  Vec3 to = sv->transform()->localPosition() - Vec3{d.x, d.y, 0};
  SpringPanel* sp = SpringPanel::Begin(sv->gameObject(), to, springStrength);
  // The spring component is reused between calls, so the earlier handler is removed first;
  // otherwise onFinished would fire once for every centring so far.
  sp->onFinished.RemoveOwner(this);
  sp->onFinished.Add(this, [this] { onFinished.Invoke(); });
  // Fires as soon as the target is chosen, while onFinished waits for the spring to arrive.
  onCenter.Invoke(target->gameObject());
}

void DragScrollView::OnDragStart() {
  // Looked up on the first drag if unset and then kept for later ones.
  if (!scrollView) scrollView = GetComponentInParent<ScrollView>();
  if (scrollView) scrollView->BeginDrag();
}
void DragScrollView::OnDrag(Vec2 delta) {
  if (scrollView) scrollView->DragBy(delta);
}
void DragScrollView::OnDragEnd() {
  if (scrollView) scrollView->EndDrag();
}

// --- Value widgets ----------------------------------------------------------------------------

float ProgressBar::Quantise(float v) const {
  v = std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
  // The steps include both ends: with 5 steps, 0.6 becomes round(2.4) / 4 = 0.5. A count of 1 or
  // less leaves the value continuous.
  if (numberOfSteps > 1) v = std::round(v * (numberOfSteps - 1)) / (numberOfSteps - 1);
  return v;
}

// Sets the value without raising onChange, for changes made by code; SetValueByPlayer is the path
// that notifies.
void ProgressBar::SetValue(float v) {
  value_ = Quantise(v);
  if (foreground) foreground->SetFillAmount(value_);
}

void ProgressBar::SetValueByPlayer(float v) {
  float old = value_;
  SetValue(v);
  // Compared after rounding, so a movement that stays on the same step raises nothing.
  if (value_ != old) onChange.Invoke(this);
}

void Slider::OnDrag(Vec2 delta) {
  float w = size().x;
  // A drag across the full width covers the whole range: 50 units on a slider 200 wide add 0.25.
  if (w > 0) SetValueByPlayer(value_ + delta.x / w);
}

namespace {
// A single selection is shared by all fields, so selecting one replaces the other.
Ref<InputField>& SelectedInput() {
  static Ref<InputField> sel;
  return sel;
}
const EngineReset kSelectionReset([] { SelectedInput().reset(); });
// Number of UTF-8 code points, so a name in any script is limited by its letters.
size_t CodePoints(std::string_view s) {
  size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}
}  // namespace

InputField* InputField::selected() {
  return SelectedInput().get();
}
void InputField::Select(InputField* input) {
  SelectedInput() = input;
}

std::string InputField::Limit(std::string_view v) const {
  if (characterLimit <= 0 || CodePoints(v) <= static_cast<size_t>(characterLimit))
    return std::string(v);
  size_t count = 0, i = 0;
  // Only bytes that begin a code point are counted, and the cut falls before the first one over
  // the limit, so no character is split. With a limit of 2, an ASCII letter, a two-byte letter and
  // a third letter are cut at byte 3.
  for (; i < v.size(); ++i)
    if ((static_cast<unsigned char>(v[i]) & 0xC0) != 0x80 &&
        count++ == static_cast<size_t>(characterLimit))
      break;
  return std::string(v.substr(0, i));
}

void InputField::Show() {
  if (label) label->text = value_;
}

// Applies the limit but does not raise onChange, unlike Type and Backspace.
void InputField::SetValue(const std::string& v) {
  value_ = Limit(v);
  Show();
}

void InputField::Type(std::string_view text) {
  std::string old = value_;
  value_ = Limit(value_ + std::string(text));
  Show();
  // Text typed into a full field is cut off again, leaves the value unchanged and raises no event.
  if (value_ != old) onChange.Invoke();
}

void InputField::Backspace() {
  if (value_.empty()) return;
  // Steps back over continuation bytes to the lead byte, so one whole code point is erased.
  size_t i = value_.size() - 1;
  while (i > 0 && (static_cast<unsigned char>(value_[i]) & 0xC0) == 0x80) --i;
  value_.erase(i);
  Show();
  onChange.Invoke();
}

void InputField::OnDisable() {
  // A disabled field gives up the selection, so it does not hold the keyboard.
  if (isSelected()) Select(nullptr);
}

void Button::OnClick() {
  if (isEnabled) onClick.Invoke();
}

Vec2 HitArea::Size() const {
  // An explicit size wins as soon as either axis is set; with both at zero the widget's size is
  // used.
  if (size.x != 0 || size.y != 0) {
    Vec3 s = transform()->lossyScale();
    Vec2 rs = RootScale(Root::Of(gameObject()));
    return {size.x * s.x / rs.x, size.y * s.y / rs.y};
  }
  if (auto* w = GetComponent<Widget>()) return w->size();
  return {};
}

Vec2 HitArea::Center() const {
  Root* r = Root::Of(gameObject());
  Vec2 c = r ? r->ToRootSpace(*transform()) : Vec2{};
  return c + center;
}

bool HitArea::Contains(Vec2 p) const {
  Vec2 c = Center(), s = Size();
  return std::fabs(p.x - c.x) <= s.x * 0.5f && std::fabs(p.y - c.y) <= s.y * 0.5f;
}

// --- World layer and effects ------------------------------------------------------------------

void WorldFollow::OnLateUpdate() {
  Camera* cam = camera ? camera.get() : Camera::main();
  const Transform* t = target ? &target->transform() : transform()->parent();
  // Follows the target, else the parent, else its own transform.
  if (!t) t = transform();
  bool on = false;
  if (cam) {
    Vec3 sp = cam->WorldToScreenPoint(t->position() + worldOffset);
    screen_ = {sp.x, sp.y};
    on = sp.z > 0 && sp.x >= 0 && sp.y >= 0 && sp.x <= Screen::width() && sp.y <= Screen::height();
  }
  onScreen_ = on;
  // Hides the children and not this object, which has to stay active to notice when the point
  // comes back on screen. Without a camera they are hidden too.
  if (hideOffScreen)
    for (Transform* c : transform()->children())
      if (c->gameObject()->activeSelf() != on) c->gameObject()->SetActive(on);
}

void ParticleEffect::Play() {
  playing_ = true;
  elapsed_ = 0;
}
void ParticleEffect::Stop() {
  playing_ = false;
}
void ParticleEffect::OnUpdate() {
  // A looping effect does not end by itself; it plays until Stop.
  if (!playing_ || loop) return;
  // Uses unscaled time, so the effect still runs out while the game's time is slowed or paused.
  elapsed_ += Time::unscaledDeltaTime();
  if (SpanElapsed(elapsed_, duration)) playing_ = false;
}

}  // namespace dm::ui
