// Pointer and keyboard routing by hit test, and the driver tests and headless runs use.
#include <algorithm>
#include <tuple>

#include "platform/ui.h"

namespace dm::ui {

namespace {

// Gathers the matches into a vector before one is called, so a handler that adds or removes
// components cannot disturb the walk over the component list.
template <class H>
std::vector<H*> Handlers(GameObject* go) {
  std::vector<H*> out;
  if (!go) return out;
  for (auto& c : go->components())
    if (!c->IsDestroying() && c->isActiveAndEnabled())
      if (auto* h = dynamic_cast<H*>(c.get())) out.push_back(h);
  return out;
}

// Calls each handler that is still live and enabled when its turn comes.
template <class H, class F>
void Send(GameObject* go, F&& f) {
  if (!go) return;
  Ref<GameObject> keep(go);
  for (H* h : Handlers<H>(go)) {
    // An earlier handler may have destroyed the object, so the reference is tested again before
    // each call.
    if (!keep) return;
    auto* c = dynamic_cast<Component*>(h);
    if (c && c->isActiveAndEnabled() && !c->IsDestroying()) f(h);
  }
}

struct PointerState {
  Ref<GameObject> pressed;
  // pressAt stays where the press began and is measured against the drag threshold; last follows
  // each move and gives the step deltas.
  Vec2 pressAt, last;
  bool down = false;
  bool dragging = false;
};
PointerState& State() {
  static PointerState s;
  return s;
}
// A press the last engine saw never reaches the next one's widgets.
const EngineReset kReset([] { State() = PointerState{}; });

// Walks up through every ancestor, because panels nest and a point outside one clipping region is
// hidden even when an inner panel contains it.
bool ClippedAway(const GameObject* go, Vec2 p) {
  for (const Transform* t = &go->transform(); t; t = t->parent())
    for (auto* panel : t->gameObject()->GetComponents<Panel>())
      if (!panel->InRegion(p)) return true;
  return false;
}

// Scales a pixel distance to the root's units: with a virtual height of 720 on a 1080 pixel
// screen, 30 pixels become 20 units. Without a root the pixels pass unchanged.
Vec2 ToVirtualDelta(Vec2 pixels, const GameObject* near) {
  Root* r = Root::Of(near);
  int h = Screen::height();
  float k = (r && h > 0) ? r->virtualHeight() / h : 1.0f;
  return pixels * k;
}

}  // namespace

namespace pointer {

// Finds the topmost hit area under a pixel across all roots. Keys compare panel depth first, then
// widget depth, then visiting order, so at equal depths the object visited later wins. An inactive
// object hides its whole subtree from the search.
GameObject* HitTest(Vec2 screen) {
  GameObject* best = nullptr;
  std::tuple<int, int, long> bestKey{0, 0, -1};
  long index = 0;
  for (Root* root : Root::All()) {
    Vec2 p = root->ScreenToVirtual(screen);
    std::function<void(GameObject*)> visit = [&](GameObject* g) {
      if (g->IsDestroying() || !g->activeInHierarchy()) return;
      ++index;
      for (auto* area : g->GetComponents<HitArea>()) {
        if (!area->isActiveAndEnabled() || !area->Contains(p) || ClippedAway(g, p)) continue;
        Panel* panel = Panel::Find(g);
        Widget* w = g->GetComponent<Widget>();
        std::tuple<int, int, long> key{panel ? panel->depth : 0, w ? w->depth : 0, index};
        // The test for no best yet lets the first hit in even when its depths are negative and its
        // key is below the starting one.
        if (!best || key > bestKey) {
          best = g;
          bestKey = key;
        }
        // One matching area is enough; further areas on the same object would give the same key.
        break;
      }
      for (Transform* c : g->transform().children()) visit(c->gameObject());
    };
    visit(root->gameObject());
  }
  return best;
}

void Press(Vec2 screen) {
  auto& s = State();
  s = PointerState{};
  // Stays null when nothing is hit; down is still set, but Move and Release then send no events.
  s.pressed = HitTest(screen);
  s.pressAt = s.last = screen;
  s.down = true;
  Send<PressHandler>(s.pressed.get(), [](PressHandler* h) { h->OnPress(true); });
}

void Move(Vec2 screen) {
  auto& s = State();
  if (!s.down || !s.pressed) return;
  // Distance is taken from the press point, not from the last move, so slow movement adds up. Once
  // set, dragging lasts until release even if the pointer returns.
  if (!s.dragging && (screen - s.pressAt).Length() > dragThreshold) {
    s.dragging = true;
    Send<DragHandler>(s.pressed.get(), [](DragHandler* h) { h->OnDragStart(); });
  }
  // OnDragStart may have destroyed the pressed object or reset the state, so both are checked
  // again.
  if (s.dragging && s.pressed) {
    Vec2 d = ToVirtualDelta(screen - s.last, s.pressed.get());
    Send<DragHandler>(s.pressed.get(), [d](DragHandler* h) { h->OnDrag(d); });
  }
  s.last = screen;
}

void Release(Vec2 screen) {
  auto& s = State();
  if (!s.down) return;
  // Delivers the last stretch of movement first, which can itself turn the press into a drag and
  // so rule out the click.
  Move(screen);
  Ref<GameObject> go = s.pressed;
  bool dragged = s.dragging;
  // The state is cleared before handlers run, so a handler that starts a new press does not have
  // it wiped afterwards.
  s = PointerState{};
  if (!go) return;
  Send<PressHandler>(go.get(), [](PressHandler* h) { h->OnPress(false); });
  if (dragged) {
    Send<DragHandler>(go.get(), [](DragHandler* h) { h->OnDragEnd(); });
    return;
  }
  if (HitTest(screen) != go.get()) return;
  // A click on anything but an input field drops the text selection. This comes before OnClick, so
  // a click handler can select a field and keep it selected.
  if (!go->GetComponent<InputField>()) InputField::Select(nullptr);
  Send<ClickHandler>(go.get(), [](ClickHandler* h) { h->OnClick(); });
}

GameObject* Tap(Vec2 screen) {
  GameObject* target = HitTest(screen);
  // Held by reference because the handlers may destroy the target during the tap.
  Ref<GameObject> keep(target);
  Press(screen);
  Release(screen);
  return keep.get();
}

void Drag(Vec2 from, Vec2 to, int steps) {
  Press(from);
  // At least one move is made, which also keeps the division below from dividing by zero. With 4
  // steps the pointer stops at 25, 50, 75 and 100 percent of the way.
  steps = std::max(steps, 1);
  for (int i = 1; i <= steps; ++i) Move(from + (to - from) * (static_cast<float>(i) / steps));
  Release(to);
}

void Reset() {
  State() = PointerState{};
}

}  // namespace pointer

namespace keyboard {

void Type(std::string_view text) {
  if (InputField* f = InputField::selected(); f && f->isActiveAndEnabled()) f->Type(text);
}

void Key(std::string_view key) {
  InputField* f = InputField::selected();
  if (!f || !f->isActiveAndEnabled()) return;
  if (key == "enter" || key == "return") {
    // Deselects before submitting, so a submit handler can select the next field without losing it
    // again.
    InputField::Select(nullptr);
    f->Submit();
  } else if (key == "backspace") {
    f->Backspace();
  }
}

void KeyEvent(std::string_view key, bool down) {
  InputField* f = InputField::selected();
  const bool typing = f && f->isActiveAndEnabled();
  // While a field takes text, key presses are kept from the game, but releases still pass: a key
  // held since before the field was selected would otherwise stay down.
  if (!typing || !down) Input::SetKey(std::string(key), down);
  if (down && (key == "enter" || key == "backspace")) Key(key);
}

}  // namespace keyboard

namespace driver {

GameObject* Find(std::string_view path) {
  auto slash = path.find('/');
  std::string_view rootName = path.substr(0, slash);
  std::string_view rest =
      slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  for (GameObject* g : Engine::Get().Objects()) {
    // Only parentless objects match the first path part. If several share the name, each is tried
    // until one contains the rest of the path.
    if (g->IsDestroying() || g->transform().parent() || g->name != rootName) continue;
    if (rest.empty()) return g;
    if (Transform* t = g->transform().Find(rest)) return t->gameObject();
  }
  return nullptr;
}

Vec2 ScreenPoint(const GameObject& go) {
  Root* r = Root::Of(&go);
  if (!r) return {Screen::width() * 0.5f, Screen::height() * 0.5f};
  Vec2 c;
  // Prefers the hit area's centre, since it may be offset from the transform and is the point a
  // tap must land on.
  if (auto* a = go.GetComponent<HitArea>())
    c = a->Center();
  else if (auto* w = go.GetComponent<Widget>())
    c = w->center();
  else
    c = r->ToRootSpace(go.transform());
  return r->VirtualToScreen(c);
}

bool Tap(std::string_view path) {
  GameObject* go = Find(path);
  if (!go || !go->activeInHierarchy()) return false;
  // False when another object lies on top and takes the tap instead.
  return pointer::Tap(ScreenPoint(*go)) == go;
}

bool Drag(std::string_view path, Vec2 delta) {
  GameObject* go = Find(path);
  if (!go || !go->activeInHierarchy()) return false;
  Vec2 from = ScreenPoint(*go);
  if (pointer::HitTest(from) != go) return false;
  Root* r = Root::Of(go);
  // The reverse of the pixel to virtual scaling: a delta of 20 units at manual height 720 on a
  // 1080 pixel screen moves the pointer 30 pixels.
  float k =
      (r && r->manualHeight > 0) ? static_cast<float>(Screen::height()) / r->manualHeight : 1.0f;
  pointer::Drag(from, from + delta * k);
  return true;
}

bool Type(std::string_view path, std::string_view text) {
  auto* f = Get<InputField>(path);
  if (!f || !f->isActiveAndEnabled()) return false;
  // Selecting first routes the text through the same path as real typing, so it is appended to the
  // current value and limited.
  InputField::Select(f);
  keyboard::Type(text);
  return true;
}

bool Submit(std::string_view path) {
  auto* f = Get<InputField>(path);
  if (!f || !f->isActiveAndEnabled()) return false;
  f->Submit();
  return true;
}

std::string Text(std::string_view path) {
  GameObject* go = Find(path);
  if (!go) return {};
  if (auto* l = go->GetComponent<Label>()) return l->plainText();
  if (auto* f = go->GetComponent<InputField>()) return f->value();
  return {};
}

bool Visible(std::string_view path) {
  GameObject* go = Find(path);
  if (!go || !go->activeInHierarchy()) return false;
  auto* w = go->GetComponent<Widget>();
  // Looks at active and enabled state only; a fully transparent widget still counts as visible.
  return !w || w->enabled();
}

float Alpha(std::string_view path) {
  // A missing object gives 0, the same answer as a transparent one.
  GameObject* go = Find(path);
  if (!go) return 0;
  if (auto* w = go->GetComponent<Widget>()) return w->finalAlpha();
  if (auto* p = go->GetComponent<Panel>()) return p->finalAlpha();
  return 0;
}

float Fill(std::string_view path) {
  GameObject* go = Find(path);
  if (!go) return 0;
  if (auto* s = go->GetComponent<Sprite>()) return s->fillAmount();
  if (auto* b = go->GetComponent<ProgressBar>()) return b->value();
  return 0;
}

}  // namespace driver

}  // namespace dm::ui
