#include "content/race_content.h"

#include <cmath>

#include "content/hud_content.h"
#include "content/state_content.h"
#include "gameplay/modes/CheckPointsContainer.h"
#include "gameplay/modes/GameModManager.h"
#include "gameplay/modes/RaceSettings.h"
#include "gameplay/world/CameraManager.h"
#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "platform/vehicle.h"

using namespace dm;

namespace content {

// ---------------------------------------------------------------------------------------------
// Centre lines

namespace {

constexpr float kStep = 2;  // metres between samples of the centre line

struct LineBuilder {
  std::vector<Vec3> pts{Vec3::Zero()};
  float heading = 0;  // degrees, 0 is +z, positive turns toward +x

  Vec3 Dir() const {
    float h = heading * kDeg2Rad;
    return {std::sin(h), 0, std::cos(h)};
  }
  void Straight(float len) {
    int n = std::max(1, static_cast<int>(std::round(len / kStep)));
    Vec3 from = pts.back(), d = Dir();
    for (int i = 1; i <= n; ++i) pts.push_back(from + d * (len * i / n));
  }
  // A bend of `radius` through `degrees` (positive turns right).
  void Bend(float radius, float degrees) {
    float arc = std::fabs(degrees) * kDeg2Rad * radius;
    int n = std::max(2, static_cast<int>(std::round(arc / kStep)));
    float side = degrees > 0 ? 1.0f : -1.0f;
    Vec3 from = pts.back();
    float h0 = heading * kDeg2Rad;
    Vec3 right{std::cos(h0), 0, -std::sin(h0)};
    Vec3 centre = from + right * (radius * side);
    for (int i = 1; i <= n; ++i) {
      float h = h0 + side * (std::fabs(degrees) * kDeg2Rad) * i / n;
      Vec3 r{std::cos(h), 0, -std::sin(h)};
      pts.push_back(centre - r * (radius * side));
    }
    heading += degrees;
  }
};

RaceTrack MakeCircuit() {
  // A rounded rectangle driven clockwise, the start line half way up the main straight.
  LineBuilder b;
  b.Straight(55);
  b.Bend(30, 90);
  b.Straight(50);
  b.Bend(30, 90);
  b.Straight(110);
  b.Bend(30, 90);
  b.Straight(50);
  b.Bend(30, 90);
  b.Straight(55);
  b.pts.pop_back();  // the last sample is the first one again
  RaceTrack t;
  t.name = "Race_Circuit";
  t.line = b.pts;
  t.closed = true;
  float L = t.Length();
  for (int i = 0; i < 8; ++i) t.gates.push_back(L * i / 8);
  float bend = 30 * kPi / 2;
  t.ramp = 55 + bend + 50 + bend + 55;  // the middle of the back straight
  t.brakeZones = {55 + bend / 2, 55 + bend + 50 + bend / 2, 55 + 2 * bend + 160 + bend / 2,
                  55 + 3 * bend + 210 + bend / 2};
  return t;
}

RaceTrack MakeSprint() {
  // Point to point: up a straight, left, across, right, and a long run to the finish.
  LineBuilder b;
  b.Straight(120);
  b.Bend(40, -90);
  b.Straight(80);
  b.Bend(40, 90);
  b.Straight(130);
  RaceTrack t;
  t.name = "Race_Sprint";
  t.line = b.pts;
  t.closed = false;
  float L = t.Length();
  float first = 34, last = L - 15;
  for (int i = 0; i < 7; ++i) t.gates.push_back(first + (last - first) * i / 6);
  t.ramp = 80;
  float bend = 40 * kPi / 2;
  t.brakeZones = {120 + bend / 2, 120 + bend + 80 + bend / 2};
  return t;
}

}  // namespace

float RaceTrack::Length() const {
  float len = 0;
  for (size_t i = 1; i < line.size(); ++i) len += Vec3::Distance(line[i - 1], line[i]);
  if (closed && line.size() > 1) len += Vec3::Distance(line.back(), line.front());
  return len;
}

Vec3 RaceTrack::PointAt(float s) const {
  if (line.empty()) return Vec3::Zero();
  float L = Length();
  if (closed) {
    s = std::fmod(s, L);
    if (s < 0) s += L;
  } else {
    s = std::clamp(s, 0.0f, L);
  }
  size_t n = line.size(), segs = closed ? n : n - 1;
  for (size_t i = 0; i < segs; ++i) {
    Vec3 a = line[i], b = line[(i + 1) % n];
    float d = Vec3::Distance(a, b);
    if (s <= d || i + 1 == segs) return Vec3::Lerp(a, b, d > 0 ? std::min(s / d, 1.0f) : 0);
    s -= d;
  }
  return line.back();
}

Vec3 RaceTrack::TangentAt(float s) const {
  Vec3 a = PointAt(s - 1), b = PointAt(s + 1);
  if (!closed && s + 1 > Length()) a = PointAt(Length() - 2), b = PointAt(Length());
  Vec3 d = b - a;
  return d.SqrLength() > 0 ? d.Normalized() : Vec3::Forward();
}

const RaceTrack& CircuitTrack() {
  static const RaceTrack t = MakeCircuit();
  return t;
}

const RaceTrack& SprintTrack() {
  static const RaceTrack t = MakeSprint();
  return t;
}

// ---------------------------------------------------------------------------------------------
// Building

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

GameObject* Marker(const std::string& name, Transform* parent, Vec3 pos, Quat rot,
                   bool active = true) {
  GameObject* g = CreateObject(name, parent);
  g->transform().SetPositionAndRotation(pos, rot);
  if (!active) g->SetActive(false);
  return g;
}

Quat Along(const RaceTrack& t, float s) {
  return Quat::LookRotation(t.TangentAt(s));
}

// What the road looks like (it drives on the ground's box): an asphalt ribbon between the
// walls and a white band across the start line. Nothing here collides.
void BuildRoadSurface(const RaceTrack& t, Transform* parent) {
  auto ribbon = std::make_shared<Mesh>();
  float L = t.Length();
  int n = std::max(2, static_cast<int>(std::ceil(L / 2)));
  for (int i = 0; i <= n; ++i) {
    float s = t.closed ? L * i / n : std::min(L, L * i / n);
    Vec3 p = t.PointAt(s), side = Vec3::Cross(Vec3::Up(), t.TangentAt(s)).Normalized();
    for (float k : {-1.0f, 1.0f})
      ribbon->vertices.push_back(p + side * (k * t.width / 2) + Vec3(0, 0.03f, 0));
    if (i > 0) {
      int b = 2 * i;
      for (int v : {b - 2, b - 1, b, b - 1, b + 1, b}) ribbon->triangles.push_back(v);
    }
  }
  GameObject* road = CreateObject("Road", parent);
  road->AddComponent<MeshFilter>()->sharedMesh = ribbon;
  road->AddComponent<Material>()->color = Color{0.24f, 0.25f, 0.27f, 1};

  auto band = std::make_shared<Mesh>();
  float s0 = t.gates.empty() ? 0 : t.gates[t.closed ? 0 : t.gates.size() - 1];
  Vec3 p = t.PointAt(s0), fwd = t.TangentAt(s0);
  Vec3 side = Vec3::Cross(Vec3::Up(), fwd).Normalized();
  for (float f : {-0.6f, 0.6f})
    for (float k : {-1.0f, 1.0f})
      band->vertices.push_back(p + fwd * f + side * (k * t.width / 2) + Vec3(0, 0.05f, 0));
  band->triangles = {0, 1, 2, 1, 3, 2};
  GameObject* line = CreateObject("StartLine", parent);
  line->AddComponent<MeshFilter>()->sharedMesh = band;
  line->AddComponent<Material>()->color = Color{0.95f, 0.95f, 0.95f, 1};
}

}  // namespace

GameObject* BuildRaceSettings(const RaceTrack& t) {
  GameObject* root = CreateObject(t.name + "Settings");
  Transform* rt = &root->transform();
  auto* settings = root->AddComponent<RaceSettings>();

  // The track: gates only under the container, slots and the first respawn point under gate 0.
  GameObject* track = CreateObject("CheckPoints", rt);
  for (size_t i = 0; i < t.gates.size(); ++i) {
    float s = t.gates[i];
    GameObject* gate = Box("Gate" + std::to_string(i), &track->transform(),
                           t.PointAt(s) + Vec3(0, 2, 0), Along(t, s), {t.width, 4, 2}, true);
    gate->AddComponent<CheckPointTrigger>();
    if (i == 0) {
      GameObject* slots = CreateObject("StartPoints", &gate->transform());
      slots->AddComponent<StartPoints>();
      for (int k = 0; k < 8; ++k) {
        float back = s - 6 - 7.0f * static_cast<float>(k / 2);
        Vec3 side =
            Vec3::Cross(Vec3::Up(), t.TangentAt(back)).Normalized() * (k % 2 ? 3.0f : -3.0f);
        // Slot 5 is also the results spot, where the show puts the car 1.5 m below the slot:
        // it stands that much higher so the car lands on the road, not under it.
        float height = k == 5 ? 1.6f : 0.1f;
        Marker("Slot" + std::to_string(k), &slots->transform(),
               t.PointAt(back) + side + Vec3(0, height, 0), Along(t, back));
      }
    }
    float after = s + 5;
    GameObject* respawn = Box("Respawn", &gate->transform(), t.PointAt(after) + Vec3(0, 2, 0),
                              Along(t, after), {t.width, 4, 2}, true);
    respawn->AddComponent<ChangeRespawnPointTrigger>();
  }
  auto* cpc = track->AddComponent<CheckPointsContainer>();
  settings->checkPointContainer = cpc;

  // The start/finish arch.
  GameObject* arch =
      Marker("StartFinish", rt, t.PointAt(t.gates[t.closed ? 0 : t.gates.size() - 1]),
             Along(t, t.gates[0]));
  auto* sf = arch->AddComponent<StartFinObject>();
  sf->start = Marker("Start", &arch->transform(), arch->transform().position(), Quat::Identity());
  sf->speed =
      Marker("Speed", &arch->transform(), arch->transform().position(), Quat::Identity(), false);
  sf->finish =
      Marker("Finish", &arch->transform(), arch->transform().position(), Quat::Identity(), false);

  // The bots' waypoints every ten metres, from the start gate on.
  GameObject* wps = CreateObject("Waypoints", rt);
  float L = t.Length();
  float from = t.closed ? 0 : t.gates[0];
  int count = static_cast<int>((t.closed ? L : L - from) / 10);
  for (int i = 0; i < count; ++i) {
    float s = from + 10.0f * static_cast<float>(i);
    Marker("WP" + std::to_string(i), &wps->transform(), t.PointAt(s) + Vec3(0, 0.5f, 0),
           Along(t, s));
  }
  settings->waypointsContainer = wps->AddComponent<WaypointsContainer>();

  GameObject* zones = CreateObject("BrakeZones", rt);
  for (size_t i = 0; i < t.brakeZones.size(); ++i) {
    float s = t.brakeZones[i];
    GameObject* z =
        Marker("BrakeZone" + std::to_string(i), &zones->transform(), t.PointAt(s), Along(t, s));
    auto* bz = z->AddComponent<BrakeZone>();
    bz->size = {t.width + 30, 8, 50};
    bz->targetSpeed = 60;
  }
  return root;
}

void BuildRaceWorld(const RaceTrack& t) {
  GameObject* world = CreateObject(t.name);
  Transform* wt = &world->transform();

  // Ground under the whole map.
  Vec3 lo{1e9f, 0, 1e9f}, hi{-1e9f, 0, -1e9f};
  for (Vec3 p : t.line) {
    lo = {std::min(lo.x, p.x), 0, std::min(lo.z, p.z)};
    hi = {std::max(hi.x, p.x), 0, std::max(hi.z, p.z)};
  }
  float margin = 60;
  Vec3 size{hi.x - lo.x + 2 * margin, 1, hi.z - lo.z + 2 * margin};
  Box("Ground", wt, {(lo.x + hi.x) / 2, -0.5f, (lo.z + hi.z) / 2}, Quat::Identity(), size)
      ->AddComponent<Material>()
      ->color = Color{0.34f, 0.52f, 0.27f, 1};
  BuildRoadSurface(t, wt);

  // Walls both sides, in short straight pieces.
  GameObject* walls = CreateObject("Walls", wt);
  const float h = 1.2f, th = 1.0f, piece = 4;
  float L = t.Length();
  int pieces = static_cast<int>(std::ceil(L / piece));
  float end = t.closed ? L : L;
  for (int i = 0; i < pieces; ++i) {
    float s0 = piece * static_cast<float>(i), s1 = std::min(s0 + piece, end);
    Vec3 a = t.PointAt(s0), b = t.PointAt(s1);
    Vec3 d = b - a;
    float len = d.Length();
    if (len < 0.1f) continue;
    Vec3 dir = d / len;
    Vec3 right = Vec3::Cross(Vec3::Up(), dir).Normalized();
    Quat rot = Quat::LookRotation(dir);
    for (float side : {-1.0f, 1.0f})
      Box(side < 0 ? "WallLeft" : "WallRight", &walls->transform(),
          (a + b) * 0.5f + right * (side * (t.width / 2 + th / 2)) + Vec3(0, h / 2, 0), rot,
          // Every other piece a hair thicker, so the overlapping ends don't flicker.
          {th + (i % 2 ? 0.03f : 0.0f), h, len + 0.4f}, false, 0.15f)
          ->AddComponent<Material>()
          ->color = i % 2 ? Color{0.93f, 0.93f, 0.93f, 1} : Color{0.78f, 0.14f, 0.12f, 1};
  }
  if (!t.closed) {
    for (float s : {0.0f, L}) {
      Vec3 dir = t.TangentAt(s);
      Box("WallEnd", &walls->transform(),
          t.PointAt(s) + dir * (s == 0 ? -1.0f : 1.0f) + Vec3(0, h / 2, 0), Quat::LookRotation(dir),
          {t.width + 2 * th, h, th}, false, 0.15f);
    }
  }

  // A low ramp across the road: 10 m long, 5 degrees, about 0.9 m high at its far end.
  {
    const float rampLen = 10, rampT = 0.5f, angle = 5;
    float a = angle * kDeg2Rad;
    Vec3 dir = t.TangentAt(t.ramp);
    Quat rot = Quat::LookRotation(dir) * Quat::Euler(-angle, 0, 0);
    Box("Ramp", wt,
        t.PointAt(t.ramp) + Vec3(0, rampLen / 2 * std::sin(a) - rampT / 2 * std::cos(a), 0), rot,
        {t.width, rampT, rampLen})
        ->AddComponent<Material>()
        ->color = Color{0.95f, 0.62f, 0.12f, 1};
  }

  // Cameras: the kit's player camera, the fly-over with its waypoints, the game-over rig.
  // The kit's camera moves its rig; the camera itself hangs under it at the rig's origin, so
  // photo mode can roll it and move it along its own axis.
  VehicleSceneManager::Get();
  GameObject* rig = CreateObject("CameraRig");
  auto* kitCam = rig->AddComponent<VehicleCamera>();
  GameObject* camGo = CreateObject("MainCamera", &rig->transform());
  camGo->tag = "MainCamera";
  kitCam->actualCamera = camGo->AddComponent<Camera>();

  GameObject* cams = CreateObject("CameraManager");
  auto* manager = cams->AddComponent<CameraManager>();
  GameObject* flyGo = CreateObject("CameraFly", &cams->transform());
  auto* fly = flyGo->AddComponent<CameraFly>();
  GameObject* flyCam = CreateObject("FlyCam", &flyGo->transform());
  fly->cam = flyCam->AddComponent<ui::TweenTransform>();
  fly->speed = 8;
  GameObject* overGo = CreateObject("CameraGameOver", &cams->transform());
  auto* over = overGo->AddComponent<CameraGameOver>();
  over->camParent = Marker("CamParent", &overGo->transform(), {0, 2.5f, -7}, Quat::Euler(12, 0, 0));
  over->newParent = Marker("RaceAnchor", &overGo->transform(), {4, 2, 8}, Quat::Euler(10, 200, 0));
  manager->cameraFly = fly;
  manager->cameraGameOver = over;

  GameObject* wpsGo = CreateObject("CameraWaypoints");
  auto* cw = wpsGo->AddComponent<CameraWaypoints>();
  for (int i = 0; i < 4; ++i) {
    float s = t.Length() * static_cast<float>(i) / 4;
    Vec3 p = t.PointAt(s);
    GameObject* wp = Marker("CamWP" + std::to_string(i), &wpsGo->transform(),
                            p + Vec3(0, 25, 0) - t.TangentAt(s) * 20,
                            Quat::LookRotation(t.TangentAt(s)) * Quat::Euler(35, 0, 0));
    cw->wps.push_back(wp);
  }
  fly->wps = cw->wps;
}

void BuildRaceScene(const RaceTrack& t) {
  BuildBatch batch;
  BuildRaceWorld(t);
  CreateObject("GameModManager")->AddComponent<GameModManager>();
  BuildMatchScreens();
  BuildLoadingScreen();
}

namespace {

GameObject* BuildCheckpointEffect() {
  GameObject* root = CreateObject("Checkpoint");
  auto* fx = root->AddComponent<Checkpoint_Remove>();
  Ref<GameObject>* systems[] = {&fx->arch,
                                &fx->archGlow,
                                &fx->archSparksA,
                                &fx->archSparksB,
                                &fx->shrinkingArches,
                                &fx->shrinkingSparks,
                                &fx->archLight,
                                &fx->archGlowClose,
                                &fx->archSparksAClose,
                                &fx->archSparksBClose};
  const char* names[] = {"arch",
                         "archGlow",
                         "archSparksA",
                         "archSparksB",
                         "shrinkingArches",
                         "shrinkingSparks",
                         "archLight",
                         "archGlowClose",
                         "archSparksAClose",
                         "archSparksBClose"};
  for (int i = 0; i < 10; ++i) *systems[i] = CreateObject(names[i], &root->transform());
  fx->VFXStop = CreateObject("VFXStop", &root->transform());
  fx->portalEndVFX = CreateObject("portalEndVFX", &root->transform());
  return root;
}

}  // namespace

void RegisterRaceContent(Engine& engine) {
  const RaceTrack* circuit = &CircuitTrack();
  const RaceTrack* sprint = &SprintTrack();
  engine.RegisterScene({"Race_Circuit", [circuit] { BuildRaceScene(*circuit); }, 0.02f});
  engine.RegisterScene({"Race_Sprint", [sprint] { BuildRaceScene(*sprint); }, 0.02f});
  // Each stage's races share the map of their map index.
  for (const char* path : {"MapSettings/Race_Circuit", "MapSettings/Race_Circuit_Night"})
    engine.RegisterTemplate(path, [circuit] { return BuildRaceSettings(*circuit); });
  for (const char* path : {"MapSettings/Race_Sprint", "MapSettings/Race_Sprint_Long"})
    engine.RegisterTemplate(path, [sprint] { return BuildRaceSettings(*sprint); });
  engine.RegisterTemplate("Race/Checkpoint", [] { return BuildCheckpointEffect(); });
}

}  // namespace content
