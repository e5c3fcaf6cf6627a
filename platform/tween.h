// Tweens: values that move from where they are to a target over a time, driven by the engine's
// frame loop (a frame hook, phase 3 of the frame: after routines and delayed calls, before
// OnLateUpdate). Everything is deterministic on the virtual clock.
//
//   Tween::Move(arm->transform(), {0, 2, 0}, 1.5f, Space::Local).SetEase(Ease::InOutSine);
//   Tween::Value(this, 0, 30, 3, [this](float v) { sawSpeed = v; });
//   Sequence s = Tween::MakeSequence(this);
//   s.Append(Tween::MoveAxis(carriage, Axis::X, x - 110, 15)).AppendInterval(2).AppendCallback(..);
//
// What the game may rely on (tests/platform/tween_test.cpp proves each point):
//
// Time
// - A tween advances once per frame by the frame's game time (scaled; stands still at time
//   scale 0) or, after SetRealTime(), by the frame's real time (for menus and the pause screen).
// - A tween first advances in the first tween phase after it was made, by that whole frame's
//   time: made before frame 1, after n frames of dt it stands at n * dt; made in an OnUpdate or a
//   routine, it already advances in that frame's tween phase. One made inside a tween callback,
//   or after the tween phase (OnLateUpdate, end of frame), waits for the next frame.
// - A duration, a delay or a sequence's interval of a whole number of frames lasts exactly that
//   many frames, however the float it came as was rounded (SpanElapsed, platform/engine.h).
// - The start value is read when the tween starts, i.e. at its first advance past its delay
//   (so tweens chained by delay, callbacks or sequences start where the previous one ended).
//   From() replaces the read start value.
// - At the end the target gets exactly the end value, then OnComplete runs, once. Time beyond
//   the end is not carried over into anything else (except inside a sequence, see there).
//   A duration of 0 (or less) jumps to the end value at the start.
// - Loops: SetLoops(n) plays n times (-1: endlessly); Restart jumps back to the start value at
//   each loop, Yoyo plays every second loop backwards. OnComplete runs after the last loop.
// - The ease shapes progress: linear is the default; every ease gives exactly 0 at the start and
//   1 at the end (back and elastic overshoot in between, which shows on positions and plain
//   values; Fade and Fill keep their values in [0, 1]).
//
// Owners and lifetime
// - Every tween has an owner: the GameObject of the Transform it moves, or the Object passed to
//   Fade, Fill, Float, Value and MakeSequence (null: no owner, it runs until it ends or is
//   killed). Once the owner is gone the tween stops silently: no setter, no callback, and
//   nothing of the owner is touched again. A deactivated or disabled owner's tweens go on.
// - Kill(object) ends the tweens owned by that object; for a GameObject also those owned by its
//   components (tweens inside sequences included). KillAll ends every tween (scene changes).
//   Killed tweens never call OnComplete unless killed with complete = true.
// - Tweens are made while an engine exists and run on it; a new engine (one per test) starts
//   with none.
// - A handle is a weak reference: once the tween has ended or was killed, every call on it does
//   nothing and IsActive() is false.
//
// Sequences
// - A sequence plays tweens, intervals and callbacks laid out on its own time line. Append puts
//   an item at the sequence's end, Join at the same start as the previous Append or Join,
//   Insert at a given time; AppendInterval adds empty time; callbacks run when their time is
//   reached. Items that start at the same time run in the order they were added.
// - A tween put in a sequence belongs to the sequence: it no longer runs on its own, its delay
//   shifts it inside its slot, its real-time flag and pause are the sequence's. Put tweens in a
//   sequence in the frame they are made, and before the sequence starts; endless loops count as
//   one inside a sequence.
// - A long frame runs every item it passes over, in time order, each to its end before the next
//   starts, so the next one reads the finished value as its start.
// - Sequences loop with Restart only (a Yoyo sequence restarts); the tweens inside replay from
//   the start values they read the first time.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/engine.h"
#include "platform/math.h"

namespace dm {

enum class Ease {
  Linear,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InSine,
  OutSine,
  InOutSine,
  InExpo,
  OutExpo,
  InOutExpo,
  InBack,
  OutBack,
  InOutBack,
  InElastic,
  OutElastic,
  InOutElastic,
  InBounce,
  OutBounce,
  InOutBounce,
};
// Eased progress for t in [0, 1] (t outside is clamped): exactly 0 at 0 and 1 at 1.
float EaseValue(Ease ease, float t);

enum class Loop { Restart, Yoyo };
// World or local pose of a Transform.
enum class Space { World, Local };
enum class Axis { X, Y, Z };

namespace detail {
struct TweenNode;
}

// A weak handle on a tween or a sequence. The setters return the handle for chaining; call them
// right after making the tween (they take effect from its next advance).
class TweenHandle {
 public:
  TweenHandle() = default;

  // Waits this long (in the tween's own time) before starting.
  TweenHandle& SetDelay(float seconds);
  TweenHandle& SetEase(Ease ease);
  // count plays in all (1 = once, -1 = endlessly).
  TweenHandle& SetLoops(int count, Loop type = Loop::Restart);
  // Runs in real (unscaled) time instead of game time.
  TweenHandle& SetRealTime(bool realTime = true);
  // Start value instead of the one read at the start. Float for Fade, Fill, Float, Value and
  // MoveAxis; a vector for Move, Scale and (as Euler degrees) Rotate.
  TweenHandle& From(float v);
  TweenHandle& From(Vec3 v);
  // Runs after every advance that changed the value (the end included).
  TweenHandle& OnUpdate(std::function<void()> fn);
  // Runs once when the last loop ends (or on Complete / Kill(true)).
  TweenHandle& OnComplete(std::function<void()> fn);

  // Still to run: waiting for its delay, running or paused.
  bool IsActive() const;
  bool IsPaused() const;
  void Pause();
  void Resume();
  // Jumps to the end now: the end value, then OnComplete when withCallbacks. A sequence runs its
  // remaining items to their ends in order (their callbacks only when withCallbacks).
  void Complete(bool withCallbacks = true);
  // Ends it now; with complete = true it jumps to the end first, as Complete(true).
  void Kill(bool complete = false);

  explicit operator bool() const { return IsActive(); }

 protected:
  friend class Sequence;
  friend struct TweenAccess;
  explicit TweenHandle(std::shared_ptr<detail::TweenNode> n) : node_(std::move(n)) {}
  std::shared_ptr<detail::TweenNode> Lock() const { return node_.lock(); }
  std::weak_ptr<detail::TweenNode> node_;
};

class Sequence : public TweenHandle {
 public:
  Sequence() = default;
  Sequence& Append(const TweenHandle& t);
  Sequence& Join(const TweenHandle& t);
  Sequence& Insert(float at, const TweenHandle& t);
  Sequence& AppendInterval(float seconds);
  Sequence& AppendCallback(std::function<void()> fn);
  Sequence& InsertCallback(float at, std::function<void()> fn);

 private:
  friend struct TweenAccess;
  explicit Sequence(std::shared_ptr<detail::TweenNode> n) : TweenHandle(std::move(n)) {}
};

namespace Tween {
// Position of a Transform, in world or local space.
TweenHandle Move(Transform* t, Vec3 to, float duration, Space space = Space::World);
// One axis of the position; the other two stay free for others to change.
TweenHandle MoveAxis(Transform* t, Axis axis, float to, float duration, Space space = Space::Local);
// Rotation along the shortest arc (a turn of less than 180 degrees); Euler degrees or a Quat.
TweenHandle Rotate(Transform* t, Vec3 eulerTo, float duration, Space space = Space::World);
TweenHandle Rotate(Transform* t, Quat to, float duration, Space space = Space::World);
// Local scale.
TweenHandle Scale(Transform* t, Vec3 to, float duration);

// Shakes the local position (metres) or local rotation (degrees per axis) around its start
// value and ends exactly there. vibrato: direction changes per second; randomness (0..180
// degrees): how far each new direction may turn away from straight back; fadeOut: the
// strength falls to 0 over the duration. The offsets come from dm::Random when it starts.
TweenHandle ShakePosition(Transform* t, float duration, Vec3 strength, int vibrato = 10,
                          float randomness = 90, bool fadeOut = true);
TweenHandle ShakeRotation(Transform* t, float duration, Vec3 strength, int vibrato = 10,
                          float randomness = 90, bool fadeOut = true);
inline TweenHandle ShakePosition(Transform* t, float duration, float strength, int vibrato = 10,
                                 float randomness = 90, bool fadeOut = true) {
  return ShakePosition(t, duration, Vec3::One() * strength, vibrato, randomness, fadeOut);
}

// A float property reached through a getter and a setter, owned by `owner`: Float for any
// value, Fade for an alpha and Fill for a fill amount (both kept in [0, 1]).
using FloatGetter = std::function<float()>;
using FloatSetter = std::function<void(float)>;
TweenHandle Float(const Object* owner, FloatGetter get, FloatSetter set, float to, float duration);
TweenHandle Fade(const Object* owner, FloatGetter get, FloatSetter set, float to, float duration);
TweenHandle Fill(const Object* owner, FloatGetter get, FloatSetter set, float to, float duration);
// A plain value from `from` to `to`, handed to onValue at every advance.
TweenHandle Value(const Object* owner, float from, float to, float duration, FloatSetter onValue);

Sequence MakeSequence(const Object* owner = nullptr);

// Ends the tweens owned by `owner` (a GameObject: also its components'); complete = true jumps
// each to its end first, with its callbacks.
void Kill(const Object* owner, bool complete = false);
void KillAll(bool complete = false);
// Tweens and sequences still to run (not counting those inside sequences).
int ActiveCount();
// Room for this many tweens and sequences up front; never a limit.
void SetCapacity(int tweens, int sequences);
}  // namespace Tween

}  // namespace dm
