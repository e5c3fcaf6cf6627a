#include "content/car_body.h"

#include "gameplay/car/CarManeken.h"
#include "gameplay/car/DamagablePart.h"
#include "gameplay/car/DamagableWindow.h"
#include "gameplay/car/DetachablePart.h"
#include "gameplay/car/DriverCharacter.h"
#include "gameplay/car/SteeringWheel.h"
#include "platform/animation.h"
#include "platform/engine.h"
#include "platform/physics.h"

using namespace dm;

namespace content {

namespace {

struct LayerName {
  int index;
  const char* name;
};
// 8 to 10 are the world's (GameSettings names them in its masks).
constexpr LayerName kLayers[] = {
    {12, "DetachablePart"}, {13, "DriverEject"}, {14, "PaintCollision"}, {15, "Driver"}};

int Layer(const char* name) {
  NameCarLayers();
  return LayerMask::NameToLayer(name);
}

}  // namespace

void NameCarLayers() {
  for (const LayerName& l : kLayers) {
    if (LayerMask::NameToLayer(l.name) >= 0) continue;
    if (!LayerMask::LayerToName(l.index).empty()) continue;  // taken by someone else: left unnamed
    LayerMask::SetLayerName(l.index, l.name);
    // The seated figure rides inside the car and the paint layer is only for its own rays:
    // neither may meet anything.
    if (std::string_view(l.name) == "Driver" || std::string_view(l.name) == "PaintCollision")
      for (int other = 0; other < LayerMask::kLayerCount; ++other)
        Physics::IgnoreLayerCollision(l.index, other);
  }
}

int SeatedDriverLayer() {
  return Layer("Driver");
}

void BuildParts(GameObject* car, const CarSheet& s) {
  for (const CarSheet::Part& p : s.parts) {
    GameObject* go = CreateObject(p.name, &car->transform());
    go->transform().SetLocalPosition(p.position);
    go->transform().SetLocalEulerAngles(p.rotation);
    auto* box = go->AddComponent<BoxCollider>();
    box->SetSize(p.size);
    box->SetCenter(p.center);
    // Attached, the part rides on the car's own body collider; it takes its own once it is off.
    box->SetEnabled(false);
    GameObject* com = CreateObject("COM", &go->transform());
    com->transform().SetLocalPosition(p.com);

    // The joint the part swings on once loose, kept as a template the part copies.
    GameObject* tmpl = CreateObject("JointTemplate", &go->transform());
    auto* j = tmpl->AddComponent<ConfigurableJoint>();
    j->anchor = p.joint.anchor;
    j->xMotion = p.joint.motion[0];
    j->yMotion = p.joint.motion[1];
    j->zMotion = p.joint.motion[2];
    j->angularXMotion = p.joint.angularMotion[0];
    j->angularYMotion = p.joint.angularMotion[1];
    j->angularZMotion = p.joint.angularMotion[2];
    j->lowAngularXLimit = p.joint.lowAngularX;
    j->highAngularXLimit = p.joint.highAngularX;
    j->angularYLimit = p.joint.angularY;
    j->angularZLimit = p.joint.angularZ;
    j->linearLimit = p.joint.linearLimit;
    tmpl->SetActive(false);

    auto* part = go->AddComponent<DetachablePart>();
    part->partType = p.type;
    part->strength = p.strength;
    part->loosePoint = p.loosePoint;
    part->detachPoint = p.detachPoint;
    part->isBreakable = p.breakable;
    part->deactiveAfterSeconds = p.removeAfter;
    part->addTorqueAfterLoose = p.torqueAfterLoose;
    part->partCollider = box;
    part->COM = com;
    for (const CarSheet::Piece& q : p.pieces) {
      GameObject* piece = CreateObject(q.name, &go->transform());
      piece->transform().SetLocalPosition(q.position);
      if (q.window) {
        auto* w = piece->AddComponent<DamagableWindow>();
        w->strength = q.strength;
        w->breakPoint = q.breakPoint;
        part->ConnectedDamagables.push_back(w);
      } else {
        auto* d = piece->AddComponent<DamagablePart>();
        d->strength = q.strength;
        part->ConnectedDamagables.push_back(d);
      }
    }
  }
}

namespace {

GameObject* Bone(const char* name, GameObject* parent, Vec3 at) {
  GameObject* go = CreateObject(name, &parent->transform());
  go->transform().SetLocalPosition(at);
  return go;
}

// A ragdoll piece: kinematic while seated, its collider off until the figure is thrown free.
Rigidbody* Ragdoll(GameObject* go, float mass, Collider* c) {
  auto* rb = go->AddComponent<Rigidbody>();
  rb->SetMass(mass);
  rb->SetKinematic(true);
  c->SetEnabled(false);
  return rb;
}

BoxCollider* Box(GameObject* go, Vec3 size, Vec3 center = {}) {
  auto* b = go->AddComponent<BoxCollider>();
  b->SetSize(size);
  b->SetCenter(center);
  return b;
}

TwoBoneIKConstraint* Hand(GameObject* rig, const char* name, GameObject* root, GameObject* mid,
                          GameObject* tip, Vec3 target, float weight) {
  GameObject* go = CreateObject(name, &rig->transform());
  auto* c = go->AddComponent<TwoBoneIKConstraint>();
  c->data.root = root;
  c->data.mid = mid;
  c->data.tip = tip;
  GameObject* t = CreateObject(std::string(name) + "Target", &rig->transform());
  t->transform().SetLocalPosition(target);
  c->data.target = t;
  c->weight = weight;
  return c;
}

}  // namespace

GameObject* BuildDriver(GameObject* car, const CarSheet::Driver& d) {
  // The wheel, and where the hands hold it.
  GameObject* wheel = CreateObject("SteeringWheel", &car->transform());
  wheel->transform().SetLocalPosition(d.steeringWheel);
  wheel->transform().SetLocalEulerAngles({-20, 0, 0});
  GameObject* rim = CreateObject("Rim", &wheel->transform());
  auto* sw = wheel->AddComponent<SteeringWheel>();
  sw->ikLeft = Bone("IkLeft", rim, {-0.18f, 0, 0});
  sw->ikRight = Bone("IkRight", rim, {0.18f, 0, 0});

  GameObject* figure = CreateObject("Driver", &car->transform());
  figure->transform().SetLocalPosition(d.seat);
  auto* animator = figure->AddComponent<Animator>();
  auto* builder = figure->AddComponent<RigBuilder>();

  GameObject* pelvis = Bone("Pelvis", figure, {0, 0.1f, 0});
  Rigidbody* main = Ragdoll(pelvis, 15, Box(pelvis, {0.35f, 0.2f, 0.25f}));
  GameObject* spine = Bone("Spine", pelvis, {0, 0.15f, -0.05f});
  Ragdoll(spine, 20, Box(spine, {0.4f, 0.45f, 0.22f}, {0, 0.22f, 0}));
  GameObject* head = Bone("Head", spine, {0, 0.6f, 0.02f});
  auto* skull = head->AddComponent<SphereCollider>();
  skull->SetRadius(0.12f);
  Ragdoll(head, 5, skull);
  GameObject* helmet = Bone("Helmet", head, {0, 0.02f, 0});
  GameObject* bodyMesh = Bone("BodyMesh", spine, {0, 0.22f, 0});
  GameObject* legL = Bone("Leg_L", pelvis, {-0.12f, 0, 0.1f});
  GameObject* legR = Bone("Leg_R", pelvis, {0.12f, 0, 0.1f});
  for (GameObject* leg : {legL, legR}) {
    auto* cap = leg->AddComponent<CapsuleCollider>();
    cap->SetDirection(2);
    cap->SetRadius(0.08f);
    cap->SetHeight(0.8f);
    cap->SetCenter({0, 0, 0.35f});
    Ragdoll(leg, 10, cap);
  }
  GameObject* arm[2];
  GameObject* forearm[2];
  GameObject* hand[2];
  for (int i = 0; i < 2; ++i) {
    float side = i == 0 ? -1.0f : 1.0f;
    arm[i] = Bone(i == 0 ? "UpperArm_L" : "UpperArm_R", spine, {0.22f * side, 0.4f, 0});
    forearm[i] = Bone(i == 0 ? "Forearm_L" : "Forearm_R", arm[i], {0, -0.12f, 0.24f});
    hand[i] = Bone(i == 0 ? "Hand_L" : "Hand_R", forearm[i], {0, 0.05f, 0.25f});
  }

  GameObject* rigGo = CreateObject("Rig", &figure->transform());
  auto* rig = rigGo->AddComponent<Rig>();
  builder->layers.push_back({rig, true});
  auto* driver = figure->AddComponent<DriverCharacter>();
  driver->animator = animator;
  driver->driverSteeringParameter = "Steer";
  driver->driverShiftingGearParameter = "ShiftGear";
  driver->driverDangerParameter = "Danger";
  driver->driverReversingParameter = "Reversing";
  Vec3 wheelAt = d.steeringWheel - d.seat;
  driver->handLeftSteer = Hand(rigGo, "HandLeftSteer", arm[0], forearm[0], hand[0],
                               wheelAt + Vec3(-0.18f, 0, 0), 1);
  driver->handLeftBack =
      Hand(rigGo, "HandLeftBack", arm[0], forearm[0], hand[0], {-0.35f, 0.55f, -0.3f}, 0);
  driver->handRightSteer = Hand(rigGo, "HandRightSteer", arm[1], forearm[1], hand[1],
                                wheelAt + Vec3(0.18f, 0, 0), 1);
  driver->handRightBack =
      Hand(rigGo, "HandRightBack", arm[1], forearm[1], hand[1], {0.35f, 0.55f, -0.3f}, 0);
  driver->handRightShift =
      Hand(rigGo, "HandRightShift", arm[1], forearm[1], hand[1], {0.3f, 0.2f, 0.35f}, 0);

  if (int layer = SeatedDriverLayer(); layer >= 0) figure->SetLayerRecursively(layer);

  auto* holder = car->AddComponent<CarManeken>();
  holder->DriverManeken = figure;
  holder->helm = helmet;
  holder->body = bodyMesh;
  holder->head = head;
  holder->rb = main;
  holder->leftLeg = legL;
  holder->rightLeg = legR;
  return figure;
}

}  // namespace content
