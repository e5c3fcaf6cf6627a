// The engine core: objects, components, the frame loop, routines, time, scenes and templates.
//
// What the game may rely on (tests/platform/engine_test.cpp proves each point):
//
// Objects and components
// - A GameObject has a name, an active flag, a layer (0..31), a tag, a Transform (parent and
//   children, local and world pose) and components in the order they were added.
// - Component callbacks: OnCreate, OnEnable, OnStart (at the beginning of the first frame after
//   the one in which it was enabled, before its first OnFixedStep and OnUpdate), OnUpdate,
//   OnLateUpdate, OnFixedStep, contact and trigger enter/stay/exit (delivered by the physics),
//   OnDisable, OnDestroy, OnApplicationFocus.
// - AddComponent, Instantiate and SetActive(true) run OnCreate and OnEnable at once, inside the
//   call. Inside a template's or a scene's build (a batch) they wait until the whole hierarchy
//   exists, then run in hierarchy order, so a component may find its siblings in OnCreate.
// - OnCreate runs once, the first time the component's object is active in the hierarchy.
// - The order among objects is creation order; within an object, component order.
// - A component receives callbacks while it is enabled and its object is active in the hierarchy.
//
// Lifetime
// - Destroy() is deferred to the end of the frame: OnDisable and OnDestroy run then, and after
//   that every Ref to the object reads as empty. Hold other objects through Ref<T>, never a raw
//   pointer kept across frames. Destroying an object destroys its children.
// - Objects made persistent (MakePersistent) survive scene changes; every other object is
//   destroyed by a scene change.
//
// One frame, in order (Engine::Step):
// 0. OnStart of components enabled in an earlier frame that have not had one yet, in creation
//    order. (A component made during a frame has its first frame in the next one.)
// 1. Physics, zero or more times while the accumulated game time holds a fixed step (at most
//    maxFixedStepsPerFrame): OnFixedStep of every enabled component; routines waiting for a
//    physics step resume; the physics world steps and delivers contacts and triggers.
// 2. OnUpdate of every started component, in creation order.
// 3. Routines waiting for a frame or for seconds resume (game seconds count scaled time, real
//    seconds count unscaled time); delayed calls that are due run; frame hooks run (tweens).
// 4. OnLateUpdate.
// 5. Rendering (null in tests); routines waiting for the end of the frame resume.
// 6. Deferred destruction; then a pending scene change is carried out.
// At time scale 0 no physics step runs and game-time waits stand still; real-time waits go on.
// Disabling a component stops its callbacks but not its routines or its delayed calls;
// deactivating its object ends its routines (delayed calls go on); destroying it ends both.
//
// Time spans
// - A wait, a delayed call, a delayed destruction, RunFor and a tween end in the first frame
//   whose clock covers their span, and a span of a whole number of frames lasts exactly that
//   many: 0.15 s at 60 frames per second is 9 frames, whether it came as a float or a double
//   (SpanElapsed). A repeating delayed call counts each turn from its first, so it never drifts.
//
// A new engine starts clean
// - One engine at a time. Everything a run changes belongs to it: making an Engine first clears
//   what the last one left in the platform's process-wide state (each piece registers how, see
//   RegisterEngineReset), so a second Engine in the same process starts exactly like a fresh
//   start: no objects, routines, delayed calls or tweens; the random sequence from its seed
//   again; the system's wall clock; no key held, no pointer pressed, no input field selected;
//   the headless screen size; no opened links and an empty clipboard; every kit uninitialised,
//   with nothing recorded, no key or texts cached and no subscribers on its events.
// - What a caller sets before making the Engine is configuration, and a new Engine keeps it:
//   the settings (Settings, from the command line), the data folder, profile and headless flag
//   (Application::Configure, SetHeadless), the content root (Resources::SetContentRoot), the
//   seed (the last one given to Random::InitState), the open preference store (Prefs::Open or
//   OpenInMemory: the player's data, which the next run reads as a restart would), and the log's
//   switch and sink. Everything else (a kit's set-up, a fixed wall clock, the screen's size) is
//   set after making the Engine. tests/platform/services_test.cpp and kits_test.cpp prove it.
//
// Refs
// - Ref<T>::get() and the bool test read empty once the object is gone; dereferencing an empty
//   Ref stops the program in debug and sanitizer builds (kCheckRefs).
#pragma once

#include <coroutine>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/math.h"

namespace dm {

class Engine;
class GameObject;
class Component;
class Transform;
class Collider;
struct Collision;
class Template;

namespace detail {
// The per-step callbacks a component type overrides: the frame walks call only those; and
// whether it hears of contacts or triggers at all.
enum : uint8_t {
  kFixedStepHandler = 1,
  kUpdateHandler = 2,
  kLateUpdateHandler = 4,
  kCollisionHandler = 8,
  kTriggerHandler = 16,
};
constexpr uint8_t kEveryStepHandler = kFixedStepHandler | kUpdateHandler | kLateUpdateHandler;
constexpr uint8_t kEveryHandler = kEveryStepHandler | kCollisionHandler | kTriggerHandler;
template <class T>
constexpr uint8_t HandlersOf() {
  // &T::OnUpdate has the type of the class that last declared it: Component itself unless T
  // or a class between them overrides it.
  uint8_t h = 0;
  if constexpr (!std::is_same_v<decltype(&T::OnFixedStep), void (Component::*)()>)
    h |= kFixedStepHandler;
  if constexpr (!std::is_same_v<decltype(&T::OnUpdate), void (Component::*)()>) h |= kUpdateHandler;
  if constexpr (!std::is_same_v<decltype(&T::OnLateUpdate), void (Component::*)()>)
    h |= kLateUpdateHandler;
  using OnCollision = void (Component::*)(const Collision&);
  if constexpr (!std::is_same_v<decltype(&T::OnCollisionEnter), OnCollision> ||
                !std::is_same_v<decltype(&T::OnCollisionStay), OnCollision> ||
                !std::is_same_v<decltype(&T::OnCollisionExit), OnCollision>)
    h |= kCollisionHandler;
  using OnTrigger = void (Component::*)(Collider*);
  if constexpr (!std::is_same_v<decltype(&T::OnTriggerEnter), OnTrigger> ||
                !std::is_same_v<decltype(&T::OnTriggerStay), OnTrigger> ||
                !std::is_same_v<decltype(&T::OnTriggerExit), OnTrigger>)
    h |= kTriggerHandler;
  return h;
}
}  // namespace detail

namespace detail {
// Shared by an object and every Ref to it; cleared when the object is really gone.
struct Life {
  bool alive = true;
};
}  // namespace detail

// Base of GameObject and Component: identity and the life flag weak handles look at.
class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  // True once Destroy() was called on it (or on an ancestor); the object still works until
  // the end of the frame.
  bool IsDestroying() const { return destroying_; }
  uint64_t InstanceId() const { return id_; }
  const std::shared_ptr<detail::Life>& LifeToken() const { return life_; }

 protected:
  friend class Engine;
  std::shared_ptr<detail::Life> life_;
  uint64_t id_;
  bool destroying_ = false;
};

// Debug and sanitizer builds check every Ref that is dereferenced.
#if !defined(NDEBUG) || defined(__SANITIZE_ADDRESS__)
inline constexpr bool kCheckRefs = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kCheckRefs = true;
#else
inline constexpr bool kCheckRefs = false;
#endif
#else
inline constexpr bool kCheckRefs = false;
#endif

namespace detail {
// Says which Ref was dereferenced without an object behind it, then aborts.
[[noreturn]] void RefDereferencedEmpty(bool wasGone);
}  // namespace detail

// Weak handle: reads as empty (null) once the object is gone, through get() and the bool test.
// Dereferencing one that is empty (its object gone, or never set) is a bug: debug and sanitizer
// builds stop there with a line saying so, rather than hand back null to crash somewhere else.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) : ptr_(p) {
    if (p) life_ = static_cast<const Object*>(p)->LifeToken();
  }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& o) : Ref(static_cast<T*>(o.get())) {}

  T* get() const { return (life_ && life_->alive) ? ptr_ : nullptr; }
  T* operator->() const { return Checked(); }
  T& operator*() const { return *Checked(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }
  void reset() {
    life_.reset();
    ptr_ = nullptr;
  }

 private:
  T* Checked() const {
    T* p = get();
    if constexpr (kCheckRefs)
      if (!p) detail::RefDereferencedEmpty(life_ != nullptr);
    return p;
  }
  std::shared_ptr<detail::Life> life_;
  T* ptr_ = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Routines (coroutines). A routine is a member function returning Routine that co_awaits waits:
//   Routine Blink() { while (true) { co_await WaitForSeconds(0.5f); Toggle(); } }
//   StartRoutine(Blink());
// It runs at once up to its first wait, inside StartRoutine. Awaiting another Routine runs it to
// its end first.

class Routine;

namespace detail {
enum class WaitKind { None, GameSeconds, RealSeconds, Frame, FixedStep, EndOfFrame, Until, Child };
struct RoutineEntry;
}  // namespace detail

class Routine {
 public:
  struct promise_type {
    detail::RoutineEntry* entry = nullptr;
    std::coroutine_handle<> parent;
    Routine get_return_object() {
      return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept;
  ~Routine();

  Handle Release() { return std::exchange(h_, {}); }
  bool Valid() const { return static_cast<bool>(h_); }

  // Awaiting a routine from a routine: the child runs until it ends, then the parent goes on.
  bool await_ready() const noexcept { return !h_ || h_.done(); }
  std::coroutine_handle<> await_suspend(Handle parent);
  void await_resume() const noexcept {}

 private:
  Handle h_;
};

namespace detail {
struct Wait {
  WaitKind kind = WaitKind::None;
  double start = 0;  // on the clock of the kind
  double span = 0;
  int64_t tick = 0;  // frame or fixed-step counter at which the wait was made
  std::function<bool()> predicate;
};
// Awaiters shared by all the public waits.
struct WaitAwaiter {
  Wait wait;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h);
  void await_resume() const noexcept {}
};
}  // namespace detail

// Game seconds (scaled time; stands still at time scale 0). A wait of a whole number of frames
// resumes after exactly that many: 0.15 s at 60 frames per second is 9 frames (see SpanElapsed).
detail::WaitAwaiter WaitForSeconds(double seconds);
// Real seconds (unscaled time), counted the same way.
detail::WaitAwaiter WaitForRealSeconds(double seconds);
// Resume in the next frame's routine phase.
detail::WaitAwaiter NextFrame();
// Resume at the next physics step, before the world steps.
detail::WaitAwaiter NextFixedStep();
// Resume after rendering of this frame.
detail::WaitAwaiter EndOfFrame();
// Resume in the first frame phase where pred() is true (checked from the next frame on).
detail::WaitAwaiter WaitUntil(std::function<bool()> pred);
detail::WaitAwaiter WaitWhile(std::function<bool()> pred);

// Whether `elapsed` seconds have covered a span of `span` seconds. Spans often arrive as floats
// (0.15f is 0.150000006) and clocks are sums of frame times, so comparing the bare numbers lets
// rounding add a frame: 0.15 s at 60 frames per second would end after 10 frames, not 9. The
// allowance is a few float roundings of the span, far below any frame. Every wait, delayed call,
// delayed destruction and tween of the platform ends by this rule.
inline bool SpanElapsed(double elapsed, double span) {
  return elapsed >= span - (1e-9 + (span < 0 ? -span : span) * 3e-7);
}

// A started routine; stopping a finished or stopped routine does nothing.
struct RoutineHandle {
  uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  bool operator==(const RoutineHandle&) const = default;
};

// ---------------------------------------------------------------------------------------------

class Transform {
 public:
  explicit Transform(GameObject* owner) : owner_(owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  GameObject* gameObject() const { return owner_; }
  Transform* parent() const { return parent_; }
  // Keeps the world pose when worldPositionStays, else keeps the local pose.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  const std::vector<Transform*>& children() const { return children_; }
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int i) const;
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  // Child by name, or a path of names separated by '/'.
  Transform* Find(std::string_view path) const;
  Transform* root();
  bool IsChildOf(const Transform* other) const;

  Vec3 localPosition() const { return localPosition_; }
  Quat localRotation() const { return localRotation_; }
  Vec3 localScale() const { return localScale_; }
  Vec3 localEulerAngles() const { return localRotation_.EulerAngles(); }
  void SetLocalPosition(Vec3 p) {
    if (SameBits(p, localPosition_)) return;
    localPosition_ = p;
    Changed(kStalePosition);
  }
  void SetLocalRotation(Quat q) { PutLocalRotation(q.Normalized()); }
  void SetLocalScale(Vec3 s) {
    if (SameBits(s, localScale_)) return;
    localScale_ = s;
    Changed(kStaleScale);
  }
  void SetLocalEulerAngles(Vec3 e) { PutLocalRotation(Quat::Euler(e)); }

  Vec3 position() const {
    if (stale_ & kStalePosition) RefreshPosition();
    return world_.position;
  }
  Quat rotation() const {
    if (stale_ & kStaleRotation) RefreshRotation();
    return world_.rotation;
  }
  Vec3 eulerAngles() const { return rotation().EulerAngles(); }
  Vec3 lossyScale() const {
    if (stale_ & kStaleScale) RefreshScale();
    return world_.scale;
  }
  void SetPosition(Vec3 p);
  void SetRotation(Quat q);
  void SetEulerAngles(Vec3 e) { SetRotation(Quat::Euler(e)); }
  // The same as SetPosition(p) then SetRotation(q), with one walk below for both.
  void SetPositionAndRotation(Vec3 p, Quat q);

  Vec3 forward() const { return rotation() * Vec3::Forward(); }
  Vec3 right() const { return rotation() * Vec3::Right(); }
  Vec3 up() const { return rotation() * Vec3::Up(); }

  Vec3 TransformPoint(Vec3 local) const;
  Vec3 InverseTransformPoint(Vec3 world) const;
  Vec3 TransformDirection(Vec3 local) const { return rotation() * local; }
  Vec3 InverseTransformDirection(Vec3 world) const { return rotation().Inverse() * world; }
  void Translate(Vec3 delta, bool worldSpace = false);
  void Rotate(Vec3 eulerDegrees, bool worldSpace = false);
  void LookAt(Vec3 worldPoint, Vec3 up = Vec3::Up());

 private:
  friend class Engine;
  friend class GameObject;
  // The world pose, kept from its last working out until this transform or one above it
  // changes: static things (waypoints, zones, the track) are read every step and never move.
  // Each part goes stale on its own: a turn leaves this transform's own world position and
  // scale as they were, and a move leaves the world turns and scales below it as they were
  // (the IK turns the bones of every driver at every frame; the physics moves every car).
  struct WorldPose {
    Vec3 position;
    Quat rotation;
    Vec3 scale;
  };
  enum : uint8_t {
    kStalePosition = 1,
    kStaleRotation = 2,
    kStaleScale = 4,
    kStaleAll = kStalePosition | kStaleRotation | kStaleScale
  };
  // What goes stale below a transform whose `what` went stale: a child's position hangs on
  // every part of its parent, its turn only on the parent's turn, its scale on the parent's.
  static constexpr uint8_t StaleBelow(uint8_t what) {
    return (what & (kStaleRotation | kStaleScale)) ? static_cast<uint8_t>(what | kStalePosition)
                                                    : what;
  }
  // Each works its part out again from the parent's parts, which it brings up to date first.
  void RefreshPosition() const;
  void RefreshRotation() const;
  void RefreshScale() const;
  // These parts of this transform, and what hangs on them below, must be worked out again at
  // the next read. Whatever is stale here is stale below too, so the walk stops at a
  // transform that has all of them stale already.
  void Changed(uint8_t what = kStaleAll) {
    if ((stale_ & what) != what) MarkStale(what);
  }
  void MarkStale(uint8_t what);
  void PutLocalRotation(Quat q) {
    if (SameBits(q, localRotation_)) return;
    localRotation_ = q;
    Changed(kStaleRotation);
  }
  // Writing the very value that is there changes nothing that depends on it. Bit for bit:
  // -0 and +0 compare equal but can turn out differently further on.
  template <class T>
  static bool SameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
  }

  GameObject* owner_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  Vec3 localPosition_;
  Quat localRotation_;
  Vec3 localScale_ = Vec3::One();
  mutable WorldPose world_;
  mutable uint8_t stale_ = kStaleAll;
};

class GameObject final : public Object {
 public:
  explicit GameObject(std::string name);
  ~GameObject() override;

  std::string name;
  std::string tag = "Untagged";
  int layer = 0;

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);
  bool CompareTag(std::string_view t) const { return tag == t; }
  // Sets the layer of this object and all its descendants.
  void SetLayerRecursively(int layer);

  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    Attach(std::move(c), detail::HandlersOf<T>());
    return raw;
  }
  template <class T>
  T* GetComponent() const;
  template <class T>
  std::vector<T*> GetComponents() const;
  // Depth first, this object first. Inactive objects are skipped unless includeInactive.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  // This object, then its ancestors.
  template <class T>
  T* GetComponentInParent() const;
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  bool persistent() const { return persistent_; }
  uint64_t creationIndex() const { return order_; }

  // The first active object with this name, or a '/'-separated path from a root object.
  static GameObject* Find(std::string_view nameOrPath);
  static GameObject* FindWithTag(std::string_view tag);
  static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);

 private:
  friend class Engine;
  friend class Transform;
  void Attach(std::unique_ptr<Component> c, uint8_t handlers);
  // f returns false to stop.
  void VisitTree(bool includeInactive, const std::function<bool(const GameObject&)>& f) const;
  bool VisitTreeImpl(bool includeInactive, const std::function<bool(const GameObject&)>& f) const;

  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool persistent_ = false;
  uint64_t order_ = 0;
};

class Component : public Object {
 public:
  Component();
  ~Component() override;

  GameObject* gameObject() const { return owner_; }
  Transform* transform() const { return owner_ ? &owner_->transform() : nullptr; }
  const std::string& name() const { return owner_->name; }

  bool enabled() const { return enabled_; }
  void SetEnabled(bool e);
  bool isActiveAndEnabled() const { return enabled_ && owner_ && owner_->activeInHierarchy(); }

  template <class T>
  T* GetComponent() const {
    return owner_->GetComponent<T>();
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    return owner_->GetComponents<T>();
  }
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    return owner_->GetComponentInChildren<T>(includeInactive);
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    return owner_->GetComponentsInChildren<T>(includeInactive);
  }
  template <class T>
  T* GetComponentInParent() const {
    return owner_->GetComponentInParent<T>();
  }

  // Routines owned by this component. A routine started on an inactive object does not run.
  RoutineHandle StartRoutine(Routine r);
  void StopRoutine(RoutineHandle h);
  void StopAllRoutines();

  // Delayed calls by name, in game time; `repeat` > 0 calls again every `repeat` seconds.
  void Invoke(const std::string& name, float delay, std::function<void()> fn, float repeat = 0);
  void CancelInvoke(const std::string& name);
  void CancelInvoke();
  bool IsInvoking(const std::string& name) const;
  bool IsInvoking() const;

  // Callbacks. Contacts and triggers come from the physics (platform/physics.h).
  virtual void OnCreate() {}
  virtual void OnEnable() {}
  virtual void OnStart() {}
  virtual void OnUpdate() {}
  virtual void OnLateUpdate() {}
  virtual void OnFixedStep() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationFocus(bool /*focused*/) {}
  virtual void OnCollisionEnter(const Collision&) {}
  virtual void OnCollisionStay(const Collision&) {}
  virtual void OnCollisionExit(const Collision&) {}
  virtual void OnTriggerEnter(Collider*) {}
  virtual void OnTriggerStay(Collider*) {}
  virtual void OnTriggerExit(Collider*) {}

  bool started() const { return started_; }
  // Whether its type overrides any of the callbacks named (detail::k...Handler bits).
  bool Handles(uint8_t what) const { return (handlers_ & what) != 0; }

 private:
  friend class Engine;
  friend class GameObject;
  GameObject* owner_ = nullptr;
  bool enabled_ = true;
  bool created_ = false;
  bool started_ = false;
  bool enabledCalled_ = false;                    // OnEnable ran and OnDisable has not
  int64_t enableFrame_ = 0;                       // frame in which OnEnable last ran
  uint8_t handlers_ = detail::kEveryHandler;      // the callbacks it overrides
};

namespace detail {
// dynamic_cast<T*>(c). No class derives from a final T, so an object is one exactly when its own
// type is T: one comparison instead of a walk of the object's bases (colliders look for their
// body up the tree at every step).
template <class T>
T* ComponentAs(Component* c) {
  if constexpr (std::is_final_v<T> && std::is_base_of_v<Component, T>)
    return typeid(*c) == typeid(T) ? static_cast<T*>(c) : nullptr;
  else
    return dynamic_cast<T*>(c);
}
}  // namespace detail

template <class T>
T* GameObject::GetComponent() const {
  for (auto& c : components_)
    if (!c->IsDestroying())
      if (auto* p = detail::ComponentAs<T>(c.get())) return p;
  return nullptr;
}
template <class T>
std::vector<T*> GameObject::GetComponents() const {
  std::vector<T*> out;
  for (auto& c : components_)
    if (!c->IsDestroying())
      if (auto* p = detail::ComponentAs<T>(c.get())) out.push_back(p);
  return out;
}
template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  T* found = nullptr;
  VisitTree(includeInactive, [&](const GameObject& g) {
    found = g.GetComponent<T>();
    return found == nullptr;
  });
  return found;
}
template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  VisitTree(includeInactive, [&](const GameObject& g) {
    for (T* p : g.GetComponents<T>()) out.push_back(p);
    return true;
  });
  return out;
}
template <class T>
T* GameObject::GetComponentInParent() const {
  for (const Transform* t = &transform_; t; t = t->parent())
    if (T* p = t->gameObject()->GetComponent<T>()) return p;
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Multicast events. Handlers run in the order they were added; a handler added or removed
// while the event runs takes effect from the next Invoke. A handler tied to an owner is never
// called once that owner is gone (even if it forgot to remove itself).

using EventToken = uint64_t;

template <class... Args>
class Event {
 public:
  EventToken Add(std::function<void(Args...)> fn) { return AddImpl(nullptr, std::move(fn)); }
  EventToken Add(const Object* owner, std::function<void(Args...)> fn) {
    return AddImpl(owner, std::move(fn));
  }
  void Remove(EventToken t) {
    std::erase_if(handlers_, [t](const H& h) { return h.token == t; });
  }
  // Removes every handler tied to this owner.
  void RemoveOwner(const Object* owner) {
    std::erase_if(handlers_, [owner](const H& h) { return h.owner == owner; });
  }
  void Clear() { handlers_.clear(); }
  size_t Count() const { return handlers_.size(); }
  void Invoke(Args... args) {
    auto snapshot = handlers_;
    for (auto& h : snapshot) {
      if (h.hasOwner && !(h.life && h.life->alive)) continue;
      // Skip handlers removed by an earlier handler in this run.
      bool still = false;
      for (auto& cur : handlers_)
        if (cur.token == h.token) still = true;
      if (still) h.fn(args...);
    }
    std::erase_if(handlers_, [](const H& h) { return h.hasOwner && !(h.life && h.life->alive); });
  }
  void operator()(Args... args) { Invoke(args...); }

 private:
  struct H {
    EventToken token;
    const Object* owner;
    bool hasOwner;
    std::shared_ptr<detail::Life> life;
    std::function<void(Args...)> fn;
  };
  EventToken AddImpl(const Object* owner, std::function<void(Args...)> fn) {
    EventToken t = ++next_;
    handlers_.push_back(
        H{t, owner, owner != nullptr, owner ? owner->LifeToken() : nullptr, std::move(fn)});
    return t;
  }
  std::vector<H> handlers_;
  EventToken next_ = 0;
};

// ---------------------------------------------------------------------------------------------
// Templates: builders registered under a resource path ("ReadyCars/Bolt"). Build() makes the
// object tree; Instantiate wraps it in a batch so OnCreate/OnEnable run once it is complete.

class Template {
 public:
  using Builder = std::function<GameObject*()>;
  Template(std::string path, Builder b) : path_(std::move(path)), build_(std::move(b)) {}
  const std::string& path() const { return path_; }
  const Builder& builder() const { return build_; }

 private:
  std::string path_;
  Builder build_;
};
using TemplateRef = std::shared_ptr<const Template>;

// ---------------------------------------------------------------------------------------------
// Scenes

struct SceneInfo {
  std::string name;
  std::function<void()> build;  // creates the scene's objects
  float fixedStep = 0;          // 0 keeps the engine's current step
};

// A scene load in progress: progress climbs to 0.9 over a few frames and waits there while
// allowSceneActivation is false; activation happens at the end of a frame, then isDone.
class AsyncLoad {
 public:
  float progress = 0;
  bool isDone = false;
  bool allowSceneActivation = true;
  std::string sceneName;
  Event<> completed;
};

// Persistent services the scenes don't own, for the loader and other platform pieces.
class FrameHook {
 public:
  virtual ~FrameHook() = default;
  // This frame's game and real seconds, in double so that sums of them stay exact to the frame.
  virtual void OnFrame(double dt, double unscaledDt) = 0;
  // The engine is going away: forget everything that belonged to it.
  virtual void OnEngineShutdown() {}
};

class PhysicsStepper {
 public:
  virtual ~PhysicsStepper() = default;
  // Steps the world by dt and delivers contacts and triggers.
  virtual void StepWorld(float dt) = 0;
};

class Renderer {
 public:
  virtual ~Renderer() = default;
  virtual void Render() = 0;
};

// ---------------------------------------------------------------------------------------------
// The clock the frame loop reads. The virtual clock advances by exactly one frame per Step (1 /
// the frame-rate cap, 60 Hz when uncapped); the real clock reads the machine's steady clock.

class FrameClock {
 public:
  virtual ~FrameClock() = default;
  // Real seconds that passed for this frame; may wait to honour the frame-rate cap.
  virtual double NextFrame(int targetFrameRate) = 0;
};
std::unique_ptr<FrameClock> MakeVirtualClock();
std::unique_ptr<FrameClock> MakeRealClock();

// Process-wide state (a kit's tables, a manager's singleton, a static event's subscribers) that
// belongs to one run registers how to clear itself. Every new Engine runs the registered resets,
// in the order they were first registered, before anything else, so a second Engine in the same
// process starts exactly like a fresh process. Registering the same function again keeps one.
void RegisterEngineReset(void (*reset)());
// Registers at start-up, for a file's own state:
//   const EngineReset kReset([] { S() = State{}; });
struct EngineReset {
  explicit EngineReset(void (*reset)()) { RegisterEngineReset(reset); }
};

// ---------------------------------------------------------------------------------------------

class Engine {
 public:
  // One engine per process at a time; the static facades (Time, Scenes, ...) reach it.
  explicit Engine(std::unique_ptr<FrameClock> clock = MakeVirtualClock());
  ~Engine();
  static Engine& Get();
  static bool Exists();

  // One frame with the clock's time.
  void Step();
  // One frame of exactly realDt seconds (tests).
  void StepSeconds(double realDt);
  // Frames until `seconds` of game time have passed (or, at time scale 0, of real time).
  void RunFor(double seconds);

  // Object creation and destruction.
  GameObject* CreateObject(std::string name, Transform* parent = nullptr);
  void Destroy(GameObject* go, float delay = 0);
  void Destroy(Component* c);
  void MakePersistent(GameObject* go);
  // Batches defer OnCreate/OnEnable until the outermost batch ends.
  void BeginBatch();
  void EndBatch();

  GameObject* Instantiate(const Template& t, Transform* parent = nullptr);
  GameObject* Instantiate(const Template& t, Vec3 pos, Quat rot, Transform* parent = nullptr);

  // Every live object in creation order (destroying ones included until they are gone).
  const std::vector<GameObject*>& Objects() const { return order_; }
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const {
    for (GameObject* g : order_) {
      if (g->IsDestroying() || (!includeInactive && !g->activeInHierarchy())) continue;
      for (auto& c : g->components_)
        if (auto* p = detail::ComponentAs<T>(c.get()); p && !c->IsDestroying()) return p;
    }
    return nullptr;
  }
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    for (GameObject* g : order_) {
      if (g->IsDestroying() || (!includeInactive && !g->activeInHierarchy())) continue;
      for (auto& c : g->components_)
        if (auto* p = detail::ComponentAs<T>(c.get()); p && !c->IsDestroying()) out.push_back(p);
    }
    return out;
  }

  // Scenes.
  void RegisterScene(SceneInfo info);
  bool HasScene(std::string_view name) const;
  // Loads at the end of this frame. Unknown name: one error line, nothing changes, false.
  bool LoadScene(const std::string& name);
  // Null (and one error line) for an unknown name.
  std::shared_ptr<AsyncLoad> LoadSceneAsync(const std::string& name);
  const std::string& ActiveScene() const { return activeScene_; }
  Event<const std::string&> sceneLoaded;

  // Templates by resource path.
  void RegisterTemplate(const std::string& path, Template::Builder builder);
  // Null and one error line when missing.
  TemplateRef LoadTemplate(const std::string& path) const;
  bool HasTemplate(const std::string& path) const;

  // Time.
  float deltaTime() const;
  float unscaledDeltaTime() const { return static_cast<float>(unscaledDelta_); }
  float timeScale() const { return timeScale_; }
  void SetTimeScale(float s);
  float fixedDeltaTime() const { return fixedDelta_; }
  void SetFixedDeltaTime(float dt);
  double time() const { return time_; }
  double unscaledTime() const { return unscaledTime_; }
  double fixedTime() const { return fixedTime_; }
  double realtimeSinceStartup() const { return unscaledTime_; }
  int64_t frameCount() const { return frame_; }
  int64_t fixedStepCount() const { return fixedSteps_; }
  // Calls the frame walks made so far (fixed step, update, late update): two calls whose counts
  // follow one another had nothing else of the walks run between them.
  uint64_t callbackCount() const { return callbacks_; }
  // Counts the changes that may change what a walk of a subtree finds: objects made, destroyed,
  // re-parented, moved among their siblings or (de)activated, components added or destroyed.
  // A list found under an object holds while this stays the same.
  uint64_t treeChanges() const { return treeChanges_; }
  void NoteTreeChange() { ++treeChanges_; }
  int targetFrameRate() const { return targetFrameRate_; }
  void SetTargetFrameRate(int fps) { targetFrameRate_ = fps; }
  bool inFixedStep() const { return inFixed_; }
  int maxFixedStepsPerFrame = 8;
  // Longest frame the loop accepts; longer real frames are clamped (a stall does not spiral).
  double maxDeltaTime = 1.0 / 3.0;

  // Hooks for the physics, the tweens and the renderer; not owned.
  void SetPhysics(PhysicsStepper* p) { physics_ = p; }
  PhysicsStepper* physics() const { return physics_; }
  void AddFrameHook(FrameHook* h);
  void RemoveFrameHook(FrameHook* h);
  void SetRenderer(Renderer* r) { renderer_ = r; }
  Renderer* renderer() const { return renderer_; }
  // Game time gathered towards the next physics step (0 .. fixedDeltaTime): how far the frame
  // stands between the last step and the next, for drawing bodies in between.
  double fixedStepAccumulator() const { return accumulator_; }

  // Application focus, delivered to every active component.
  void SetFocus(bool focused);
  // Ends RunUntilQuit.
  void Quit() { quit_ = true; }
  bool quitRequested() const { return quit_; }

  // Routine bookkeeping used by the awaiters and components.
  RoutineHandle Start(Component* owner, Routine r);
  void Stop(RoutineHandle h);
  void StopAll(const Component* owner);
  size_t RunningRoutines() const;

  // Delayed calls.
  void AddInvoke(Component* owner, const std::string& name, float delay, std::function<void()> fn,
                 float repeat);
  void CancelInvokes(const Component* owner, const std::string* name);
  bool HasInvoke(const Component* owner, const std::string* name) const;

  // Internal: routine scheduling.
  detail::RoutineEntry* CurrentEntry() const;
  void ParkWait(detail::RoutineEntry* e, detail::Wait w);

  // Internal: component and object state changes.
  void OnComponentAdded(Component* c);
  void OnActiveChanged(GameObject* go);
  void OnComponentEnabledChanged(Component* c);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;

  void FrameBody(double realDt);
  void RunStarts();
  // The components that override each per-step callback (fixed step, update, late update), in
  // the order a walk over every object and its components meets them; made again before a walk
  // once objects or components came or went.
  template <class F>
  void Walk(int phase, F f);
  void RebuildWalks();
  std::vector<Component*> walks_[3];
  bool walksStale_ = true;
  bool startsPending_ = true;  // a component was enabled and may not have started yet
  void ResumeRoutines(detail::WaitKind kind);
  void RunInvokes();
  void ProcessDestroys();
  void DoSceneChange();
  void DestroyNow(GameObject* go);
  void Activate(Component* c);
  void Deactivate(Component* c);
  void RefreshActive(GameObject* go, bool parentActive);
  void Flush(Component* c);
  void EndRoutineFrames();

  std::unique_ptr<FrameClock> clock_;
  std::vector<GameObject*> order_;
  std::string activeScene_;
  PhysicsStepper* physics_ = nullptr;
  Renderer* renderer_ = nullptr;
  std::vector<FrameHook*> hooks_;

  double time_ = 0, unscaledTime_ = 0, fixedTime_ = 0, delta_ = 0, unscaledDelta_ = 0;
  double accumulator_ = 0;
  float timeScale_ = 1;
  float fixedDelta_ = 0.02f;
  int64_t frame_ = 0, fixedSteps_ = 0;
  uint64_t callbacks_ = 0;
  uint64_t treeChanges_ = 0;
  int targetFrameRate_ = 60;
  bool inFixed_ = false;
  bool quit_ = false;
  int batch_ = 0;
  uint64_t nextOrder_ = 0;
};

// Short static facades over the current engine.
namespace Time {
inline float deltaTime() {
  return Engine::Get().deltaTime();
}
inline float unscaledDeltaTime() {
  return Engine::Get().unscaledDeltaTime();
}
inline float timeScale() {
  return Engine::Get().timeScale();
}
inline void SetTimeScale(float s) {
  Engine::Get().SetTimeScale(s);
}
inline float fixedDeltaTime() {
  return Engine::Get().fixedDeltaTime();
}
inline void SetFixedDeltaTime(float s) {
  Engine::Get().SetFixedDeltaTime(s);
}
inline float time() {
  return static_cast<float>(Engine::Get().time());
}
inline float unscaledTime() {
  return static_cast<float>(Engine::Get().unscaledTime());
}
inline float realtimeSinceStartup() {
  return static_cast<float>(Engine::Get().realtimeSinceStartup());
}
inline int64_t frameCount() {
  return Engine::Get().frameCount();
}
}  // namespace Time

inline GameObject* CreateObject(std::string name, Transform* parent = nullptr) {
  return Engine::Get().CreateObject(std::move(name), parent);
}
inline void Destroy(GameObject* go, float delay = 0) {
  if (go) Engine::Get().Destroy(go, delay);
}
inline void Destroy(Component* c) {
  if (c) Engine::Get().Destroy(c);
}
inline void MakePersistent(GameObject* go) {
  Engine::Get().MakePersistent(go);
}
inline GameObject* Instantiate(const Template& t, Transform* parent = nullptr) {
  return Engine::Get().Instantiate(t, parent);
}
inline GameObject* Instantiate(const Template& t, Vec3 pos, Quat rot, Transform* parent = nullptr) {
  return Engine::Get().Instantiate(t, pos, rot, parent);
}

// Builder scope: everything created inside runs OnCreate/OnEnable when the scope ends.
class BuildBatch {
 public:
  BuildBatch() { Engine::Get().BeginBatch(); }
  ~BuildBatch() { Engine::Get().EndBatch(); }
  BuildBatch(const BuildBatch&) = delete;
  BuildBatch& operator=(const BuildBatch&) = delete;
};

}  // namespace dm

#include "platform/engine/services.h"
