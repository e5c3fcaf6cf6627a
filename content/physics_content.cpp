#include "content/physics_content.h"

#include <cmath>

#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/vehicle.h"

namespace content {

using namespace dm;

const std::vector<CarSheet>& CarTable() {
  // name, mass, torque, brake, top speed, nitro tank, drive.
  static const std::vector<CarSheet> table = [] {
    struct Row {
      const char* name;
      float mass, torque, brake, maxspeed, nos;
      int drive;
      Vec3 body;
      Color paint;
    };
    const Row rows[] = {
        {"Bolt", 1250, 420, 4500, 230, 100, 0, {1.8f, 0.65f, 4.1f}, {0.85f, 0.16f, 0.12f}},
        {"Rook", 1500, 460, 4200, 210, 100, 2, {1.9f, 0.8f, 4.3f}, {0.16f, 0.36f, 0.8f}},
        {"Vexa", 1150, 400, 4600, 240, 100, 0, {1.75f, 0.6f, 4.0f}, {0.98f, 0.78f, 0.1f}},
        {"Mauler", 1900, 560, 4800, 200, 120, 2, {2.0f, 0.9f, 4.6f}, {0.2f, 0.55f, 0.25f}},
        {"Quill", 1100, 360, 4300, 235, 90, 1, {1.7f, 0.6f, 3.9f}, {0.9f, 0.45f, 0.1f}},
        {"Brute", 2100, 620, 5000, 190, 120, 2, {2.1f, 1.0f, 4.8f}, {0.35f, 0.35f, 0.38f}},
        {"Nyx", 1300, 480, 4700, 250, 110, 0, {1.8f, 0.6f, 4.2f}, {0.45f, 0.2f, 0.7f}},
        {"Tarn", 1600, 500, 4500, 215, 100, 2, {1.9f, 0.85f, 4.4f}, {0.1f, 0.65f, 0.7f}},
        {"Scrap", 1350, 380, 4000, 205, 100, 0, {1.8f, 0.75f, 4.0f}, {0.6f, 0.42f, 0.28f}},
    };
    std::vector<CarSheet> out;
    for (const Row& r : rows) {
      CarSheet s;
      s.name = r.name;
      s.mass = r.mass;
      s.maxEngineTorque = r.torque;
      s.brakeTorque = r.brake;
      s.maxspeed = r.maxspeed;
      s.NoSFull = r.nos;
      s.drive = r.drive;
      s.bodySize = r.body;
      s.paint = r.paint;
      s.bodyCenter = {0, 0.25f + r.body.y / 2, 0};
      s.centerOfMass = {0, 0.3f, 0.05f};
      s.wheelbase = r.body.z * 0.62f;
      s.track = r.body.x - 0.2f;
      // Heavier cars get stiffer springs so they sit at the same height.
      s.spring = 40000 * r.mass / 1400;
      s.damper = 4500 * r.mass / 1400;
      out.push_back(s);
    }
    return out;
  }();
  return table;
}

std::string CheckCarSheet(const CarSheet& s) {
  std::string where = "ReadyCars/" + s.name + ": ";
  auto positive = [](float v) { return std::isfinite(v) && v > 0; };
  if (s.name.empty()) return "ReadyCars/: a car needs a name";
  if (!positive(s.mass)) return where + "field 'mass' must be a positive number";
  if (s.wheels < 1)
    return where + "field 'wheels' must be at least 1 (a car with no wheels can't drive)";
  for (auto [v, field] : {std::pair{s.bodySize, "bodySize"},
                          {s.bodyCenter, "bodyCenter"},
                          {s.centerOfMass, "centerOfMass"}})
    if (!v.IsFinite()) return where + "field '" + field + "' is not a number";
  if (!positive(s.bodySize.x) || !positive(s.bodySize.y) || !positive(s.bodySize.z))
    return where + "field 'bodySize' must be positive";
  for (auto [v, field] : {std::pair{s.wheelRadius, "wheelRadius"},
                          {s.wheelMass, "wheelMass"},
                          {s.track, "track"},
                          {s.wheelbase, "wheelbase"},
                          {s.suspensionDistance, "suspensionDistance"},
                          {s.spring, "spring"}})
    if (!positive(v)) return where + "field '" + field + "' must be a positive number";
  for (auto [v, field] : {std::pair{s.wheelHeight, "wheelHeight"},
                          {s.damper, "damper"},
                          {s.maxEngineTorque, "maxEngineTorque"},
                          {s.brakeTorque, "brakeTorque"},
                          {s.maxspeed, "maxspeed"},
                          {s.NoSFull, "NoSFull"}})
    if (!std::isfinite(v) || v < 0)
      return where + "field '" + field + "' must be a number of 0 or more";
  return {};
}

GameObject* BuildCar(const CarSheet& s) {
  if (std::string why = CheckCarSheet(s); !why.empty()) throw ContentError(why);
  GameObject* root = CreateObject(s.name);
  auto* rb = root->AddComponent<Rigidbody>();
  rb->SetMass(s.mass);
  rb->SetDrag(0.02f);
  rb->SetAngularDrag(0.5f);
  rb->SetCenterOfMass(s.centerOfMass);
  // Drawn between physics steps, so it glides at any frame rate.
  rb->SetInterpolation(RigidbodyInterpolation::Interpolate);
  root->AddComponent<Material>()->color = s.paint;
  GameObject* body = CreateObject("Body", &root->transform());
  auto* box = body->AddComponent<BoxCollider>();
  box->SetSize(s.bodySize);
  box->SetCenter(s.bodyCenter);
  box->SetFriction(0.3f);

  struct Slot {
    const char* name;
    float x, z;
    bool front;
  };
  const Slot slots[] = {
      {"FL", -1, 1, true}, {"FR", 1, 1, true}, {"RL", -1, -1, false}, {"RR", 1, -1, false}};
  int n = std::min(s.wheels, 4);
  for (int i = 0; i < n; ++i) {
    const Slot& sl = slots[i];
    GameObject* w = CreateObject(sl.name, &root->transform());
    w->transform().SetLocalPosition({sl.x * s.track / 2, s.wheelHeight, sl.z * s.wheelbase / 2});
    auto* wc = w->AddComponent<WheelCollider>();
    wc->radius = s.wheelRadius;
    wc->mass = s.wheelMass;
    wc->suspensionDistance = s.suspensionDistance;
    wc->suspensionSpring = s.spring;
    wc->suspensionDamper = s.damper;
    wc->canSteer = sl.front;
    wc->canPower = s.drive == 2 || (s.drive == 1) == sl.front;
    wc->canHandbrake = !sl.front;
    wc->canBrake = true;
  }
  for (auto [name, type, x, z] :
       {std::tuple{"HeadLight_L", VehicleLight::LightType::HeadLight, -0.6f, 1.0f},
        {"HeadLight_R", VehicleLight::LightType::HeadLight, 0.6f, 1.0f},
        {"BrakeLight_L", VehicleLight::LightType::BrakeLight, -0.6f, -1.0f},
        {"BrakeLight_R", VehicleLight::LightType::BrakeLight, 0.6f, -1.0f}}) {
    GameObject* l = CreateObject(name, &root->transform());
    l->transform().SetLocalPosition({x, s.bodyCenter.y, z * s.bodySize.z / 2});
    l->AddComponent<VehicleLight>()->lightType = type;
  }
  GameObject* exhaust = CreateObject("Exhaust", &root->transform());
  exhaust->transform().SetLocalPosition({0.4f, 0.35f, -s.bodySize.z / 2});
  exhaust->AddComponent<VehicleExhaust>();

  root->AddComponent<VehicleAudio>();
  auto* dmg = root->AddComponent<VehicleDamage>();
  (void)dmg;
  auto* vc = root->AddComponent<VehicleController>();
  vc->maxEngineTorque = s.maxEngineTorque;
  vc->brakeTorque = s.brakeTorque;
  vc->maxspeed = s.maxspeed;
  vc->NoSFull = s.NoSFull;
  vc->NoS = s.NoSFull;
  vc->damage = dmg;
  if (!VehicleSettings::Instance().behaviorTypes.empty())
    vc->behaviour = VehicleSettings::Instance().behaviorTypes[0];
  return root;
}

bool RegisterCarTemplate(Engine& engine, const CarSheet& sheet) {
  if (std::string why = CheckCarSheet(sheet); !why.empty()) {
    Log::Alert("content: car template refused: " + why);
    return false;
  }
  engine.RegisterTemplate("ReadyCars/" + sheet.name, [sheet] { return BuildCar(sheet); });
  return true;
}

// ---------------------------------------------------------------------------------------------
// The oval

float Oval::Length() {
  return 2 * kStraight + 2 * kPi * kRadius;
}

Vec3 Oval::CentreLine(float s) {
  const float R = kRadius, L = kStraight, arc = kPi * R;
  s = std::fmod(s, Length());
  if (s < 0) s += Length();
  // The start line is half way up the +x straight.
  s += L / 2;
  if (s >= Length()) s -= Length();
  if (s < L) return {R, 0, -L / 2 + s};
  s -= L;
  if (s < arc) {
    float th = s / R;
    return {R * std::cos(th), 0, L / 2 + R * std::sin(th)};
  }
  s -= arc;
  if (s < L) return {-R, 0, L / 2 - s};
  s -= L;
  float th = kPi + s / R;
  return {R * std::cos(th), 0, -L / 2 + R * std::sin(th)};
}

float Oval::Offset(Vec3 p) {
  const float L = kStraight;
  float r;
  if (p.z > L / 2)
    r = std::sqrt(p.x * p.x + (p.z - L / 2) * (p.z - L / 2));
  else if (p.z < -L / 2)
    r = std::sqrt(p.x * p.x + (p.z + L / 2) * (p.z + L / 2));
  else
    r = std::fabs(p.x);
  return r - kRadius;
}

namespace {

GameObject* StaticBox(const std::string& name, Transform* parent, Vec3 pos, Vec3 size,
                      Quat rot = Quat::Identity(), float friction = 0.6f) {
  GameObject* g = CreateObject(name, parent);
  g->transform().SetPositionAndRotation(pos, rot);
  auto* b = g->AddComponent<BoxCollider>();
  b->SetSize(size);
  b->SetFriction(friction);
  return g;
}

}  // namespace

GameObject* BuildTestOval() {
  const float R = Oval::kRadius, L = Oval::kStraight, W = Oval::kWidth;
  GameObject* oval = CreateObject("Oval");
  Transform* root = &oval->transform();
  float span = 2 * (R + W) + 40;
  StaticBox("Ground", root, {0, -0.5f, 0}, {span, 1, span + L})->AddComponent<Material>()->color =
      Color{0.34f, 0.52f, 0.27f, 1};

  // Walls: along the straights, then short pieces around each bend.
  GameObject* walls = CreateObject("Walls", root);
  const float h = 1.2f, t = 1.0f, friction = 0.15f;
  for (float side : {-1.0f, 1.0f}) {
    StaticBox("Inner", &walls->transform(), {side * (R - W / 2 - t / 2), h / 2, 0}, {t, h, L + 1},
              Quat::Identity(), friction);
    StaticBox("Outer", &walls->transform(), {side * (R + W / 2 + t / 2), h / 2, 0}, {t, h, L + 1},
              Quat::Identity(), friction);
  }
  const int pieces = 24;
  for (int bend = 0; bend < 2; ++bend) {
    float cz = bend == 0 ? L / 2 : -L / 2;
    for (int i = 0; i < pieces; ++i) {
      float th = (bend == 0 ? 0 : kPi) + (i + 0.5f) * kPi / pieces;
      for (float r : {R - W / 2 - t / 2, R + W / 2 + t / 2}) {
        float chord = 2 * r * std::sin(kPi / pieces / 2) + 0.3f;
        Vec3 pos{r * std::cos(th), h / 2, cz + r * std::sin(th)};
        StaticBox(r < R ? "InnerBend" : "OuterBend", &walls->transform(), pos, {t, h, chord},
                  Quat::Euler(0, -th * kRad2Deg, 0), friction);
      }
    }
  }

  // A ramp up the back straight (driven towards -z), 0.9 m high at its far end.
  const float rampLen = 10, rampT = 0.5f, rampAngle = 5;
  float a = rampAngle * kDeg2Rad;
  StaticBox("Ramp", root, {-R, rampLen / 2 * std::sin(a) - rampT / 2 * std::cos(a), 0},
            {W, rampT, rampLen}, Quat::Euler(rampAngle, 0, 0));
  // A bump across the front straight.
  StaticBox("Bump", root, {R, 0.04f, 30}, {W, 0.2f, 1.2f}, Quat::Identity());

  // Waypoints every ten metres or so along the centre line.
  GameObject* wps = CreateObject("Waypoints", root);
  int count = static_cast<int>(std::round(Oval::Length() / 10));
  for (int i = 0; i < count; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "WP%02d", i);
    GameObject* wp = CreateObject(name, &wps->transform());
    wp->transform().SetPosition(Oval::CentreLine(Oval::Length() * i / count) + Vec3(0, 0.5f, 0));
  }
  wps->AddComponent<WaypointsContainer>();

  // Eight start slots in two columns behind the start line, facing +z.
  GameObject* slots = CreateObject("StartSlots", root);
  for (int i = 0; i < 8; ++i) {
    GameObject* s = CreateObject("Slot" + std::to_string(i), &slots->transform());
    s->transform().SetPosition({R + (i % 2 ? 3.0f : -3.0f), 0.1f, -8.0f * (i / 2) - 4});
  }
  return oval;
}

void RegisterPhysicsContent(Engine& engine) {
  if (!engine.HasScene("PhysicsTestOval"))
    engine.RegisterScene({"PhysicsTestOval", [] { BuildTestOval(); }, 0.02f});
  for (const CarSheet& sheet : CarTable())
    if (!engine.HasTemplate("ReadyCars/" + sheet.name)) RegisterCarTemplate(engine, sheet);
}

}  // namespace content
