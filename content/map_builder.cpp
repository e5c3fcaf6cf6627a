/*
 * Turns a parsed map file into game objects. RegisterMaps reads the maps in the content folder and
 * registers a scene for each, plus a template for each of its settings paths; the registered
 * functions share the parsed file and do the building when they are run. BuildMapScene builds the
 * world, that is the road's meshes and colliders, the objects and the cameras, before the managers
 * and screens. BuildMapSettings separately builds the race, derby and free-ride layouts.
 * Placements are resolved against the road, which a map may lack, and network view ids are given
 * out only once all objects stand.
 */
#include "content/map_builder.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "content/hud_content.h"
#include "content/state_content.h"
#include "gameplay/car/DisableCarVFXinWater.h"
#include "gameplay/car/OverideCarDragInWater.h"
#include "gameplay/car/UnderGroundReset.h"
#include "gameplay/car/WaterTrigger.h"
#include "gameplay/modes/CheckPointsContainer.h"
#include "gameplay/modes/Coin.h"
#include "gameplay/modes/DerbySettings.h"
#include "gameplay/modes/FreemodeSettings.h"
#include "gameplay/modes/GameModManager.h"
#include "gameplay/modes/RaceSettings.h"
#include "gameplay/scoring/BonusTargetManager.h"
#include "gameplay/world/ArenaMachines.h"
#include "gameplay/world/CameraManager.h"
#include "gameplay/world/CameraShake.h"
#include "gameplay/world/DestructibleObject.h"
#include "gameplay/world/ExplodeBarrel.h"
#include "gameplay/world/PlayParticleOnCollision.h"
#include "gameplay/world/PlayParticleOnTriggerEnter.h"
#include "gameplay/world/PowerUp.h"
#include "gameplay/world/ReplaceObjectOnTriggerEnter.h"
#include "gameplay/world/ReverbTrigger.h"
#include "gameplay/world/ReverbZone.h"
#include "gameplay/world/RotateRigidbody.h"
#include "gameplay/world/SpeedLine.h"
#include "online/DerbyOnlineObject.h"
#include "platform/audio.h"
#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/network.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "platform/vehicle.h"

using namespace dm;

namespace content {

namespace {

// `pos` and `rot` are world values even when there is a parent, because the world setter is used
// after parenting. LocalBox below is the counterpart for a position relative to the parent.
GameObject* Box(const std::string& name, Transform* parent, Vec3 pos, Quat rot, Vec3 size,
                bool trigger = false, float friction = 0.6f) {
  GameObject* g = CreateObject(name, parent);
  g->transform().SetPositionAndRotation(pos, rot);
  auto* b = g->AddComponent<BoxCollider>();
  b->SetSize(size);
  b->SetTrigger(trigger);
  b->SetFriction(friction);
  return g;
}

// Draws the object (and what stands under it, unless that says otherwise) in `color`.
void Paint(GameObject* g, Color color) {
  // Adds a Material each time it is called, so an object should be painted once. BuildWorldPart
  // keeps to this: it paints a barrel only if BuildObject has not already done so from the
  // object's colour.
  g->AddComponent<Material>()->color = color;
}

GameObject* Marker(const std::string& name, Transform* parent, Vec3 pos, Quat rot,
                   bool active = true) {
  GameObject* g = CreateObject(name, parent);
  g->transform().SetPositionAndRotation(pos, rot);
  if (!active) g->SetActive(false);
  return g;
}

// Sets an object's pose: in world space for a road placement and a top-level object, relative to
// the parent for a child's position.
void SetPose(GameObject* g, Vec3 pos, Quat rot, bool local) {
  if (local) {
    g->transform().SetLocalPosition(pos);
    g->transform().SetLocalRotation(rot);
  } else {
    g->transform().SetPositionAndRotation(pos, rot);
  }
}

GameObject* Place(const std::string& name, Transform* parent, const Placement& at,
                  const Road* road) {
  Vec3 pos;
  Quat rot;
  // The resolved pose is applied in world space, so it does not shift with the parent. `road` is
  // null for a map without one.
  at.Resolve(road, pos, rot);
  GameObject* g = CreateObject(name, parent);
  SetPose(g, pos, rot, false);
  return g;
}

GameObject* LocalBox(const std::string& name, GameObject* parent, Vec3 local, Vec3 size,
                     bool trigger) {
  GameObject* g = CreateObject(name, &parent->transform());
  g->transform().SetLocalPosition(local);
  auto* b = g->AddComponent<BoxCollider>();
  b->SetSize(size);
  b->SetTrigger(trigger);
  return g;
}

GameObject* LocalNode(const std::string& name, GameObject* parent, Vec3 local) {
  GameObject* g = CreateObject(name, &parent->transform());
  g->transform().SetLocalPosition(local);
  return g;
}

// A machine's online side: its own network view (its id is given once the whole map stands)
// and the arena object that runs it on the master and streams it to the others.
DerbyOnlineObject* Networked(GameObject* machine) {
  // Shared by the excavator, the crane and the basin, which then fill the returned object's lists
  // of moving parts. Clients that build the same map fill those lists in the same order, so a
  // position in a list means the same part on each.
  machine->AddComponent<NetworkView>();
  return machine->AddComponent<DerbyOnlineObject>();
}

AudioReverbPreset Preset(const std::string& name) {
  static const std::pair<const char*, AudioReverbPreset> kPresets[] = {
      {"Off", AudioReverbPreset::Off},
      {"Generic", AudioReverbPreset::Generic},
      {"City", AudioReverbPreset::City},
      {"SewerPipe", AudioReverbPreset::SewerPipe},
      {"Hangar", AudioReverbPreset::Hangar},
      {"Cave", AudioReverbPreset::Cave},
      {"Underwater", AudioReverbPreset::Underwater}};
  // Matches the exact spelling, case included. A name that is not in the table gives Off, the same
  // as asking for it.
  for (const auto& [n, p] : kPresets)
    if (name == n) return p;
  return AudioReverbPreset::Off;
}

// The water, the volume under the map, the reverb zone and the turning body an object may be.
void BuildVolume(const MapObject& o, GameObject* g) {
  // An object has one `volume` name, so at most one of these tests succeeds; the names chase,
  // parent, container and lava are handled in BuildMachine. The reverb zone and the spin are
  // separate fields and can be combined with a volume.
  if (o.volume == "water") {
    g->AddComponent<WaterTrigger>();
    g->AddComponent<DisableCarVFXinWater>();
  }
  if (o.volume == "slowWater") {
    g->AddComponent<OverideCarDragInWater>()->dragInWater = o.dragInWater;
    g->AddComponent<DisableCarVFXinWater>();
  }
  if (o.volume == "waterSurface") g->AddComponent<DisableCarVFXinWater>();
  if (o.volume == "underGround") g->AddComponent<UnderGroundReset>();
  if (o.volume == "reverb") g->AddComponent<ReverbTrigger>();
  if (o.reverbZone) {
    auto* zone = g->AddComponent<ReverbZone>();
    zone->reberbPresetOnEnter = Preset(o.reverbZone->enter);
    zone->reberbPresetOnExit = Preset(o.reverbZone->exit);
  }
  if (o.spin) {
    if (!g->GetComponent<Rigidbody>()) g->AddComponent<Rigidbody>();
    g->AddComponent<RotateRigidbody>()->m_EulerAngleVelocity = *o.spin;
  }
}

// The machine or hazard an object is, with its moving parts; the machines sleep until the
// player's car comes near (offline), and run on the master client online.
void BuildMachine(const MapObject& o, GameObject* g, const Road* road) {
  if (o.excavator) {
    const ExcavatorPart& e = *o.excavator;
    // The moving parts are nested, tower then arm then wheel, so turning the tower swings the arm
    // and the wheel with it, and tilting the arm carries the wheel.
    GameObject* tower = LocalNode("Tower", g, {0, 0, 0});
    GameObject* arm = LocalNode("Arm", tower, {0, 4, 0});
    // A box serves as the wheel: with a radius of 3 it is 1 thick and 6 by 6 across. Its body is
    // kinematic, so code moves it and collisions do not push it.
    GameObject* wheel = LocalBox("Wheel", arm, {0, 0, e.armLength},
                                 {1, 2 * e.wheelRadius, 2 * e.wheelRadius}, false);
    wheel->AddComponent<Rigidbody>()->SetKinematic(true);
    auto* saw = wheel->AddComponent<KruppSaw>();
    auto* bagger = g->AddComponent<KruppBagger>();
    bagger->tower = tower;
    bagger->arm = arm;
    bagger->sawScript = saw;
    bagger->ParticlesFX = LocalNode("Dust", g, {0, 0, e.armLength});
    bagger->ParticlesStones = LocalNode("Stones", g, {0, 0, e.armLength});
    g->AddComponent<DerbyObject>()->hideDistanceMeters = e.wakeDistance;
    auto* online = Networked(g);
    online->transforms = {tower, arm};
    online->rbs = {wheel->GetComponent<Rigidbody>()};
    online->particles = {bagger->ParticlesFX, bagger->ParticlesStones};
  }
  if (o.crane) {
    const CranePart& c = *o.crane;
    GameObject* carriage = LocalNode("Cozel", g, {0, c.height, 0});
    // The container hangs halfway between the carriage and the machine's base: with a height of 10
    // its centre is 5 below the carriage. As a child of the carriage it travels with it, and as a
    // trigger it does not block cars.
    GameObject* box = LocalBox("Container", carriage, {0, -c.height / 2, 0}, {3, 3, 6}, true);
    box->AddComponent<ContainerDamageTrigger>();
    auto* crane = g->AddComponent<CozelTweening>();
    crane->Cozel = carriage;
    crane->Container = box;
    crane->xOffset = c.xOffset;
    g->AddComponent<DerbyObject>()->hideDistanceMeters = c.wakeDistance;
    Networked(g)->transforms = {carriage, box};
  }
  if (o.basin) {
    const BasinPart& b = *o.basin;
    // The water's top stands at the water's height; it burns what is inside it.
    GameObject* water = LocalNode("Water", g, {0, b.waterFromY, 0});
    // Ten deep and centred 5 below its parent, so the top face of the box is exactly at the Water
    // node. Moving that node moves the surface and the burning volume together.
    GameObject* lava = LocalBox("Lava", water, {0, -5, 0}, {b.width, 10, b.depth}, true);
    lava->AddComponent<WaterIsLava>();
    GameObject* walls = LocalNode("Walls", g, {0, b.wallsFromY, 0});
    const float th = 1, h = 8;
    // The walls hang 8 down from the Walls node and stand just outside the basin. For a basin 20
    // wide and 30 deep, the north wall is centred at z = 15.5 and is 22 long, which covers the
    // corners, while the east and west walls are only 30 long.
    LocalBox("WallNorth", walls, {0, -h / 2, b.depth / 2 + th / 2}, {b.width + 2 * th, h, th},
             false);
    LocalBox("WallSouth", walls, {0, -h / 2, -b.depth / 2 - th / 2}, {b.width + 2 * th, h, th},
             false);
    LocalBox("WallEast", walls, {b.width / 2 + th / 2, -h / 2, 0}, {th, h, b.depth}, false);
    LocalBox("WallWest", walls, {-b.width / 2 - th / 2, -h / 2, 0}, {th, h, b.depth}, false);
    GameObject* falls = LocalNode("Waterfalls", g, {0, 0, 0});
    falls->SetActive(false);
    // Reaches 5 beyond the basin on each side. Like the waterfalls it starts inactive, and both
    // are handed to DynamicWater below.
    GameObject* danger = LocalBox("Danger", g, {0, 0, 0}, {b.width + 10, 8, b.depth + 10}, true);
    danger->AddComponent<DynamicWaterDangerTrigger>();
    danger->SetActive(false);
    GameObject* route = CreateObject("SafeRoute", &g->transform());
    for (size_t i = 0; i < b.safeRoute.size(); ++i)
      Place("WP" + std::to_string(i), &route->transform(), b.safeRoute[i], road);
    auto* basin = g->AddComponent<DynamicWater>();
    basin->water = water;
    basin->walls = walls;
    basin->waterfalls = falls;
    basin->dangerCube = danger;
    basin->waterFromY = b.waterFromY;
    basin->waterToY = b.waterToY;
    basin->wallsFromY = b.wallsFromY;
    basin->wallsToY = b.wallsToY;
    basin->safeWPs = route->AddComponent<WaypointsContainer>();
    g->AddComponent<DerbyObject>()->hideDistanceMeters = b.wakeDistance;
    auto* online = Networked(g);
    online->transforms = {water, walls};
    online->particles = {falls};
  }
  if (o.volume == "chase") g->AddComponent<ChaseTrigger>();
  if (o.volume == "parent") g->AddComponent<ParentTrigger>();
  if (o.volume == "container") g->AddComponent<ContainerDamageTrigger>();
  if (o.volume == "lava") g->AddComponent<WaterIsLava>();
  BuildVolume(o, g);
}

void BuildWorldPart(const MapObject& o, GameObject* g, const std::string& path);

// Builds one object and, by recursion, its children. The pose and colliders come first, then the
// colour, then the parts that look at that colour, then the children. Deactivation comes at the
// very end, so an object that starts inactive is still complete.
void BuildObject(const MapObject& o, Transform* parent, const Road* road, bool child,
                 const std::string& path) {
  Vec3 pos;
  Quat rot;
  o.at.Resolve(road, pos, rot);
  if (o.ramp) {
    // Tilted up and raised so that its top starts at the placement's height.
    const RampShape& r = *o.ramp;
    // With length 10, thickness 1 and an angle of 30 degrees, the box's centre goes up by 5 * 0.5
    // - 0.5 * 0.866 = 2.07. The first term lifts the low end to the placement; the second sinks
    // the box so that its upper face, not its middle, meets that height.
    float a = r.angle * kDeg2Rad;
    pos = pos + Vec3(0, r.length / 2 * std::sin(a) - r.thickness / 2 * std::cos(a), 0);
    rot = rot * Quat::Euler(-r.angle, 0, 0);
  }
  GameObject* g = CreateObject(o.name, parent);
  // A child's pose is relative to its parent, except when it is placed on the road: that pose is
  // already in world space, and the parent would shift it a second time.
  SetPose(g, pos, rot, child && !o.at.onRoad);
  if (o.ramp) {
    auto* b = g->AddComponent<BoxCollider>();
    b->SetSize(
        {o.ramp->width > 0 ? o.ramp->width : road->width, o.ramp->thickness, o.ramp->length});
    b->SetTrigger(false);
    b->SetFriction(o.ramp->friction);
  }
  if (o.box) {
    auto* b = g->AddComponent<BoxCollider>();
    b->SetSize(o.box->size);
    if (o.box->center != Vec3::Zero()) b->SetCenter(o.box->center);
    b->SetTrigger(o.box->trigger);
    b->SetFriction(o.box->friction);
  }
  if (o.color) Paint(g, *o.color);
  BuildMachine(o, g, road);
  BuildWorldPart(o, g, path);
  // The index goes into the path because siblings may share a name. In a map named Docks, the
  // first child "Lid" of the fourth object "Crate" gets "Maps/Docks/3Crate/0Lid", and the
  // templates made for it are named under that path.
  for (size_t i = 0; i < o.children.size(); ++i)
    BuildObject(o.children[i], &g->transform(), road, true,
                path + "/" + std::to_string(i) + o.children[i].name);
  if (!o.active) g->SetActive(false);
}

void BuildGround(const Road& road, const RoadGround& ground, Transform* parent) {
  Vec3 lo{1e9f, 0, 1e9f}, hi{-1e9f, 0, -1e9f};
  for (Vec3 p : road.line) {
    lo = {std::min(lo.x, p.x), 0, std::min(lo.z, p.z)};
    hi = {std::max(hi.x, p.x), 0, std::max(hi.z, p.z)};
  }
  float margin = ground.margin;
  Vec3 size{hi.x - lo.x + 2 * margin, ground.thickness, hi.z - lo.z + 2 * margin};
  // A flat slab with its top at y = 0, whatever the height of the road's points. If these run from
  // -50 to 150 in x and the margin is 20, the slab is 240 wide and centred at x = 50.
  GameObject* g =
      Box("Ground", parent, {(lo.x + hi.x) / 2, -ground.thickness / 2, (lo.z + hi.z) / 2},
          Quat::Identity(), size, false, ground.friction);
  if (ground.color) Paint(g, *ground.color);
}

// The box `size` at `centre`, turned by `rot`, as twelve triangles added to `mesh`.
void AddBox(Mesh& mesh, Vec3 centre, Quat rot, Vec3 size) {
  // Indices are counted from the vertices already present, so many boxes can go into one mesh, as
  // BuildWalls does.
  int first = mesh.vertexCount();
  for (int i = 0; i < 8; ++i) {
    // The bits of `i` pick the signs: bit 0 is x, bit 1 is y, bit 2 is z. Corner 5, binary 101, is
    // +x, -y, +z. The face table below counts on this numbering.
    Vec3 corner{(i & 1 ? 0.5f : -0.5f) * size.x, (i & 2 ? 0.5f : -0.5f) * size.y,
                (i & 4 ? 0.5f : -0.5f) * size.z};
    mesh.vertices.push_back(centre + rot * corner);
  }
  // Two triangles a face: -x, +x, -y, +y, -z, +z.
  const int faces[6][4] = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1},
                           {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};
  // Each face lists its corners in order around its edge, so corners 0, 1, 2 and 0, 2, 3 split it
  // along one diagonal. The order also sets which way the triangles wind, so it must be kept when
  // the table is edited.
  for (const auto& f : faces)
    for (int k : {f[0], f[1], f[2], f[0], f[2], f[3]}) mesh.triangles.push_back(first + k);
}

// A drawn box without a collider, under `parent`.
GameObject* BuildLook(const std::string& name, Transform* parent, const LookBox& look,
                      Color fallback) {
  GameObject* g = CreateObject(name, parent);
  g->transform().SetLocalPosition(look.position);
  g->transform().SetLocalRotation(Quat::Euler(look.rotation));
  auto mesh = std::make_shared<Mesh>();
  AddBox(*mesh, Vec3::Zero(), Quat::Identity(), look.size);
  g->AddComponent<MeshFilter>()->sharedMesh = mesh;
  Paint(g, look.color.value_or(fallback));
  return g;
}

// A template of drawn boxes (an effect or a broken prop) for the pool. Its path names the object
// it belongs to, so no two looks share kept copies.
TemplateRef LookTemplate(const std::string& path, std::vector<LookBox> looks, Color fallback) {
  // The path, boxes and colour are captured by value, because the function runs when a copy is
  // made, by which time the caller's own variables may be gone.
  return std::make_shared<const Template>(path, [path, looks, fallback] {
    // The root is named after the last part of the path: "Maps/Docks/3Crate/Broken" gives
    // "Broken". Without a slash the whole path is used, as npos plus one wraps round to 0.
    GameObject* root = CreateObject(path.substr(path.rfind('/') + 1));
    for (size_t i = 0; i < looks.size(); ++i)
      BuildLook("Piece" + std::to_string(i), &root->transform(), looks[i], fallback);
    return root;
  });
}

GameObject* TriggerBox(GameObject* g, Vec3 size) {
  // The box is lifted by half its height so that it stands on the object's origin: with a height
  // of 2 it reaches from 0 to 2.
  auto* b = g->AddComponent<BoxCollider>();
  b->SetSize(size);
  b->SetCenter({0, size.y / 2, 0});
  b->SetTrigger(true);
  return g;
}

Color PickupColor(PickupKind k) {
  switch (k) {
    case PickupKind::Damage:
      return {0.85f, 0.15f, 0.1f};
    case PickupKind::Heal:
      return {0.2f, 0.8f, 0.3f};
    case PickupKind::Jump:
      return {0.95f, 0.8f, 0.1f};
    case PickupKind::Nitro:
      return {0.2f, 0.45f, 0.95f};
    case PickupKind::Shield:
      return {0.6f, 0.85f, 1.0f};
    case PickupKind::Speed:
      return {0.95f, 0.5f, 0.1f};
  }
  return {1, 1, 1};
}

// Covers the same kinds as PickupColor, and a new kind needs a case in both. `force` is used for
// the jump and speed pickups and ignored for the others.
PowerUp* AddPickup(GameObject* g, const PickupPart& p) {
  switch (p.kind) {
    case PickupKind::Damage:
      return g->AddComponent<PowerUpDamage>();
    case PickupKind::Heal:
      return g->AddComponent<PowerUpHeal>();
    case PickupKind::Jump: {
      auto* jump = g->AddComponent<PowerUpJump>();
      jump->force = p.force;
      return jump;
    }
    case PickupKind::Nitro:
      return g->AddComponent<PowerUpNitro>();
    case PickupKind::Shield: {
      auto* shield = g->AddComponent<PowerUpShield>();
      // A pale bubble around the car while it lasts.
      LookBox bubble;
      bubble.position = {0, 0.8f, 0};
      bubble.size = {2.6f, 1.9f, 5};
      shield->shieldPrefab = LookTemplate("Effects/ShieldBubble", {bubble}, {0.6f, 0.85f, 1, 0.3f});
      return shield;
    }
    case PickupKind::Speed: {
      auto* speed = g->AddComponent<PowerUpSpeed>();
      speed->force = p.force;
      return speed;
    }
  }
  return nullptr;
}

// The pickup, strip, barrel, breakable prop or effect spot an object is. `path` names the object
// in its map, for the templates it makes.
void BuildWorldPart(const MapObject& o, GameObject* g, const std::string& path) {
  if (o.pickup) {
    const PickupPart& p = *o.pickup;
    TriggerBox(g, p.size);
    LookBox look;
    look.position = {0, p.size.y / 2, 0};
    // Half the trigger's size around the same centre: a trigger 2 high reaches from 0 to 2, and
    // its visual from 0.5 to 1.5. The object's own colour, if given, wins over the one for its
    // kind.
    look.size = p.size * 0.5f;
    look.color = o.color;
    PowerUp* power = AddPickup(g, p);
    power->myGO = BuildLook("Visual", &g->transform(), look, PickupColor(p.kind));
  }
  if (o.speedStrip) {
    const SpeedStripPart& s = *o.speedStrip;
    TriggerBox(g, s.size);
    g->AddComponent<SpeedLine>()->force = s.force;
    // The strip is a trigger, which is never drawn: its arrows lie on the ground.
    LookBox look;
    // At 0.04 thick and centred 0.04 up, the slab spans 0.02 to 0.06. On a strip placed at the
    // road's height its top clears the asphalt at 0.03 and the road lines at 0.05.
    look.position = {0, 0.04f, 0};
    look.size = {s.size.x, 0.04f, s.size.z};
    BuildLook("Strip", &g->transform(), look, o.color.value_or(Color{0.1f, 0.85f, 0.9f}));
  }
  if (o.barrel) {
    const BarrelPart& b = *o.barrel;
    auto* rb = g->AddComponent<Rigidbody>();
    rb->SetMass(b.mass);
    auto* col = g->AddComponent<CapsuleCollider>();
    col->SetRadius(b.radius);
    col->SetHeight(b.height);
    col->SetCenter({0, b.height / 2, 0});
    if (!o.color) Paint(g, {0.78f, 0.12f, 0.08f});
    auto* barrel = g->AddComponent<ExplodeBarrel>();
    barrel->crashReward = b.crashReward;
    barrel->Barrel = CreateObject("Barrel", &g->transform());
    LookBox blast;
    blast.position = {0, b.height / 2, 0};
    blast.size = {3, 3, 3};
    GameObject* fx = BuildLook("Explosion", &g->transform(), blast, {1, 0.55f, 0.1f, 0.8f});
    fx->SetActive(false);
    barrel->ExplosionEffect = fx;
  }
  if (o.breakable) {
    const BreakablePart& b = *o.breakable;
    auto* rb = g->AddComponent<Rigidbody>();
    rb->SetMass(b.mass);
    auto* col = g->AddComponent<BoxCollider>();
    col->SetSize(b.size);
    col->SetCenter({0, b.size.y / 2, 0});
    // At rest the prop is a trigger, which is not drawn: its look is.
    LookBox look;
    look.position = {0, b.size.y / 2, 0};
    look.size = b.size;
    BuildLook("Look", &g->transform(), look, o.color.value_or(Color{0.62f, 0.45f, 0.25f}));
    auto* prop = g->AddComponent<DestructibleObject>();
    prop->doThrowUp = b.throwUp;
    prop->throwUpForceDirection = b.direction;
    prop->reward = b.reward;
  }
  if (o.effectOnHit) {
    const EffectOnHitPart& e = *o.effectOnHit;
    // No collider is added here, unlike for the two enter parts below, so contacts depend on a
    // collider the object gets from another field, such as `box`.
    auto* spot = g->AddComponent<PlayParticleOnCollision>();
    spot->particleOffset = e.offset;
    spot->particleSizeOverride = e.scale;
    spot->TriggerTimer = e.retrigger;
    spot->particlePrefab = LookTemplate(path + "/Effect", {e.effect}, {1, 0.8f, 0.3f});
  }
  if (o.effectOnEnter) {
    const EffectOnEnterPart& e = *o.effectOnEnter;
    TriggerBox(g, e.size);
    auto* spot = g->AddComponent<PlayParticleOnTriggerEnter>();
    spot->particleOnTriggerEnterPos = e.atCar;
    spot->rotateOnTriggerEnter = e.rotate;
    spot->parentParticleToSpawner = e.parent;
    spot->particleOffset = e.offset;
    spot->particleSizeOverride = e.scale;
    spot->TriggerTimer = e.retrigger;
    spot->particlePrefab = LookTemplate(path + "/Effect", {e.effect}, {1, 0.8f, 0.3f});
  }
  if (o.replaceOnEnter) {
    const ReplaceOnEnterPart& e = *o.replaceOnEnter;
    TriggerBox(g, e.size);
    GameObject* intact = CreateObject("Intact", &g->transform());
    // One fallback colour serves both states, so the broken pieces match the intact ones unless a
    // piece has a colour of its own.
    Color look = o.color.value_or(Color{0.62f, 0.45f, 0.25f});
    for (size_t i = 0; i < e.intact.size(); ++i)
      BuildLook("Piece" + std::to_string(i), &intact->transform(), e.intact[i], look);
    auto* swap = g->AddComponent<ReplaceObjectOnTriggerEnter>();
    swap->ObjectToReplace = intact;
    swap->ReplacemntObject = LookTemplate(path + "/Broken", e.broken, look);
    swap->offsetAfterReplace = e.offset;
    swap->DestroyAfter = e.destroyAfter;
    swap->DestroyTimer = e.timer;
    swap->reward = e.reward;
    swap->PoolAfterUse = e.pool;
  }
}

// The asphalt ribbon along the road, a little above the ground, and the bands across it.
void BuildSurface(const Road& road, const RoadSurface& surface, Transform* parent) {
  auto ribbon = std::make_shared<Mesh>();
  float L = road.Length();
  // Steps are at most 2 long, with at least two of them. A road of 101 gives ceil(50.5) = 51 steps
  // of about 1.98.
  int n = std::max(2, static_cast<int>(std::ceil(L / 2)));
  for (int i = 0; i <= n; ++i) {
    float s = std::min(L, L * static_cast<float>(i) / static_cast<float>(n));
    Vec3 p = road.PointAt(s), side = Vec3::Cross(Vec3::Up(), road.TangentAt(s)).Normalized();
    for (float k : {-1.0f, 1.0f})
      ribbon->vertices.push_back(p + side * (k * road.width / 2) + Vec3(0, 0.03f, 0));
    if (i > 0) {
      // Step `i` owns vertices 2i on the left and 2i + 1 on the right, and this joins it to the
      // step before: for i = 1, b is 2 and the triangles are 0, 1, 2 and 1, 3, 2. The first step
      // has nothing behind it and adds none.
      int b = 2 * i;
      for (int v : {b - 2, b - 1, b, b - 1, b + 1, b}) ribbon->triangles.push_back(v);
    }
  }
  GameObject* g = CreateObject("Road", parent);
  g->AddComponent<MeshFilter>()->sharedMesh = ribbon;
  Paint(g, surface.color);

  for (size_t i = 0; i < surface.lines.size(); ++i) {
    const RoadSurface::Line& line = surface.lines[i];
    auto band = std::make_shared<Mesh>();
    Vec3 p = road.PointAt(line.along), fwd = road.TangentAt(line.along);
    Vec3 side = Vec3::Cross(Vec3::Up(), fwd).Normalized();
    // A band 1.2 long over the full width of the road, drawn 0.02 above the asphalt so that the
    // two do not share a plane.
    for (float f : {-0.6f, 0.6f})
      for (float k : {-1.0f, 1.0f})
        band->vertices.push_back(p + fwd * f + side * (k * road.width / 2) + Vec3(0, 0.05f, 0));
    band->triangles = {0, 1, 2, 1, 3, 2};
    GameObject* l = CreateObject("RoadLine" + std::to_string(i), parent);
    l->AddComponent<MeshFilter>()->sharedMesh = band;
    Paint(l, line.color);
  }
}

void BuildWalls(const Road& road, const RoadWalls& w, Transform* parent) {
  GameObject* walls = CreateObject("Walls", parent);
  const float h = w.height, th = w.thickness, piece = w.pieceLength;
  float L = road.Length();
  // Rounded up so that the remainder is walled too: a road of 95 with pieces of 10 gets ten, the
  // last one covering only 5.
  int pieces = static_cast<int>(std::ceil(L / piece));
  // Coloured walls are drawn by one mesh per colour, not by their boxes: the pieces overlap at
  // their ends, and two colours in one plane would flicker. In the mesh every other piece stands
  // a hair proud; the boxes the cars hit stay as they are.
  std::vector<std::shared_ptr<Mesh>> looks;
  for (size_t c = 0; c < w.colors.size(); ++c) looks.push_back(std::make_shared<Mesh>());
  // Hides the boxes that stand under this object. The coloured meshes are put under `parent`
  // instead, out of reach of this material.
  if (!looks.empty()) walls->AddComponent<Material>()->visible = false;
  for (int i = 0; i < pieces; ++i) {
    float s0 = piece * static_cast<float>(i), s1 = std::min(s0 + piece, L);
    Vec3 a = road.PointAt(s0), b = road.PointAt(s1);
    Vec3 d = b - a;
    float len = d.Length();
    // A piece this short gives no dependable direction, and a length of zero could not be divided
    // by below.
    if (len < 0.1f) continue;
    Vec3 dir = d / len;
    Vec3 right = Vec3::Cross(Vec3::Up(), dir).Normalized();
    Quat rot = Quat::LookRotation(dir);
    for (float side : {-1.0f, 1.0f}) {
      // Sets the inner face on the road's edge: with a road 10 wide and walls 1 thick, the centre
      // is 5.5 from the middle line. Half the height is added so that the wall stands on the road.
      Vec3 centre = (a + b) * 0.5f + right * (side * (road.width / 2 + th / 2)) + Vec3(0, h / 2, 0);
      // The extra 0.4 makes each piece reach 0.2 past both of its ends, which covers the gaps that
      // straight pieces leave on a bend.
      Box(side < 0 ? "WallLeft" : "WallRight", &walls->transform(), centre, rot,
          {th, h, len + 0.4f}, false, w.friction);
      // Colours repeat by piece number, the same one on both sides of the road: with three
      // colours, piece 4 takes the second.
      if (!looks.empty())
        AddBox(*looks[static_cast<size_t>(i) % looks.size()], centre, rot,
               {th + (i % 2 ? 0.03f : 0.0f), h, len + 0.4f});
    }
  }
  for (size_t c = 0; c < looks.size(); ++c) {
    GameObject* g = CreateObject("WallLook" + std::to_string(c), parent);
    g->AddComponent<MeshFilter>()->sharedMesh = looks[c];
    Paint(g, w.colors[c]);
  }
  if (!road.closed) {
    // Closes both ends of an open road, with each wall one unit beyond the line: backwards at the
    // start, forwards at the end. A closed road has no ends and skips this.
    for (float s : {0.0f, L}) {
      Vec3 dir = road.TangentAt(s);
      GameObject* end =
          Box("WallEnd", &walls->transform(),
              road.PointAt(s) + dir * (s == 0 ? -1.0f : 1.0f) + Vec3(0, h / 2, 0),
              Quat::LookRotation(dir), {road.width + 2 * th, h, th}, false, w.friction);
      // The ends have no neighbour to flicker with: drawn by their boxes.
      if (!looks.empty()) end->AddComponent<Material>();
    }
  }
}

void BuildCameras(const MapFile& m) {
  const Road* road = m.road ? &*m.road : nullptr;
  // The kit's player camera, the fly-over with its waypoints, the results rig. The kit's camera
  // moves its rig; the camera itself hangs under it at the rig's origin, so photo mode can roll
  // it and move it along its own axis.
  VehicleSceneManager::Get();
  GameObject* rig = CreateObject("CameraRig");
  auto* kitCam = rig->AddComponent<VehicleCamera>();
  GameObject* camGo = CreateObject("MainCamera", &rig->transform());
  camGo->tag = "MainCamera";
  kitCam->actualCamera = camGo->AddComponent<Camera>();
  // The shake moves the camera under the rig, whatever the kit does with the rig.
  camGo->AddComponent<CameraShake>();

  GameObject* cams = CreateObject("CameraManager");
  auto* manager = cams->AddComponent<CameraManager>();
  GameObject* flyGo = CreateObject("CameraFly", &cams->transform());
  auto* fly = flyGo->AddComponent<CameraFly>();
  GameObject* flyCam = CreateObject("FlyCam", &flyGo->transform());
  fly->cam = flyCam->AddComponent<ui::TweenTransform>();
  fly->speed = m.cameras.flyoverSpeed;
  GameObject* overGo = CreateObject("CameraGameOver", &cams->transform());
  auto* over = overGo->AddComponent<CameraGameOver>();
  over->camParent = Place("CamParent", &overGo->transform(), m.cameras.resultsCamera, road);
  over->newParent = Place("RaceAnchor", &overGo->transform(), m.cameras.raceResultsCamera, road);
  manager->cameraFly = fly;
  manager->cameraGameOver = over;

  GameObject* wpsGo = CreateObject("CameraWaypoints");
  auto* cw = wpsGo->AddComponent<CameraWaypoints>();
  for (size_t i = 0; i < m.cameras.flyover.size(); ++i)
    cw->wps.push_back(
        Place("CamWP" + std::to_string(i), &wpsGo->transform(), m.cameras.flyover[i], road));
  fly->wps = cw->wps;
}

void BuildRaceSettings(const RaceLayout& race, const Road* road, GameObject* root) {
  Transform* rt = &root->transform();
  auto* settings = root->AddComponent<RaceSettings>();

  // The track: gates only under the container, slots and the first respawn point under gate 0.
  GameObject* track = CreateObject("CheckPoints", rt);
  // Names and child order follow the file's order, and gate 0 is the one that also carries the
  // start slots. Since Place works in world space, the placements of the slots and respawn points
  // are not relative to their gate.
  for (size_t i = 0; i < race.gates.size(); ++i) {
    const RaceLayout::Gate& g = race.gates[i];
    GameObject* gate = Place("Gate" + std::to_string(i), &track->transform(), g.at, road);
    auto* box = gate->AddComponent<BoxCollider>();
    box->SetSize(race.gateSize);
    box->SetTrigger(true);
    box->SetFriction(0.6f);
    gate->AddComponent<CheckPointTrigger>();
    if (i == 0) {
      GameObject* slots = CreateObject("StartPoints", &gate->transform());
      slots->AddComponent<StartPoints>();
      for (size_t k = 0; k < race.startSlots.size(); ++k)
        Place("Slot" + std::to_string(k), &slots->transform(), race.startSlots[k], road);
    }
    GameObject* respawn = Place("Respawn", &gate->transform(), g.respawn, road);
    auto* rbox = respawn->AddComponent<BoxCollider>();
    rbox->SetSize(race.gateSize);
    rbox->SetTrigger(true);
    rbox->SetFriction(0.6f);
    respawn->AddComponent<ChangeRespawnPointTrigger>();
  }
  settings->checkPointContainer = track->AddComponent<CheckPointsContainer>();

  // The start/finish arch.
  GameObject* arch = Place("StartFinish", rt, race.startFinish, road);
  auto* sf = arch->AddComponent<StartFinObject>();
  // Marker takes a world position, so the arch's own is passed to make all three coincide with it.
  // Only Start is active at first.
  Vec3 at = arch->transform().position();
  sf->start = Marker("Start", &arch->transform(), at, Quat::Identity());
  sf->speed = Marker("Speed", &arch->transform(), at, Quat::Identity(), false);
  sf->finish = Marker("Finish", &arch->transform(), at, Quat::Identity(), false);

  GameObject* wps = CreateObject("Waypoints", rt);
  for (size_t i = 0; i < race.waypoints.size(); ++i)
    Place("WP" + std::to_string(i), &wps->transform(), race.waypoints[i], road);
  settings->waypointsContainer = wps->AddComponent<WaypointsContainer>();

  GameObject* zones = CreateObject("BrakeZones", rt);
  for (size_t i = 0; i < race.brakeZones.size(); ++i) {
    const RaceLayout::Zone& z = race.brakeZones[i];
    GameObject* go = Place("BrakeZone" + std::to_string(i), &zones->transform(), z.at, road);
    auto* bz = go->AddComponent<BrakeZone>();
    bz->size = z.size;
    bz->targetSpeed = z.targetSpeed;
  }
}

void BuildDerbySettings(const DerbyLayout& derby, const Road* road, GameObject* root) {
  auto* settings = root->AddComponent<DerbySettings>();
  GameObject* points = CreateObject("SpawnPoints", &root->transform());
  for (size_t i = 0; i < derby.spawnPoints.size(); ++i) {
    const DerbyLayout::SpawnPoint& p = derby.spawnPoints[i];
    // The point stands under the spot it faces: the derby turns cars towards the parent.
    GameObject* spot = Marker("Spot" + std::to_string(i), &points->transform(), p.faces,
                              Quat::Identity());
    // Both poses are in world space, so putting the point beneath the spot gives it a parent to
    // face without changing where it stands.
    GameObject* point = Place("SpawnPoint" + std::to_string(i), &spot->transform(), p.at, road);
    settings->spawnPoints.push_back(point);
  }
}

void BuildFreeRideSettings(const FreeRideLayout& f, const Road* road, GameObject* root) {
  auto* settings = root->AddComponent<FreemodeSettings>();
  GameObject* zones = CreateObject("Zones", &root->transform());
  GameObject* coins = CreateObject("Coins", &root->transform());
  settings->coinsContainer = coins;
  for (const FreeRideLayout::Zone& z : f.zones) {
    GameObject* zone = CreateObject(z.name, &zones->transform());
    for (size_t i = 0; i < z.spots.size(); ++i)
      Place("Spot" + std::to_string(i), &zone->transform(), z.spots[i], road);
    // bioms and biomSprites are filled in step, so one index gives a zone and its sprite. Each
    // zone must keep exactly one entry in both.
    settings->bioms.push_back(zone);
    settings->biomSprites.push_back(z.sprite);
    // One group of coins a zone, in the zone's order: the coins' numbers follow it.
    GameObject* group = CreateObject(z.name, &coins->transform());
    for (size_t i = 0; i < z.coins.size(); ++i) {
      GameObject* coin = Place("Coin" + std::to_string(i), &group->transform(), z.coins[i], road);
      auto* box = coin->AddComponent<BoxCollider>();
      box->SetSize(f.coinSize);
      box->SetTrigger(true);
      Paint(coin, Color{1, 0.82f, 0.1f, 1});
      // The trigger itself is never drawn: a thin gold disc-like slab stands in it.
      LookBox look;
      look.size = Vec3{f.coinSize.x * 0.6f, f.coinSize.y * 0.6f, f.coinSize.z * 0.15f};
      BuildLook("Visual", &coin->transform(), look, Color{1, 0.82f, 0.1f, 1});
      coin->AddComponent<Coin>();
    }
  }
  GameObject* points = CreateObject("SpawnPoints", &root->transform());
  for (size_t i = 0; i < f.spawnPoints.size(); ++i)
    settings->spawnPoints.push_back(
        Place("SpawnPoint" + std::to_string(i), &points->transform(), f.spawnPoints[i], road));
  GameObject* online = CreateObject("SpawnPointsOnline", &root->transform());
  for (size_t i = 0; i < f.spawnPointsOnline.size(); ++i)
    settings->spawnPointsOnline.push_back(Place(
        "SpawnPoint" + std::to_string(i), &online->transform(), f.spawnPointsOnline[i], road));
}

}  // namespace

GameObject* BuildMapSettings(const MapFile& m) {
  GameObject* root = CreateObject(m.name + "Settings");
  // The three layouts are independent: each one that the file has adds its settings component and
  // its objects to the same root.
  if (m.race) BuildRaceSettings(*m.race, m.road ? &*m.road : nullptr, root);
  if (m.derby) BuildDerbySettings(*m.derby, m.road ? &*m.road : nullptr, root);
  if (m.freeride) BuildFreeRideSettings(*m.freeride, m.road ? &*m.road : nullptr, root);
  return root;
}

void BuildMapWorld(const MapFile& m) {
  GameObject* world = CreateObject(m.name);
  Transform* wt = &world->transform();
  // Ground, surface and walls are all derived from the road's line, so without a road none of them
  // is built. The objects still are, with a null `road`.
  if (m.road && m.ground) BuildGround(*m.road, *m.ground, wt);
  if (m.road && m.surface) BuildSurface(*m.road, *m.surface, wt);
  if (m.road && m.walls) BuildWalls(*m.road, *m.walls, wt);
  const Road* road = m.road ? &*m.road : nullptr;
  for (size_t i = 0; i < m.objects.size(); ++i)
    BuildObject(m.objects[i], wt, road, false,
                "Maps/" + m.name + "/" + std::to_string(i) + m.objects[i].name);
  // The machines' views take fixed ids in the map's own order, the same on every client.
  int id = kArenaMachineViewIds;
  // The search includes inactive objects, so a machine that starts hidden still takes its number.
  // Leaving it out would shift the ids of the machines after it.
  for (DerbyOnlineObject* machine : world->GetComponentsInChildren<DerbyOnlineObject>(true))
    if (NetworkView* v = machine->GetComponent<NetworkView>()) v->viewId = id++;
  BuildCameras(m);
}

void BuildMapScene(const MapFile& m) {
  BuildBatch batch;
  BuildMapWorld(m);
  CreateObject("GameModManager")->AddComponent<GameModManager>();
  CreateObject("BonusTargetManager")->AddComponent<BonusTargetManager>();
  BuildMatchScreens();
  BuildLoadingScreen();
}

void RegisterMaps(Engine& engine) {
  for (const std::string& path : Resources::ListFolder("Maps")) {
    const std::string name = path.substr(path.rfind('/') + 1);
    std::shared_ptr<const MapFile> map;
    try {
      // Shared because the scene and template functions registered below keep the map and run
      // after this loop has moved on.
      map = std::make_shared<const MapFile>(ReadMapFile(name));
    } catch (const ContentError& e) {
      // A file that fails with a ContentError is reported and passed over, so the other maps still
      // register.
      Log::Alert(e.what());
      continue;
    }
    // Checked before this map registers anything, so a map whose name is taken leaves nothing
    // behind, its settings templates included.
    if (engine.HasScene(name)) {
      Log::Alert("content file '" + map->file + "': the scene '" + name +
                 "' is already registered; the map is left out");
      continue;
    }
    engine.RegisterScene({name, [map] { BuildMapScene(*map); }, map->fixedStep});
    for (const std::string& path : map->settingsTemplates) {
      // Only this path is skipped; the map's scene and its other templates stay registered.
      if (engine.HasTemplate(path)) {
        Log::Alert("content file '" + map->file + "', field 'settingsTemplates': '" + path +
                   "' is already registered by another map; this one is left out");
        continue;
      }
      engine.RegisterTemplate(path, [map] { return BuildMapSettings(*map); });
    }
  }
}

}  // namespace content
