// Animation: an animator's parameters and its inverse-kinematics pass, and two-bone IK
// constraints gathered in rig layers.
//
// What the game may rely on (tests/platform/animation_test.cpp proves each point):
// - Animator parameters are made by their first set and read back as set: bools, floats,
//   integers and triggers. Reading a parameter never set gives false or 0. There is no state
//   machine behind them here: what the figure shows follows when the renderer draws it.
// - A trigger stays set until the animator's next frame consumes it (after every OnUpdate of
//   that frame, in its OnLateUpdate); TriggerCount counts every SetTrigger since the animator
//   was made, so a test sees a trigger fired and consumed in one frame.
// - The inverse-kinematics pass runs in the animator's OnLateUpdate while it is enabled: first
//   the goals' weights fall back to 0, then every AnimatorIKReceiver on the animator's object
//   gets OnAnimatorIK(0) and sets the goals it wants this frame. The goals it set stay readable
//   until the next pass.
// - A TwoBoneIKConstraint bends root, mid and tip so the tip reaches its target, blended by
//   weight × the weight of its rig. RigBuilder solves its layers in order every OnLateUpdate,
//   after the animator of the same object; a rig of weight 0 (or an inactive layer, or a
//   disabled builder or animator) leaves the bones as they are.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/engine.h"
#include "platform/math.h"

namespace dm {

enum class AvatarIKGoal { LeftFoot = 0, RightFoot = 1, LeftHand = 2, RightHand = 3 };

// Components on an animator's object that place IK goals in its IK pass.
class AnimatorIKReceiver {
 public:
  virtual ~AnimatorIKReceiver() = default;
  virtual void OnAnimatorIK(int layerIndex) = 0;
};

class Animator final : public Component {
 public:
  void SetBool(std::string_view name, bool value);
  bool GetBool(std::string_view name) const;
  void SetFloat(std::string_view name, float value);
  float GetFloat(std::string_view name) const;
  void SetInteger(std::string_view name, int value);
  int GetInteger(std::string_view name) const;
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  // Set and not yet consumed.
  bool GetTrigger(std::string_view name) const;
  // Every SetTrigger of that name since the animator was made.
  int TriggerCount(std::string_view name) const;
  bool HasParameter(std::string_view name) const;

  // IK goals, valid inside OnAnimatorIK (and readable after it until the next pass).
  void SetIKPositionWeight(AvatarIKGoal goal, float weight);
  void SetIKRotationWeight(AvatarIKGoal goal, float weight);
  void SetIKPosition(AvatarIKGoal goal, Vec3 position);
  void SetIKRotation(AvatarIKGoal goal, Quat rotation);
  float GetIKPositionWeight(AvatarIKGoal goal) const;
  float GetIKRotationWeight(AvatarIKGoal goal) const;
  Vec3 GetIKPosition(AvatarIKGoal goal) const;
  Quat GetIKRotation(AvatarIKGoal goal) const;
  // IK passes run so far.
  int ikPasses() const { return ikPasses_; }

  void OnLateUpdate() override;

 private:
  struct Param {
    enum class Kind { Bool, Float, Int, Trigger } kind = Kind::Bool;
    bool b = false;
    float f = 0;
    int i = 0;
    int fired = 0;
  };
  struct Goal {
    float positionWeight = 0, rotationWeight = 0;
    Vec3 position;
    Quat rotation;
  };
  Param& At(std::string_view name, Param::Kind kind);
  const Param* Find(std::string_view name) const;
  // Looked up by the caller's view of the name: the driver sets its parameters at every frame.
  struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, Param, NameHash, std::equal_to<>> params_;
  Goal goals_[4];
  int ikPasses_ = 0;
  // The object's components that take the IK pass, in their order, kept while nothing in the
  // scene's trees changed (finding them means a cast of every component at every frame).
  struct Receiver {
    Ref<Component> component;
    AnimatorIKReceiver* receiver;
  };
  std::vector<Receiver> receivers_;
  uint64_t receiversAt_ = 0;
  bool receiversFound_ = false;
};

// A layer of IK constraints: the constraints on its object and below, blended by its weight.
class Rig final : public Component {
 public:
  float weight = 1;
};

class TwoBoneIKConstraint final : public Component {
 public:
  float weight = 1;
  struct Data {
    Ref<GameObject> root, mid, tip;  // upper arm, forearm, hand
    Ref<GameObject> target;          // where the tip goes
    Ref<GameObject> hint;            // which way the mid bends (optional)
    float targetPositionWeight = 1, targetRotationWeight = 1;
  } data;
  // Bends the chain towards the target by `blend` (0 leaves it, 1 reaches it when it can).
  void Solve(float blend);
};

class RigBuilder final : public Component {
 public:
  struct RigLayer {
    Ref<Rig> rig;
    bool active = true;
  };
  std::vector<RigLayer> layers;
  void OnLateUpdate() override;

 private:
  // Each layer's constraints as a walk of its rig finds them, and the object's animator, kept
  // while nothing in the scene's trees changed: every car's driver is solved at every frame.
  struct Found {
    const Rig* rig = nullptr;
    std::vector<Ref<TwoBoneIKConstraint>> constraints;
  };
  std::vector<Found> found_;
  Ref<Animator> animator_;
  uint64_t foundAt_ = 0;
  bool foundAny_ = false;
};

}  // namespace dm
