/*
 * Builds what a car shows and carries on top of its GameObject, working from the measurements in a
 * CarSheet. BuildMaterials comes first, because the CarMaterials it returns are shared by the body
 * surface, the lamps, the loose parts and the driver. Nearly all visible shapes go through
 * BoxMesh, which cuts a box into a grid of vertices. BuildLamps works on the VehicleLights already
 * on the car, so these must be there before it runs. Physics layers are named on first use, and
 * when a layer can't be had the objects stay on the one they were created with.
 */
#include "content/car_body.h"

#include <algorithm>
#include <cmath>

#include "gameplay/car/CarLightEmission.h"
#include "gameplay/car/CarManeken.h"
#include "gameplay/car/FixCarLightsMaterial.h"
#include "gameplay/car/PaintScratches.h"
#include "gameplay/car/DamagablePart.h"
#include "gameplay/car/DamagableWindow.h"
#include "gameplay/car/DetachablePart.h"
#include "gameplay/car/DriverCharacter.h"
#include "gameplay/car/SteeringWheel.h"
#include "platform/animation.h"
#include "platform/engine.h"
#include "platform/paint.h"
#include "platform/physics.h"
#include "platform/vehicle.h"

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

// Names the layers before looking one up, so callers need no set-up call. The result is negative
// when the name could not be given, and callers must test for that before using it.
int Layer(const char* name) {
  NameCarLayers();
  return LayerMask::NameToLayer(name);
}

}  // namespace

// Can be called repeatedly: a name that already exists is skipped, whatever its index, and its
// collision rules are then left as they are.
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

// The body material sits on the car itself and is reused if already present. The others each get a
// child object under "Materials", so looking up a Material on the car object still finds the
// body's.
CarMaterials BuildMaterials(GameObject* car) {
  CarMaterials m;
  m.body = car->GetComponent<Material>();
  if (!m.body) m.body = car->AddComponent<Material>();
  GameObject* holder = CreateObject("Materials", &car->transform());
  auto make = [&](const char* name, const char* shader, Color color) {
    auto* mat = CreateObject(name, &holder->transform())->AddComponent<Material>();
    mat->shader = shader;
    mat->color = color;
    return mat;
  };
  // Starts in the body's present colour but is a separate material: recolouring the body
  // afterwards does not by itself recolour the panels.
  m.panels = make("Panels", "Car/Body", m.body->color);
  m.glass = make("Glass", "Car/Glass", {0.55f, 0.68f, 0.78f, 1});
  m.glass->AddProperty("_CrackedGlass", 0);
  m.glass->AddProperty("_BrokenGlass", 0);
  // One light material serves all lamps of the car, so a value set on it shows on each of them.
  // The glow colours start at black with zero alpha.
  m.carLight = make("CarLight", "Car/Light", {0.95f, 0.93f, 0.8f, 1});
  for (const char* glow : {"_HeadEmissionColor", "_BrakeEmissionColor", "_ReverseEmissionColor",
                           "_IndicatorEmissionColor"})
    m.carLight->AddProperty(glow, Color{0, 0, 0, 0});
  m.carLight->AddProperty("_HeadLightBreak", 0);
  m.carLight->AddProperty("_BackLightBreak", 0);
  m.caliper = make("Caliper", "Standard", {0.7f, 0.1f, 0.1f, 1});
  m.driver = make("Driver", "Standard", {0.2f, 0.25f, 0.3f, 1});
  return m;
}

// Each face gets its own vertices, so edges and corners are repeated rather than shared between
// faces. The spacing is an upper bound on cell size and must be above zero: a side of 1.0 at
// spacing 0.3 gives ceil(3.33) = 4 cells of 0.25 and 5 vertices along it. A side of zero still
// gets one cell.
std::shared_ptr<Mesh> BoxMesh(Vec3 size, Vec3 center, float spacing) {
  auto mesh = std::make_shared<Mesh>();
  Vec3 half = size * 0.5f;
  for (int axis = 0; axis < 3; ++axis)
    for (float sign : {1.0f, -1.0f}) {
      // Taking the axes in cyclic order makes u cross v point along +axis, for instance z cross x
      // gives y. The winding below relies on this.
      int u = (axis + 1) % 3, v = (axis + 2) % 3;
      int nu = std::max(1, static_cast<int>(std::ceil(size[u] / spacing)));
      int nv = std::max(1, static_cast<int>(std::ceil(size[v] / spacing)));
      // Index of this face's first vertex; the grid indices below count from it.
      int first = mesh->vertexCount();
      for (int j = 0; j <= nv; ++j)
        for (int i = 0; i <= nu; ++i) {
          Vec3 p;
          p[axis] = sign * half[axis];
          p[u] = -half[u] + size[u] * static_cast<float>(i) / static_cast<float>(nu);
          p[v] = -half[v] + size[v] * static_cast<float>(j) / static_cast<float>(nv);
          mesh->vertices.push_back(p + center);
        }
      for (int j = 0; j < nv; ++j)
        for (int i = 0; i < nu; ++i) {
          // Corners of one cell: a and b on row j, c and d on the next row. With nu = 4, first =
          // 0, j = 1 and i = 2 they are 7, 8, 12 and 13.
          int a = first + j * (nu + 1) + i, b = a + 1, c = a + nu + 1, d = c + 1;
          // Wound so the face looks out of the box.
          if (sign > 0)
            mesh->triangles.insert(mesh->triangles.end(), {a, b, d, a, d, c});
          else
            mesh->triangles.insert(mesh->triangles.end(), {a, d, b, a, c, d});
        }
    }
  return mesh;
}

// Makes a new mesh on each call, so no two objects drawn this way share vertices. It adds a filter
// and a renderer, so use it once per object.
void DrawAsBox(GameObject* go, Vec3 size, Vec3 center, std::vector<Ref<Material>> materials,
               float spacing) {
  go->AddComponent<MeshFilter>()->sharedMesh = BoxMesh(size, center, spacing);
  go->AddComponent<MeshRenderer>()->SetSharedMaterials(std::move(materials));
}

// Makes two objects from one mesh and one material: the visible body and the paint layer that
// takes the scratches. Sharing the mesh keeps the two surfaces in the same place.
void BuildBodySurface(GameObject* car, const CarSheet& s, const CarMaterials& m) {
  // Dense enough that a contact anywhere on the body has a vertex within the damage radius.
  std::shared_ptr<Mesh> surface = BoxMesh(s.body.size, s.body.center, 0.3f);
  GameObject* body = CreateObject("BodyMesh", &car->transform());
  body->AddComponent<MeshFilter>()->sharedMesh = surface;
  body->AddComponent<MeshRenderer>()->SetSharedMaterials({m.body});

  GameObject* layer = CreateObject("PaintLayer", &car->transform());
  // On its own layer from the start, so its collider never joins the car's body.
  if (int paintLayer = Layer("PaintCollision"); paintLayer >= 0) layer->layer = paintLayer;
  layer->AddComponent<MeshFilter>()->sharedMesh = surface;
  layer->AddComponent<MeshRenderer>()->SetSharedMaterials({m.body});
  // Just inside the surface, so a ray from a contact on the body meets it from outside.
  auto* box = layer->AddComponent<BoxCollider>();
  // Takes 0.04 off the full size, so 0.02 off each side: a body 1.8 wide gets collider faces 0.88
  // from its centre instead of 0.9.
  box->SetSize(s.body.size - Vec3::One() * 0.04f);
  box->SetCenter(s.body.center);
  auto* paint = layer->AddComponent<PaintScratches>();
  struct Channel {
    const char* property;
    Color stamp, clear;
  };
  // The row number is the group number, and the decals and textures arrays below must keep the
  // same order: albedo, normal, smoothness. The normal channel clears to (0.5, 0.5, 1), the
  // encoding of an undisturbed normal, with zero alpha, where the other two clear to
  // Color::Clear().
  const Channel channels[3] = {{"_ScratchAlbedo", {0.62f, 0.62f, 0.6f, 1}, Color::Clear()},
                               {"_ScratchNormal", {0.5f, 0.5f, 1, 1}, {0.5f, 0.5f, 1, 0}},
                               {"_ScratchSmoothness", {0.1f, 0.1f, 0.1f, 1}, Color::Clear()}};
  // Pointers to the component's own fields, so the loop can fill them in by index.
  Ref<PaintDecal>* decals[3] = {&paint->_paintDecalAlbedo, &paint->_paintDecalNormalMap,
                                &paint->_paintDecalSmoothness};
  Ref<PaintableTexture>* textures[3] = {&paint->_paintableAlbedo, &paint->_paintableNormal,
                                        &paint->_paintableSmoothness};
  for (int g = 0; g < 3; ++g) {
    auto* d = layer->AddComponent<PaintDecal>();
    // Decal and texture of one channel carry the same group number, which pairs them and keeps a
    // scratch colour out of the normal texture.
    d->group = g;
    d->color = channels[g].stamp;
    d->radius = 0.12f;
    *decals[g] = d;
    auto* t = layer->AddComponent<PaintableTexture>();
    t->group = g;
    t->propertyName = channels[g].property;
    t->clearColor = channels[g].clear;
    t->width = 192;
    t->height = 128;
    *textures[g] = t;
  }
  // Left inactive once complete; whoever wants scratches has to activate it.
  layer->SetActive(false);
}

// Hangs a small box on each VehicleLight, inactive ones included, and tells the light which
// renderer to make glow. A car without lights gets no lamps, but still gets the
// FixCarLightsMaterial component.
void BuildLamps(GameObject* car, const CarMaterials& m) {
  for (VehicleLight* light : car->GetComponentsInChildren<VehicleLight>(true)) {
    // A child of the light with no offset, so it sits where the light is and turns with it.
    GameObject* lamp = CreateObject("Lamp", light->transform());
    DrawAsBox(lamp, {0.3f, 0.12f, 0.04f}, {}, {m.carLight});
    light->useEmissionTexture = true;
    auto record = std::make_shared<CarLightEmission>();
    record->lightRenderer = lamp->GetComponent<MeshRenderer>();
    record->customCarLightShader = true;
    light->emission.push_back(record);
  }
  car->AddComponent<FixCarLightsMaterial>()->CarLightMaterial = m.carLight;
}

// Turns each part of the sheet into a child of the car with a drawn box, a collider, a
// centre-of-mass marker, a joint template and its damageable pieces. Part positions are relative
// to the car; those of the marker and the pieces are relative to the part.
void BuildParts(GameObject* car, const CarSheet& s, const CarMaterials& m) {
  for (const CarSheet::Part& p : s.parts) {
    GameObject* go = CreateObject(p.name, &car->transform());
    go->transform().SetLocalPosition(p.position);
    go->transform().SetLocalEulerAngles(p.rotation);
    DrawAsBox(go, p.size, p.center, {m.panels}, 0.3f);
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
    // The X axis has separate low and high limits, so a part can swing one way only, as a door
    // does; Y and Z have a single limit for both directions.
    j->lowAngularXLimit = p.joint.lowAngularX;
    j->highAngularXLimit = p.joint.highAngularX;
    j->angularYLimit = p.joint.angularY;
    j->angularZLimit = p.joint.angularZ;
    j->linearLimit = p.joint.linearLimit;
    // Switched off after it is filled in: the template is there to supply values, not to hold
    // anything itself.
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
    // Pieces are children of the part, so they leave the car together with it. Each is also
    // entered in ConnectedDamagables, through which the part knows them.
    for (const CarSheet::Piece& q : p.pieces) {
      GameObject* piece = CreateObject(q.name, &go->transform());
      piece->transform().SetLocalPosition(q.position);
      // Windows are drawn in glass and take a break point from the sheet; other pieces are drawn
      // as panels and take only a strength.
      if (q.window) {
        DrawAsBox(piece, q.size, {}, {m.glass});
        auto* w = piece->AddComponent<DamagableWindow>();
        w->strength = q.strength;
        w->breakPoint = q.breakPoint;
        part->ConnectedDamagables.push_back(w);
      } else {
        DrawAsBox(piece, q.size, {}, {m.panels});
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

// Holds a ragdoll piece to the one above it, bending within `limit` degrees each way.
void Hinge(GameObject* piece, Rigidbody* to, float limit) {
  auto* j = piece->AddComponent<ConfigurableJoint>();
  j->SetConnectedBody(to);
  // No sliding at all, only turning, so the pieces can't be pulled apart.
  j->xMotion = j->yMotion = j->zMotion = JointMotion::Locked;
  j->angularXMotion = j->angularYMotion = j->angularZMotion = JointMotion::Limited;
  j->lowAngularXLimit = -limit;
  j->highAngularXLimit = limit;
  // Twisting and sideways bending get half the range: the chest's limit of 30 allows 30 degrees
  // each way about X, but 15 about Y and Z.
  j->angularYLimit = j->angularZLimit = limit * 0.5f;
}

// Sets up one pose for one arm: the constraint bends root and mid so that the tip reaches the
// target, as far as the weight says. The target is placed relative to the rig, which sits at the
// figure's origin, so its coordinates are measured from the seat.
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

// Builds the steering wheel, the seated figure with its ragdoll and arm rig, and the eye-level
// camera point, then records the pieces in CarManeken. Returns the figure.
GameObject* BuildDriver(GameObject* car, const CarSheet::Driver& d, const CarMaterials& m) {
  // The wheel, and where the hands hold it.
  GameObject* wheel = CreateObject("SteeringWheel", &car->transform());
  wheel->transform().SetLocalPosition(d.steeringWheel);
  wheel->transform().SetLocalEulerAngles({-20, 0, 0});
  GameObject* rim = CreateObject("Rim", &wheel->transform());
  auto* sw = wheel->AddComponent<SteeringWheel>();
  // The grips hang on the rim, not on the wheel, so they go round with the rim when it is turned.
  sw->ikLeft = Bone("IkLeft", rim, {-0.18f, 0, 0});
  sw->ikRight = Bone("IkRight", rim, {0.18f, 0, 0});

  GameObject* figure = CreateObject("Driver", &car->transform());
  figure->transform().SetLocalPosition(d.seat);
  auto* animator = figure->AddComponent<Animator>();
  auto* builder = figure->AddComponent<RigBuilder>();

  GameObject* pelvis = Bone("Pelvis", figure, {0, 0.1f, 0});
  // The pelvis is the root of the ragdoll: the chest and both legs are hinged to it, and the head
  // to the chest. The arms get no bodies of their own and simply follow the spine.
  Rigidbody* main = Ragdoll(pelvis, 15, Box(pelvis, {0.35f, 0.2f, 0.25f}));
  GameObject* spine = Bone("Spine", pelvis, {0, 0.15f, -0.05f});
  Rigidbody* chest = Ragdoll(spine, 20, Box(spine, {0.4f, 0.45f, 0.22f}, {0, 0.22f, 0}));
  Hinge(spine, main, 30);
  GameObject* head = Bone("Head", spine, {0, 0.6f, 0.02f});
  auto* skull = head->AddComponent<SphereCollider>();
  skull->SetRadius(0.12f);
  Ragdoll(head, 5, skull);
  Hinge(head, chest, 40);
  GameObject* helmet = Bone("Helmet", head, {0, 0.02f, 0});
  DrawAsBox(helmet, {0.28f, 0.28f, 0.3f}, {}, {m.driver});
  GameObject* bodyMesh = Bone("BodyMesh", spine, {0, 0.22f, 0});
  DrawAsBox(bodyMesh, {0.4f, 0.45f, 0.22f}, {}, {m.driver});
  GameObject* legL = Bone("Leg_L", pelvis, {-0.12f, 0, 0.1f});
  GameObject* legR = Bone("Leg_R", pelvis, {0.12f, 0, 0.1f});
  for (GameObject* leg : {legL, legR}) {
    auto* cap = leg->AddComponent<CapsuleCollider>();
    // Direction 2 lays the capsule along Z, pointing forward as a seated leg does. With height 0.8
    // and centre 0.35 it runs from -0.05 to 0.75, the same span as the box drawn for it.
    cap->SetDirection(2);
    cap->SetRadius(0.08f);
    cap->SetHeight(0.8f);
    cap->SetCenter({0, 0, 0.35f});
    Ragdoll(leg, 10, cap);
    Hinge(leg, main, 60);
    DrawAsBox(leg, {0.15f, 0.15f, 0.8f}, {0, 0, 0.35f}, {m.driver});
  }
  GameObject* arm[2];
  GameObject* forearm[2];
  GameObject* hand[2];
  for (int i = 0; i < 2; ++i) {
    float side = i == 0 ? -1.0f : 1.0f;
    arm[i] = Bone(i == 0 ? "UpperArm_L" : "UpperArm_R", spine, {0.22f * side, 0.4f, 0});
    // The elbow lies below the line from shoulder to hand, so the arm starts out bent and the
    // two-bone solver has a plane to bend it in.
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
  // Both points are relative to the car, while the hand targets are relative to the seat. With the
  // wheel at (-0.4, 0.8, 0.5) and the seat at (-0.4, 0.3, 0.1) this gives (0, 0.5, 0.4). The 0.18
  // added on each side matches the grips on the rim; the wheel's tilt about X does not move points
  // on that axis.
  Vec3 wheelAt = d.steeringWheel - d.seat;
  // Several constraints act on the same arm bones and are told apart by weight. The two steering
  // ones start at 1 and the rest at 0, so the figure begins with both hands on the wheel.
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

  // Done after the bones and the rig exist, since only children already present are reached. The
  // steering wheel belongs to the car, not the figure, and keeps its layer.
  if (int layer = SeatedDriverLayer(); layer >= 0) figure->SetLayerRecursively(layer);

  // Where the first-person view sits: the driver's eyes.
  GameObject* hood = CreateObject("HoodCamera", &car->transform());
  hood->transform().SetLocalPosition(d.seat + Vec3(0, 0.95f, 0.1f));

  // Gives other code direct access to the pieces without searching by name; rb is the pelvis body,
  // the one the rest of the ragdoll hangs from.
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
