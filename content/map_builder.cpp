#include "content/map_builder.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "content/hud_content.h"
#include "content/state_content.h"
#include "gameplay/modes/CheckPointsContainer.h"
#include "gameplay/modes/DerbySettings.h"
#include "gameplay/modes/GameModManager.h"
#include "gameplay/modes/RaceSettings.h"
#include "gameplay/world/ArenaMachines.h"
#include "gameplay/scoring/BonusTargetManager.h"
#include "gameplay/world/CameraManager.h"
#include "gameplay/world/CameraShake.h"
#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "platform/vehicle.h"

using namespace dm;

namespace content {

namespace {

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

// The machine or hazard an object is, with its moving parts; the machines sleep until the
// player's car comes near (offline).
void BuildMachine(const MapObject& o, GameObject* g, const Road* road) {
  if (o.excavator) {
    const ExcavatorPart& e = *o.excavator;
    GameObject* tower = LocalNode("Tower", g, {0, 0, 0});
    GameObject* arm = LocalNode("Arm", tower, {0, 4, 0});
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
  }
  if (o.crane) {
    const CranePart& c = *o.crane;
    GameObject* carriage = LocalNode("Cozel", g, {0, c.height, 0});
    GameObject* box = LocalBox("Container", carriage, {0, -c.height / 2, 0}, {3, 3, 6}, true);
    box->AddComponent<ContainerDamageTrigger>();
    auto* crane = g->AddComponent<CozelTweening>();
    crane->Cozel = carriage;
    crane->Container = box;
    crane->xOffset = c.xOffset;
    g->AddComponent<DerbyObject>()->hideDistanceMeters = c.wakeDistance;
  }
  if (o.basin) {
    const BasinPart& b = *o.basin;
    // The water's top stands at the water's height; it burns what is inside it.
    GameObject* water = LocalNode("Water", g, {0, b.waterFromY, 0});
    GameObject* lava = LocalBox("Lava", water, {0, -5, 0}, {b.width, 10, b.depth}, true);
    lava->AddComponent<WaterIsLava>();
    GameObject* walls = LocalNode("Walls", g, {0, b.wallsFromY, 0});
    const float th = 1, h = 8;
    LocalBox("WallNorth", walls, {0, -h / 2, b.depth / 2 + th / 2}, {b.width + 2 * th, h, th},
             false);
    LocalBox("WallSouth", walls, {0, -h / 2, -b.depth / 2 - th / 2}, {b.width + 2 * th, h, th},
             false);
    LocalBox("WallEast", walls, {b.width / 2 + th / 2, -h / 2, 0}, {th, h, b.depth}, false);
    LocalBox("WallWest", walls, {-b.width / 2 - th / 2, -h / 2, 0}, {th, h, b.depth}, false);
    GameObject* falls = LocalNode("Waterfalls", g, {0, 0, 0});
    falls->SetActive(false);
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
  }
  if (o.volume == "chase") g->AddComponent<ChaseTrigger>();
  if (o.volume == "parent") g->AddComponent<ParentTrigger>();
  if (o.volume == "container") g->AddComponent<ContainerDamageTrigger>();
  if (o.volume == "lava") g->AddComponent<WaterIsLava>();
}

void BuildObject(const MapObject& o, Transform* parent, const Road* road, bool child) {
  Vec3 pos;
  Quat rot;
  o.at.Resolve(road, pos, rot);
  if (o.ramp) {
    // Tilted up and raised so that its top starts at the placement's height.
    const RampShape& r = *o.ramp;
    float a = r.angle * kDeg2Rad;
    pos = pos + Vec3(0, r.length / 2 * std::sin(a) - r.thickness / 2 * std::cos(a), 0);
    rot = rot * Quat::Euler(-r.angle, 0, 0);
  }
  GameObject* g = CreateObject(o.name, parent);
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
  for (const MapObject& c : o.children) BuildObject(c, &g->transform(), road, true);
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
  GameObject* g =
      Box("Ground", parent, {(lo.x + hi.x) / 2, -ground.thickness / 2, (lo.z + hi.z) / 2},
          Quat::Identity(), size, false, ground.friction);
  if (ground.color) Paint(g, *ground.color);
}

// The box `size` at `centre`, turned by `rot`, as twelve triangles added to `mesh`.
void AddBox(Mesh& mesh, Vec3 centre, Quat rot, Vec3 size) {
  int first = mesh.vertexCount();
  for (int i = 0; i < 8; ++i) {
    Vec3 corner{(i & 1 ? 0.5f : -0.5f) * size.x, (i & 2 ? 0.5f : -0.5f) * size.y,
                (i & 4 ? 0.5f : -0.5f) * size.z};
    mesh.vertices.push_back(centre + rot * corner);
  }
  // Two triangles a face: -x, +x, -y, +y, -z, +z.
  const int faces[6][4] = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1},
                           {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};
  for (const auto& f : faces)
    for (int k : {f[0], f[1], f[2], f[0], f[2], f[3]}) mesh.triangles.push_back(first + k);
}

// The asphalt ribbon along the road, a little above the ground, and the bands across it.
void BuildSurface(const Road& road, const RoadSurface& surface, Transform* parent) {
  auto ribbon = std::make_shared<Mesh>();
  float L = road.Length();
  int n = std::max(2, static_cast<int>(std::ceil(L / 2)));
  for (int i = 0; i <= n; ++i) {
    float s = std::min(L, L * static_cast<float>(i) / static_cast<float>(n));
    Vec3 p = road.PointAt(s), side = Vec3::Cross(Vec3::Up(), road.TangentAt(s)).Normalized();
    for (float k : {-1.0f, 1.0f})
      ribbon->vertices.push_back(p + side * (k * road.width / 2) + Vec3(0, 0.03f, 0));
    if (i > 0) {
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
  int pieces = static_cast<int>(std::ceil(L / piece));
  // Coloured walls are drawn by one mesh per colour, not by their boxes: the pieces overlap at
  // their ends, and two colours in one plane would flicker. In the mesh every other piece stands
  // a hair proud; the boxes the cars hit stay as they are.
  std::vector<std::shared_ptr<Mesh>> looks;
  for (size_t c = 0; c < w.colors.size(); ++c) looks.push_back(std::make_shared<Mesh>());
  if (!looks.empty()) walls->AddComponent<Material>()->visible = false;
  for (int i = 0; i < pieces; ++i) {
    float s0 = piece * static_cast<float>(i), s1 = std::min(s0 + piece, L);
    Vec3 a = road.PointAt(s0), b = road.PointAt(s1);
    Vec3 d = b - a;
    float len = d.Length();
    if (len < 0.1f) continue;
    Vec3 dir = d / len;
    Vec3 right = Vec3::Cross(Vec3::Up(), dir).Normalized();
    Quat rot = Quat::LookRotation(dir);
    for (float side : {-1.0f, 1.0f}) {
      Vec3 centre = (a + b) * 0.5f + right * (side * (road.width / 2 + th / 2)) + Vec3(0, h / 2, 0);
      Box(side < 0 ? "WallLeft" : "WallRight", &walls->transform(), centre, rot,
          {th, h, len + 0.4f}, false, w.friction);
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
    GameObject* point = Place("SpawnPoint" + std::to_string(i), &spot->transform(), p.at, road);
    settings->spawnPoints.push_back(point);
  }
}

}  // namespace

GameObject* BuildMapSettings(const MapFile& m) {
  GameObject* root = CreateObject(m.name + "Settings");
  if (m.race) BuildRaceSettings(*m.race, m.road ? &*m.road : nullptr, root);
  if (m.derby) BuildDerbySettings(*m.derby, m.road ? &*m.road : nullptr, root);
  return root;
}

void BuildMapWorld(const MapFile& m) {
  GameObject* world = CreateObject(m.name);
  Transform* wt = &world->transform();
  if (m.road && m.ground) BuildGround(*m.road, *m.ground, wt);
  if (m.road && m.surface) BuildSurface(*m.road, *m.surface, wt);
  if (m.road && m.walls) BuildWalls(*m.road, *m.walls, wt);
  const Road* road = m.road ? &*m.road : nullptr;
  for (const MapObject& o : m.objects) BuildObject(o, wt, road, false);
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
      map = std::make_shared<const MapFile>(ReadMapFile(name));
    } catch (const ContentError& e) {
      Log::Alert(e.what());
      continue;
    }
    if (engine.HasScene(name)) {
      Log::Alert("content file '" + map->file + "': the scene '" + name +
                 "' is already registered; the map is left out");
      continue;
    }
    engine.RegisterScene({name, [map] { BuildMapScene(*map); }, map->fixedStep});
    for (const std::string& path : map->settingsTemplates) {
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
