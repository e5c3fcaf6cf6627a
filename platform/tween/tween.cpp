/*
 * Advances values over time from one frame hook. The making functions put a node in the runner's
 * list, which owns it, while handles only point at it weakly. Each frame OnFrame adds the frame's
 * time to a node's own clock, and Goto turns that clock into a loop, an eased progress and a
 * written value; a sequence hands its local time down to the nodes it holds. Start values are read
 * late, at the first advance past the delay. Nodes end by flags, and Sweep drops them once nothing
 * walks the list, so callbacks may make, finish or kill tweens at any point.
 */
#include "platform/tween.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace dm {

namespace detail {

enum class Target {
  Sequence,
  Position,
  LocalPosition,
  PositionAxis,
  LocalPositionAxis,
  Rotation,
  LocalRotation,
  Scale,
  ShakePosition,
  ShakeRotation,
  Float,
  Value,
};

// One entry on a sequence's time line: either a node, or a callback, or plain empty time. The item
// holds the node strongly, because the runner lets go of a node that has a parent.
struct SeqItem {
  enum class Kind { Append, Join, Insert, Interval, Callback, InsertCallback };
  Kind kind;
  double at = 0;  // Insert/InsertCallback: the time; Interval: the length
  std::shared_ptr<TweenNode> node;
  std::function<void()> fn;
  uint64_t order = 0;
  // Laid out when the sequence starts.
  double start = 0, end = 0;
  // Played in the current loop; RewindItems clears it for the next one.
  bool done = false;
};

// State of one tween or sequence. `target` decides which fields count: shakes use the points,
// sequences the items, the rest `from` and `to`.
struct TweenNode {
  Target target = Target::Value;
  // Owner: the tween stops silently once it is gone.
  bool hasOwner = false;
  std::shared_ptr<Life> life;
  const Object* owner = nullptr;
  const GameObject* ownerObject = nullptr;  // the owner, or the owner component's object
  Transform* transform = nullptr;           // valid while the owner lives
  int axis = 0;

  double delay = 0, duration = 0;
  // -1 for endless, otherwise at least 1; SetLoops keeps it so.
  int loops = 1;
  Loop loopType = Loop::Restart;
  Ease ease = Ease::Linear;
  bool realTime = false;
  bool clamp01 = false;

  // Counts from the making, delay included. It stays 0 for a node inside a sequence, whose time
  // comes from the parent.
  double time = 0;  // own clock of a tween that runs on its own
  // `started` is set once and never cleared, which is how a replay keeps its first start values.
  // `finished` is undone when a sequence rewinds; `dead` is final.
  bool started = false, finished = false, dead = false, paused = false;
  bool hasFrom = false;
  TweenNode* parent = nullptr;  // the sequence it belongs to

  // Vectors use three slots, rotations four with w first, single floats only slot 0.
  float from[4] = {0, 0, 0, 0};
  float to[4] = {0, 0, 0, 0};
  std::function<float()> get;
  std::function<void(float)> set;
  std::function<void()> onUpdate, onComplete;

  // Shakes.
  Vec3 strength;
  int vibrato = 10;
  float randomness = 90;
  bool fadeOut = true;
  // Offsets at equal steps of progress; the first and last are zero, so a shake begins and ends at
  // rest.
  std::vector<Vec3> points;

  // Sequences.
  std::vector<SeqItem> items;
  uint64_t nextItem = 0;
  bool laidOut = false;
  // Seconds of one loop, set by LayOut.
  double length = 0;
  // Loops of a sequence already played and rewound. GotoSequence compares it with the clock to
  // find the loops a long frame still owes.
  int loopsDone = 0;
};

}  // namespace detail

namespace {

using detail::SeqItem;
using detail::Target;
using detail::TweenNode;

// Frame times come in double and every time mark (a delay, an end, an item's start in a
// sequence) is reached by SpanElapsed, so a float duration never costs a frame.
bool Reached(double t, double mark) {
  return SpanElapsed(t, mark);
}

struct Runner final : FrameHook {
  // The list may grow while it is walked, so the walks go by index up to a count taken at the
  // start, not by iterator.
  std::vector<std::shared_ptr<TweenNode>> nodes;
  const Engine* engine = nullptr;
  int64_t lastFrame = 0;
  int busy = 0;  // nodes are only dropped from the list when nothing is walking them
  // A count rather than a flag, so a nested muted call does not unmute the outer one.
  int mute = 0;  // Complete(false): no callbacks

  void OnFrame(double dt, double unscaledDt) override;
  // Whatever the old engine left behind belongs to objects that are gone.
  void OnEngineShutdown() override {
    // During a walk the list stays, since clearing it would free the node whose callback is
    // running.
    if (busy == 0) nodes.clear();
    engine = nullptr;
    lastFrame = 0;
  }
  // Besides ended nodes this drops those that have joined a sequence; their item keeps them alive.
  void Sweep() {
    if (busy > 0) return;
    std::erase_if(nodes, [](const std::shared_ptr<TweenNode>& n) {
      return n->dead || n->finished || n->parent;
    });
  }
};

// Built at first use, so it exists whenever another static or a tween first asks for it.
Runner& R() {
  static Runner r;
  return r;
}
// A new engine starts with no tweens, even when the last one went without its shutdown notice
// reaching the runner (a tween never made on it).
const EngineReset kReset([] {
  Runner& r = R();
  r.nodes.clear();
  r.engine = nullptr;
  r.lastFrame = 0;
  r.busy = 0;
  r.mute = 0;
});

// Held around anything that can run user callbacks. It nests: a Tween::Kill made in a frame
// callback raises the count to 2, its own Sweep does nothing, and the one at the end of OnFrame
// cleans up.
struct Busy {
  Busy() { ++R().busy; }
  ~Busy() { --R().busy; }
  Busy(const Busy&) = delete;
  Busy& operator=(const Busy&) = delete;
};

// Hooks the runner into the current engine. A new engine (tests make one per case) starts with
// no tweens: the old one's shutdown notice cleared them.
void Attach() {
  Runner& r = R();
  Engine& e = Engine::Get();
  if (&e != r.engine) {
    if (r.busy == 0) r.nodes.clear();
    r.engine = &e;
  }
  r.lastFrame = e.frameCount();
  e.AddFrameHook(&r);
}

// Must hold before the transform or the getter is touched. The life token is shared, so it can
// still be read after the owner has gone.
bool Alive(const TweenNode& n) {
  return !n.hasOwner || (n.life && n.life->alive);
}

// Without an owner the node counts as alive until it ends. The two stored pointers are only
// compared in Matches, never followed, so they may outlast what they point at.
void SetOwner(TweenNode& n, const Object* owner) {
  if (!owner) return;
  n.hasOwner = true;
  n.life = owner->LifeToken();
  n.owner = owner;
  if (auto* g = dynamic_cast<const GameObject*>(owner))
    n.ownerObject = g;
  else if (auto* c = dynamic_cast<const Component*>(owner))
    n.ownerObject = c->gameObject();
}

std::shared_ptr<TweenNode> NewNode(const Object* owner, Target target) {
  Attach();
  auto n = std::make_shared<TweenNode>();
  n->target = target;
  SetOwner(*n, owner);
  // This reference keeps the tween alive when the caller drops the handle.
  R().nodes.push_back(n);
  return n;
}

// Returns null without a transform, which becomes a handle on which every call does nothing. The
// transform's GameObject is the owner, so Alive also guards the raw transform pointer.
std::shared_ptr<TweenNode> NewTransformNode(Transform* t, Target target, float duration) {
  if (!t) {
    Log::Error("tween: no transform to tween");
    return nullptr;
  }
  auto n = NewNode(t->gameObject(), target);
  n->transform = t;
  n->duration = duration;
  return n;
}

void Put(float* dst, Vec3 v) {
  dst[0] = v.x;
  dst[1] = v.y;
  dst[2] = v.z;
}
void Put(float* dst, Quat q) {
  dst[0] = q.w;
  dst[1] = q.x;
  dst[2] = q.y;
  dst[3] = q.z;
}
Vec3 GetVec(const float* s) {
  return {s[0], s[1], s[2]};
}
Quat GetQuat(const float* s) {
  return {s[0], s[1], s[2], s[3]};
}

bool IsRotation(Target t) {
  return t == Target::Rotation || t == Target::LocalRotation;
}
// Rotations count as vectors because From takes them as Euler degrees. Shakes and sequences fit
// neither this nor TakesFloat, so From on them logs an error and changes nothing.
bool TakesVector(Target t) {
  return t == Target::Position || t == Target::LocalPosition || t == Target::Scale || IsRotation(t);
}
bool TakesFloat(Target t) {
  return t == Target::Float || t == Target::Value || t == Target::PositionAxis ||
         t == Target::LocalPositionAxis;
}

// Runs a user callback held in `slot`. The slot is moved out for the call, so the callback may
// replace itself (or its tween) without pulling the ground from under its own feet.
template <class Fn, class... Args>
void CallSlot(Fn& slot, Args... args) {
  if (!slot) return;
  Fn f = std::move(slot);
  f(args...);
  // Put back for the next frame or loop, unless the callback has set a new one meanwhile.
  if (!slot) slot = std::move(f);
}

// Muting stops user callbacks only. Setters are called straight from Apply, so Complete(false)
// still writes the end value.
void CallUser(std::function<void()>& slot) {
  if (R().mute == 0) CallSlot(slot);
}

// ------------------------------------------------------------------------------------------
// Values

Vec3 ShakeDirection(Vec3 previous, float randomness) {
  // With no previous direction any will do. Very short vectors are drawn again, because
  // normalizing them would be inaccurate.
  if (previous.SqrLength() < 1e-12f) {
    for (;;) {
      Vec3 v = Random::insideUnitSphere();
      if (v.SqrLength() > 1e-4f) return v.Normalized();
    }
  }
  // Straight back, turned away by up to `randomness` degrees about a random perpendicular axis.
  Vec3 back = -previous;
  Vec3 axis;
  // A random vector nearly parallel to `back` gives a cross product near zero, which is no usable
  // axis, so another is drawn.
  for (;;) {
    axis = Vec3::Cross(back, Random::insideUnitSphere());
    if (axis.SqrLength() > 1e-6f) break;
  }
  // With randomness 0 each point lies straight opposite the last; with 90 it can turn as far as
  // sideways.
  float angle = Random::Range(-randomness, randomness);
  return (Quat::AngleAxis(angle, axis.Normalized()) * back).Normalized();
}

void BuildShake(TweenNode& n) {
  // One segment per direction change: vibrato 10 over 0.5 s gives 5 segments and 6 points. At
  // least 2, so that one point between the two resting ends can move.
  int segments = std::max(2, static_cast<int>(std::lround(n.vibrato * n.duration)));
  float randomness = std::clamp(n.randomness, 0.0f, 180.0f);
  n.points.assign(static_cast<size_t>(segments) + 1, Vec3::Zero());
  Vec3 dir;
  for (int i = 1; i < segments; ++i) {
    dir = ShakeDirection(dir, randomness);
    // With 5 segments the inner points get 0.8, 0.6, 0.4 and 0.2 of the strength.
    float fade = n.fadeOut ? 1.0f - static_cast<float>(i) / static_cast<float>(segments) : 1.0f;
    n.points[static_cast<size_t>(i)] = Vec3::Scale(dir, n.strength) * fade;
  }
}

// Offset at progress p, linear between neighbouring points. With 6 points and p = 0.5, pos is 2.5,
// halfway between points 2 and 3. Zero outside (0, 1) keeps both ends exact and also covers eases
// that overshoot.
Vec3 ShakeOffset(const TweenNode& n, float p) {
  if (p <= 0 || p >= 1 || n.points.size() < 2) return Vec3::Zero();
  float pos = p * static_cast<float>(n.points.size() - 1);
  // Rounding near p = 1 could reach the last point, and i + 1 would then lie past the end.
  size_t i = std::min(static_cast<size_t>(pos), n.points.size() - 2);
  return Vec3::Lerp(n.points[i], n.points[i + 1], pos - static_cast<float>(i));
}

// Reads the current value as the start. Value brings its own start and shakes read theirs in
// Start. A Float without a getter keeps 0.
void ReadStart(TweenNode& n) {
  Transform* t = n.transform;
  switch (n.target) {
    case Target::Position:
      Put(n.from, t->position());
      break;
    case Target::LocalPosition:
      Put(n.from, t->localPosition());
      break;
    case Target::PositionAxis:
      n.from[0] = t->position()[n.axis];
      break;
    case Target::LocalPositionAxis:
      n.from[0] = t->localPosition()[n.axis];
      break;
    case Target::Rotation:
      Put(n.from, t->rotation());
      break;
    case Target::LocalRotation:
      Put(n.from, t->localRotation());
      break;
    case Target::Scale:
      Put(n.from, t->localScale());
      break;
    case Target::Float: {
      if (n.get) n.from[0] = n.get();
      break;
    }
    case Target::Sequence:
    case Target::ShakePosition:
    case Target::ShakeRotation:
    case Target::Value:
      break;
  }
}

float Mix(float a, float b, float e) {
  return a + (b - a) * e;
}

// e is the eased progress: exactly 0 gives the start value and exactly 1 the end value to the
// bit; eases that overshoot go past them in between.
void Apply(TweenNode& n, float e) {
  Transform* t = n.transform;
  switch (n.target) {
    case Target::Position:
    case Target::LocalPosition:
    case Target::Scale: {
      Vec3 v{Mix(n.from[0], n.to[0], e), Mix(n.from[1], n.to[1], e), Mix(n.from[2], n.to[2], e)};
      // a + (b - a) can round to something other than b, so the end value is copied instead of
      // mixed.
      if (e == 1.0f) v = GetVec(n.to);
      if (n.target == Target::Position)
        t->SetPosition(v);
      else if (n.target == Target::LocalPosition)
        t->SetLocalPosition(v);
      else
        t->SetLocalScale(v);
      break;
    }
    case Target::PositionAxis:
    case Target::LocalPositionAxis: {
      bool world = n.target == Target::PositionAxis;
      // The position is read afresh each time and one axis replaced, so whatever else moves the
      // other two axes is kept.
      Vec3 p = world ? t->position() : t->localPosition();
      p[n.axis] = e == 1.0f ? n.to[0] : Mix(n.from[0], n.to[0], e);
      if (world)
        t->SetPosition(p);
      else
        t->SetLocalPosition(p);
      break;
    }
    case Target::Rotation:
    case Target::LocalRotation: {
      Quat q = e == 1.0f ? GetQuat(n.to) : Quat::Slerp(GetQuat(n.from), GetQuat(n.to), e);
      if (n.target == Target::Rotation)
        t->SetRotation(q);
      else
        t->SetLocalRotation(q);
      break;
    }
    case Target::ShakePosition:
      // Set from the stored rest position, not added to the current one, so offsets don't pile up;
      // other changes to the local position during the shake are overwritten.
      t->SetLocalPosition(GetVec(n.from) + ShakeOffset(n, e));
      break;
    case Target::ShakeRotation:
      // The offset is multiplied on the right, so it turns about the axes of the start rotation.
      t->SetLocalRotation(GetQuat(n.from) * Quat::Euler(ShakeOffset(n, e)));
      break;
    case Target::Float:
    case Target::Value: {
      float v = e == 1.0f ? n.to[0] : (e == 0.0f ? n.from[0] : Mix(n.from[0], n.to[0], e));
      // Clamped after mixing, because back and elastic eases overshoot. It holds for the end too:
      // a Fade to 2 ends at 1.
      if (n.clamp01) v = mathf::Clamp01(v);
      if (n.set) n.set(v);  // the setter can't be replaced, and the node outlives the call
      break;
    }
    case Target::Sequence:
      break;
  }
}

// ------------------------------------------------------------------------------------------
// Time

void Goto(TweenNode& n, double t);
void Finish(TweenNode& n);

// Time in a sequence's slot without the delay: 0.5 s played 3 times takes 1.5 s.
double PlayLength(const TweenNode& n) {
  double one = n.target == Target::Sequence ? n.length : std::max(0.0, n.duration);
  return one * std::max(1, n.loops);  // endless loops count once inside a sequence
}

// Gives each item its start and end, once. Append A (1 s), Join B (2 s), Append C (1 s) puts A at
// 0 to 1, B at 0 to 2 and C at 2 to 3, a length of 3. Later changes to a child's delay or duration
// no longer move its slot.
void LayOut(TweenNode& s) {
  if (s.laidOut) return;
  s.laidOut = true;
  double cursor = 0, lastStart = 0;
  for (auto& it : s.items) {
    double span = 0;
    if (it.node) {
      // An inner sequence has no length until it is laid out, and the span needs it.
      if (it.node->target == Target::Sequence) LayOut(*it.node);
      span = std::max(0.0, it.node->delay) + PlayLength(*it.node);
    }
    switch (it.kind) {
      case SeqItem::Kind::Append:
        it.start = cursor;
        break;
      case SeqItem::Kind::Join:
        it.start = lastStart;
        break;
      case SeqItem::Kind::Insert:
      case SeqItem::Kind::InsertCallback:
        it.start = std::max(0.0, it.at);
        break;
      case SeqItem::Kind::Interval:
        it.start = cursor;
        span = std::max(0.0, it.at);
        break;
      case SeqItem::Kind::Callback:
        it.start = cursor;
        break;
    }
    it.end = it.start + span;
    // Intervals and callbacks don't move the Join mark: after Append A and AppendCallback, a Join
    // still starts together with A. An inserted tween does move it.
    if (it.kind != SeqItem::Kind::Interval && it.kind != SeqItem::Kind::InsertCallback &&
        it.kind != SeqItem::Kind::Callback)
      lastStart = it.start;
    // An item inserted inside the line leaves the end where it is; one that reaches past it
    // extends the sequence.
    cursor = std::max(cursor, it.end);
  }
  s.length = cursor;
  // RunItems stops at the first item not yet due, so starts must ascend. The stable sort keeps
  // equal starts in the order they were added.
  std::stable_sort(s.items.begin(), s.items.end(),
                   [](const SeqItem& a, const SeqItem& b) { return a.start < b.start; });
}

void Start(TweenNode& n) {
  n.started = true;
  if (n.target == Target::Sequence) {
    LayOut(n);
    return;
  }
  if (n.target == Target::ShakePosition) {
    // Read even after a rewind-free first start only, since Start runs once per node; the shake
    // pattern is drawn here too and repeats in every loop.
    Put(n.from, n.transform->localPosition());
    BuildShake(n);
    return;
  }
  if (n.target == Target::ShakeRotation) {
    Put(n.from, n.transform->localRotation());
    BuildShake(n);
    return;
  }
  // A start value given by From or Value must not be overwritten by the current one.
  if (!n.hasFrom) ReadStart(n);
}

// False when the node can't go on (gone owner, killed, finished).
bool Ready(TweenNode& n) {
  if (n.dead || n.finished) return false;
  if (!Alive(n)) {
    // Marked dead without any callback, so the next Sweep drops it.
    n.dead = true;
    return false;
  }
  if (!n.started) Start(n);
  // Checked again because reading the start value may call a user getter, which can kill this very
  // tween.
  return !n.dead && !n.finished;
}

// Runs the sequence's items up to local time t of the current loop, in time order.
void RunItems(TweenNode& s, double t) {
  for (auto& it : s.items) {
    // A callback of the previous item may have killed or completed the sequence.
    if (s.dead || s.finished) return;
    if (it.done) continue;
    if (!Reached(t, it.start)) break;
    if (it.node) {
      TweenNode& c = *it.node;
      // An item whose end has passed is finished before the next one is looked at. With A at 0 to
      // 1, B at 1 to 2 and t = 1.25, A gets its exact end value, then B reads that as its start
      // and goes to 0.25.
      if (Reached(t, it.end))
        Finish(c);
      else
        Goto(c, t - it.start);
      // A killed child counts as done, but its slot still takes its time.
      if (c.dead || c.finished) it.done = true;
    } else {
      // Set before the call, so a callback that completes its own sequence does not run a second
      // time.
      it.done = true;
      if (it.kind == SeqItem::Kind::Callback || it.kind == SeqItem::Kind::InsertCallback)
        CallUser(it.fn);
    }
  }
}

// Makes a sequence's items playable again for its next loop; tweens keep the start values they
// read the first time.
void RewindItems(TweenNode& s) {
  for (auto& it : s.items) {
    it.done = false;
    // Killed children stay out of later loops.
    if (!it.node || it.node->dead) continue;
    it.node->finished = false;
    // An inner sequence begins again with its first loop.
    it.node->loopsDone = 0;
    RewindItems(*it.node);
  }
}

void Complete(TweenNode& n) {
  if (n.dead || n.finished) return;
  // Set before the callbacks, so a Complete or Kill(true) made inside them finds the node ended
  // and does not run them twice.
  n.finished = true;
  CallUser(n.onUpdate);
  CallUser(n.onComplete);
}

// Jumps a node to its end, the end value and callbacks included.
void Finish(TweenNode& n) {
  // Starts the node if need be, so finishing one that still waits for its delay reads its start
  // value first.
  if (!Ready(n)) return;
  if (n.target == Target::Sequence) {
    RunItems(n, n.length);
  } else {
    // A Yoyo with an even number of loops ends where it began: with 2 it goes there and back, so
    // progress 0 is written.
    bool backAtStart = n.loopType == Loop::Yoyo && n.loops > 0 && n.loops % 2 == 0;
    Apply(n, backAtStart ? 0.0f : 1.0f);
  }
  // Does nothing if an item or setter has killed the node meanwhile.
  Complete(n);
}

// Brings a sequence to time `a`, counted after its delay, playing each loop it passes over. Items
// are rewound only between loops.
void GotoSequence(TweenNode& s, double a) {
  double len = s.length;
  // An empty sequence ends at once, even an endless one; dividing by its length below would fail.
  if (len <= 0) {
    Finish(s);
    return;
  }
  bool endless = s.loops < 0;
  double total = endless ? std::numeric_limits<double>::infinity() : len * s.loops;
  if (Reached(a, total)) {
    // With length 2, 3 loops and a = 7, the first two loops are played and rewound here and the
    // third runs in Finish, which leaves its end values standing.
    while (!endless && s.loopsDone < s.loops - 1 && !s.dead && !s.finished) {
      RunItems(s, len);
      RewindItems(s);
      ++s.loopsDone;
    }
    Finish(s);
    return;
  }
  // With length 2 and a = 5, two whole loops are past and the third stands at 1.
  auto k = static_cast<int>(std::floor(a / len));
  while (s.loopsDone < k && !s.dead && !s.finished) {
    RunItems(s, len);
    RewindItems(s);
    ++s.loopsDone;
  }
  if (s.dead || s.finished) return;
  RunItems(s, a - k * len);
  // A sequence that ended in the meantime has already had its last onUpdate from Complete.
  if (!s.dead && !s.finished) CallUser(s.onUpdate);
}

// Puts a node at time t of its own time line (its delay included).
void Goto(TweenNode& n, double t) {
  if (n.dead || n.finished) return;
  double delay = std::max(0.0, n.delay);
  // Returns before Ready, so the start value is not read while the delay runs.
  if (!Reached(t, delay)) return;
  // Reached may accept a time slightly short of the mark, which would otherwise give a negative
  // time.
  double a = std::max(0.0, t - delay);
  if (!Ready(n)) return;
  if (n.target == Target::Sequence) {
    GotoSequence(n, a);
    return;
  }
  double d = n.duration;
  double total = n.loops < 0 ? std::numeric_limits<double>::infinity() : d * n.loops;
  // Without a duration it ends at once, endless loops included; below this point dividing by d is
  // sound.
  if (d <= 0 || Reached(a, total)) {
    Finish(n);
    return;
  }
  // With d = 2 and a = 2.5, k is 1 and p is 0.25. On a Yoyo this odd loop runs backwards, so p
  // becomes 0.75. The flip comes before the ease, so the way back retraces the same curve.
  double k = std::floor(a / d);
  double p = (a - k * d) / d;
  if (n.loopType == Loop::Yoyo && std::fmod(k, 2.0) == 1.0) p = 1 - p;
  Apply(n, EaseValue(n.ease, static_cast<float>(p)));
  // The setter may have killed or completed this tween.
  if (!n.dead && !n.finished) CallUser(n.onUpdate);
}

void Runner::OnFrame(double dt, double unscaledDt) {
  lastFrame = Engine::Get().frameCount();
  {
    Busy b;
    // Tweens made during this pass wait for the next frame.
    size_t count = nodes.size();
    for (size_t i = 0; i < count; ++i) {
      // The raw pointer holds even if a callback makes tweens and the vector moves, since the node
      // itself stays put and Sweep waits.
      TweenNode* n = nodes[i].get();
      if (n->dead || n->finished || n->paused || n->parent) continue;
      // A frame that brings no time (time scale 0 for game-time tweens) leaves it untouched.
      double step = n->realTime ? unscaledDt : dt;
      if (!(step > 0)) continue;
      n->time += step;
      Goto(*n, n->time);
    }
  }
  // Must come after the block above, as Sweep does nothing while Busy is held.
  Sweep();
}

void Kill(TweenNode& n, bool complete) {
  // Finish comes first, because it refuses a dead node. Setting `dead` afterwards keeps an
  // enclosing sequence from replaying it.
  if (complete) Finish(n);
  n.dead = true;
}

bool Matches(const TweenNode& n, const Object* owner, bool isObject) {
  return n.hasOwner && (n.owner == owner || (isObject && n.ownerObject == owner));
}

// A sequence that matches is killed whole, whoever owns its items, since only the sequence
// advances them. Otherwise the search goes down into its items.
void KillOwned(TweenNode& n, const Object* owner, bool isObject, bool complete) {
  if (n.dead || n.finished) return;
  if (Matches(n, owner, isObject)) {
    Kill(n, complete);
    return;
  }
  for (auto& it : n.items)
    if (it.node) KillOwned(*it.node, owner, isObject, complete);
}

// Mutes callbacks for a Complete(false).
struct Mute {
  explicit Mute(bool on) : on_(on) {
    if (on_) ++R().mute;
  }
  ~Mute() {
    if (on_) --R().mute;
  }
  Mute(const Mute&) = delete;
  Mute& operator=(const Mute&) = delete;
  bool on_;
};

// Looks only at the node's own flags; a node whose owner has gone passes until Ready notices,
// which is why IsActive asks Alive too.
TweenNode* Usable(const std::shared_ptr<TweenNode>& n) {
  return (n && !n->dead && !n->finished) ? n.get() : nullptr;
}

}  // namespace

// Builds handles from nodes for the free functions.
struct TweenAccess {
  static TweenHandle Make(std::shared_ptr<TweenNode> n) { return TweenHandle(std::move(n)); }
  static Sequence MakeSeq(std::shared_ptr<TweenNode> n) { return Sequence(std::move(n)); }
  static std::shared_ptr<TweenNode> Node(const TweenHandle& h) { return h.Lock(); }
};

// ------------------------------------------------------------------------------------------
// Handles

TweenHandle& TweenHandle::SetDelay(float seconds) {
  if (auto n = Lock(); Usable(n)) n->delay = std::max(0.0f, seconds);
  return *this;
}

TweenHandle& TweenHandle::SetEase(Ease ease) {
  if (auto n = Lock(); Usable(n)) n->ease = ease;
  return *this;
}

TweenHandle& TweenHandle::SetLoops(int count, Loop type) {
  if (auto n = Lock(); Usable(n)) {
    // Any negative count becomes -1, and 0 becomes 1.
    n->loops = count < 0 ? -1 : std::max(1, count);
    n->loopType = type;
  }
  return *this;
}

TweenHandle& TweenHandle::SetRealTime(bool realTime) {
  if (auto n = Lock(); Usable(n)) n->realTime = realTime;
  return *this;
}

TweenHandle& TweenHandle::From(float v) {
  if (auto n = Lock(); Usable(n)) {
    if (!TakesFloat(n->target)) {
      Log::Error("tween: a float start value does not fit this tween");
    } else {
      n->from[0] = v;
      // Tells Start not to read the current value. Set after the start, the new value simply takes
      // over from the next advance.
      n->hasFrom = true;
    }
  }
  return *this;
}

TweenHandle& TweenHandle::From(Vec3 v) {
  if (auto n = Lock(); Usable(n)) {
    if (!TakesVector(n->target)) {
      Log::Error("tween: a vector start value does not fit this tween");
    } else {
      if (IsRotation(n->target))
        Put(n->from, Quat::Euler(v));
      else
        Put(n->from, v);
      n->hasFrom = true;
    }
  }
  return *this;
}

TweenHandle& TweenHandle::OnUpdate(std::function<void()> fn) {
  if (auto n = Lock(); Usable(n)) n->onUpdate = std::move(fn);
  return *this;
}

TweenHandle& TweenHandle::OnComplete(std::function<void()> fn) {
  if (auto n = Lock(); Usable(n)) n->onComplete = std::move(fn);
  return *this;
}

bool TweenHandle::IsActive() const {
  auto n = Lock();
  return Usable(n) && Alive(*n);
}

bool TweenHandle::IsPaused() const {
  auto n = Lock();
  return Usable(n) && n->paused;
}

void TweenHandle::Pause() {
  if (auto n = Lock(); Usable(n)) n->paused = true;
}

void TweenHandle::Resume() {
  if (auto n = Lock(); Usable(n)) n->paused = false;
}

void TweenHandle::Complete(bool withCallbacks) {
  auto n = Lock();  // held: a callback may kill everything
  if (!Usable(n)) return;
  // Keeps a Tween::Kill or KillAll in a callback from sweeping the list; the ended node is dropped
  // by a later Sweep.
  Busy b;
  Mute m(!withCallbacks);
  Finish(*n);
}

void TweenHandle::Kill(bool complete) {
  auto n = Lock();
  if (!Usable(n)) return;
  Busy b;
  // Qualified, because the plain name would find this member instead of the node function.
  dm::Kill(*n, complete);
}

// ------------------------------------------------------------------------------------------
// Sequences

namespace {
// Hands an item to a sequence. When the sequence is refused or has ended, the tween is left
// untouched and goes on by itself.
void AddItem(const std::shared_ptr<TweenNode>& s, SeqItem item) {
  if (!Usable(s)) return;
  // Times are laid out once, at the start, so a later item would get no place.
  if (s->started) {
    Log::Error("tween: a sequence can't take items once it has started");
    return;
  }
  if (item.node) {
    TweenNode& c = *item.node;
    if (c.dead || c.finished) return;
    if (c.parent || c.started || c.time > 0) {
      Log::Error("tween: only a fresh tween can go into a sequence");
      return;
    }
    // Climbs from the sequence through its parents. If B is inside A, appending A to B is caught
    // at the second step; a cycle would make LayOut and the other recursive walks wrong.
    for (TweenNode* p = s.get(); p; p = p->parent)
      if (p == &c) {
        Log::Error("tween: a sequence can't contain itself");
        return;
      }
    // From here on OnFrame passes over the child and the next Sweep drops it from the runner's
    // list.
    c.parent = s.get();
  }
  item.order = s->nextItem++;
  s->items.push_back(std::move(item));
}
}  // namespace

Sequence& Sequence::Append(const TweenHandle& t) {
  // A handle whose node is gone adds nothing, so what is appended next takes that place on the
  // time line.
  if (auto c = t.Lock()) AddItem(Lock(), {SeqItem::Kind::Append, 0, c, nullptr});
  return *this;
}

Sequence& Sequence::Join(const TweenHandle& t) {
  if (auto c = t.Lock()) AddItem(Lock(), {SeqItem::Kind::Join, 0, c, nullptr});
  return *this;
}

Sequence& Sequence::Insert(float at, const TweenHandle& t) {
  if (auto c = t.Lock()) AddItem(Lock(), {SeqItem::Kind::Insert, at, c, nullptr});
  return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
  AddItem(Lock(), {SeqItem::Kind::Interval, seconds, nullptr, nullptr});
  return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> fn) {
  AddItem(Lock(), {SeqItem::Kind::Callback, 0, nullptr, std::move(fn)});
  return *this;
}

Sequence& Sequence::InsertCallback(float at, std::function<void()> fn) {
  AddItem(Lock(), {SeqItem::Kind::InsertCallback, at, nullptr, std::move(fn)});
  return *this;
}

// ------------------------------------------------------------------------------------------
// Making tweens

namespace Tween {

TweenHandle Move(Transform* t, Vec3 to, float duration, Space space) {
  auto n = NewTransformNode(t, space == Space::World ? Target::Position : Target::LocalPosition,
                            duration);
  if (n) Put(n->to, to);
  return TweenAccess::Make(n);
}

TweenHandle MoveAxis(Transform* t, Axis axis, float to, float duration, Space space) {
  auto n = NewTransformNode(
      t, space == Space::World ? Target::PositionAxis : Target::LocalPositionAxis, duration);
  if (n) {
    n->axis = static_cast<int>(axis);
    n->to[0] = to;
  }
  return TweenAccess::Make(n);
}

TweenHandle Rotate(Transform* t, Quat to, float duration, Space space) {
  auto n = NewTransformNode(t, space == Space::World ? Target::Rotation : Target::LocalRotation,
                            duration);
  // The end value is written as it stands, so it has to be of unit length already.
  if (n) Put(n->to, to.Normalized());
  return TweenAccess::Make(n);
}

TweenHandle Rotate(Transform* t, Vec3 eulerTo, float duration, Space space) {
  return Rotate(t, Quat::Euler(eulerTo), duration, space);
}

TweenHandle Scale(Transform* t, Vec3 to, float duration) {
  auto n = NewTransformNode(t, Target::Scale, duration);
  if (n) Put(n->to, to);
  return TweenAccess::Make(n);
}

namespace {
TweenHandle Shake(Transform* t, Target target, float duration, Vec3 strength, int vibrato,
                  float randomness, bool fadeOut) {
  auto n = NewTransformNode(t, target, duration);
  if (n) {
    n->strength = strength;
    n->vibrato = std::max(1, vibrato);
    n->randomness = randomness;
    n->fadeOut = fadeOut;
  }
  return TweenAccess::Make(n);
}

TweenHandle Property(const Object* owner, FloatGetter get, FloatSetter set, float to,
                     float duration, bool clamp01) {
  // Only the setter is required; without a getter the tween starts from 0, or from the value given
  // to From.
  if (!set) {
    Log::Error("tween: no setter to tween");
    return {};
  }
  auto n = NewNode(owner, Target::Float);
  n->get = std::move(get);
  n->set = std::move(set);
  n->to[0] = to;
  n->duration = duration;
  n->clamp01 = clamp01;
  return TweenAccess::Make(n);
}
}  // namespace

TweenHandle ShakePosition(Transform* t, float duration, Vec3 strength, int vibrato,
                          float randomness, bool fadeOut) {
  return Shake(t, Target::ShakePosition, duration, strength, vibrato, randomness, fadeOut);
}

TweenHandle ShakeRotation(Transform* t, float duration, Vec3 strength, int vibrato,
                          float randomness, bool fadeOut) {
  return Shake(t, Target::ShakeRotation, duration, strength, vibrato, randomness, fadeOut);
}

TweenHandle Float(const Object* owner, FloatGetter get, FloatSetter set, float to, float duration) {
  return Property(owner, std::move(get), std::move(set), to, duration, false);
}

TweenHandle Fade(const Object* owner, FloatGetter get, FloatSetter set, float to, float duration) {
  return Property(owner, std::move(get), std::move(set), to, duration, true);
}

TweenHandle Fill(const Object* owner, FloatGetter get, FloatSetter set, float to, float duration) {
  return Property(owner, std::move(get), std::move(set), to, duration, true);
}

TweenHandle Value(const Object* owner, float from, float to, float duration, FloatSetter onValue) {
  auto n = NewNode(owner, Target::Value);
  n->from[0] = from;
  n->to[0] = to;
  // The start is known, so Start has nothing to read; onValue first hears a value at the first
  // advance.
  n->hasFrom = true;
  n->duration = duration;
  n->set = std::move(onValue);
  return TweenAccess::Make(n);
}

Sequence MakeSequence(const Object* owner) {
  return TweenAccess::MakeSeq(NewNode(owner, Target::Sequence));
}

// A null owner matches nothing, so tweens without an owner end only by their handle, KillAll or
// themselves.
void Kill(const Object* owner, bool complete) {
  if (!owner) return;
  Runner& r = R();
  bool isObject = dynamic_cast<const GameObject*>(owner) != nullptr;
  {
    Busy b;
    // Tweens made by completion callbacks during the walk lie past this count and are not looked
    // at.
    size_t count = r.nodes.size();
    for (size_t i = 0; i < count; ++i) {
      TweenNode* n = r.nodes[i].get();
      // Nodes inside a sequence are reached through it, so they are not handled twice.
      if (!n->parent) KillOwned(*n, owner, isObject, complete);
    }
  }
  r.Sweep();
}

void KillAll(bool complete) {
  Runner& r = R();
  {
    Busy b;
    size_t count = r.nodes.size();
    for (size_t i = 0; i < count; ++i) {
      TweenNode* n = r.nodes[i].get();
      if (!n->parent && !n->dead && !n->finished) dm::Kill(*n, complete);
    }
  }
  r.Sweep();
}

int ActiveCount() {
  int count = 0;
  // Alive is asked because a tween whose owner has gone keeps its flags until its next advance.
  for (auto& n : R().nodes)
    if (!n->dead && !n->finished && !n->parent && Alive(*n)) ++count;
  return count;
}

void SetCapacity(int tweens, int sequences) {
  // Negative counts are taken as 0; reserve never shrinks the list.
  R().nodes.reserve(static_cast<size_t>(std::max(0, tweens) + std::max(0, sequences)));
}

}  // namespace Tween

}  // namespace dm
