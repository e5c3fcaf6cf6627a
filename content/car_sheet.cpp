/*
 * Reads car sheets from the "ReadyCars" resources into CarSheet values and decides whether their
 * numbers make a usable car. Reading and checking are separate: the readers deal with missing
 * keys, wrong shapes and unknown names, while CheckCarSheet looks at ranges and at how fields
 * relate, and also serves sheets that were not read from a file. ReadCarSheet runs both and throws
 * on the first problem. LoadCarSheets catches that error for each file, logs it and goes on, so
 * its result holds only sheets that passed.
 */
#include "content/car_sheet.h"

#include <cmath>
#include <set>

#include "content/data_fields.h"
#include "platform/engine.h"

using namespace dm;

namespace content {

namespace {

using LightType = VehicleLight::LightType;
// The spellings a light's "type" may have. The reader compares them exactly, so case matters, and
// it lists them in table order in its error message.
const std::pair<const char*, LightType> kLightTypes[] = {
    {"HeadLight", LightType::HeadLight},
    {"HighBeamHeadLight", LightType::HighBeamHeadLight},
    {"BrakeLight", LightType::BrakeLight},
    {"TailLight", LightType::TailLight},
    {"ReverseLight", LightType::ReverseLight},
    {"IndicatorLeft", LightType::IndicatorLeft},
    {"IndicatorRight", LightType::IndicatorRight}};

// The spellings a part's "type" may have, matched and listed in errors by ReadName. A new part
// type can't be used in a sheet until it has a row here.
const std::pair<const char*, DetachablePartType> kPartTypes[] = {
    {"Hood", DetachablePartType::Hood},
    {"Trunk", DetachablePartType::Trunk},
    {"Door", DetachablePartType::Door},
    {"Bumper_F", DetachablePartType::Bumper_F},
    {"Bumper_R", DetachablePartType::Bumper_R}};

// These words are also written out in the error text of ReadMotions, so a change here needs the
// same change there.
const std::pair<const char*, JointMotion> kMotions[] = {
    {"locked", JointMotion::Locked}, {"limited", JointMotion::Limited}, {"free", JointMotion::Free}};

// Looks the field's text up in a table and returns the value beside it. The array's length is
// deduced, so a table can grow without a change here. Names are gathered on the way for the error
// message, which is complete because it is used only after the whole table has failed to match.
// Nothing is returned after Fail, so this relies on Fail not coming back.
template <class T, size_t N>
T ReadName(const DataReader& r, const std::string& key, const std::pair<const char*, T> (&names)[N],
           const char* what) {
  std::string v = r.String(key);
  std::string all;
  for (auto& [n, t] : names) {
    if (v == n) return t;
    all += (all.empty() ? "" : ", ") + std::string(n);
  }
  r.Fail(key, "'" + v + "' is not " + what + " (" + all + ")");
}

// Fills one motion for each axis, in the order x, y, z: "locked", "limited", "free" locks x,
// limits y and frees z. A missing key leaves the caller's values as they were, which is how the
// defaults of a joint survive.
void ReadMotions(const DataReader& r, const std::string& key, JointMotion (&out)[3]) {
  if (!r.Has(key)) return;
  std::vector<std::string> v = r.StringArray(key);
  if (v.size() != 3) r.Fail(key, "must hold three motions (x, y, z)");
  for (size_t i = 0; i < 3; ++i) {
    bool known = false;
    // The comma joins both assignments under the one if, so an unmatched word changes neither the
    // motion nor the flag.
    for (auto& [n, m] : kMotions)
      if (v[i] == n) out[i] = m, known = true;
    if (!known) r.Fail(key, "'" + v[i] + "' is not a motion (locked, limited, free)");
  }
}

// Builds one body part. Name, type, position and size are read without a fallback; the other
// values pass the part's own initial value as the default, so defaults live in CarSheet::Part and
// not here. Ranges are left to CheckCarSheet.
CarSheet::Part ReadPart(const DataReader& r) {
  CheckFields(r, {"name", "type", "position", "rotation", "size", "center", "com", "strength",
                  "loosePoint", "detachPoint", "breakable", "removeAfter", "torqueAfterLoose",
                  "joint", "pieces"});
  CarSheet::Part p;
  p.name = r.String("name");
  p.type = ReadName(r, "type", kPartTypes, "a part type");
  p.position = r.Vector("position");
  p.rotation = r.Vector("rotation", p.rotation);
  p.size = r.Vector("size");
  p.center = r.Vector("center", p.center);
  p.com = r.Vector("com", p.com);
  p.strength = r.Float("strength", p.strength);
  p.loosePoint = r.Int("loosePoint", p.loosePoint);
  p.detachPoint = r.Int("detachPoint", p.detachPoint);
  p.breakable = r.Bool("breakable", p.breakable);
  p.removeAfter = r.Float("removeAfter", p.removeAfter);
  p.torqueAfterLoose = r.Vector("torqueAfterLoose", p.torqueAfterLoose);
  // Without a "joint" block the part keeps its initial joint, and within the block each key may be
  // left out on its own.
  if (r.Has("joint")) {
    DataReader j = r.Child("joint");
    CheckFields(j, {"anchor", "motion", "angularMotion", "angularXLimits", "angularYLimit",
                    "angularZLimit", "linearLimit"});
    p.joint.anchor = j.Vector("anchor", p.joint.anchor);
    ReadMotions(j, "motion", p.joint.motion);
    ReadMotions(j, "angularMotion", p.joint.angularMotion);
    if (j.Has("angularXLimits")) {
      // The pair is ordered low first: -10 and 60 let the joint turn from -10 to 60. Only the
      // count is checked here; a reversed pair is caught later by CheckCarSheet.
      std::vector<float> x = j.FloatArray("angularXLimits");
      if (x.size() != 2) j.Fail("angularXLimits", "must hold two angles (low, high)");
      p.joint.lowAngularX = x[0];
      p.joint.highAngularX = x[1];
    }
    p.joint.angularY = j.Float("angularYLimit", p.joint.angularY);
    p.joint.angularZ = j.Float("angularZLimit", p.joint.angularZ);
    p.joint.linearLimit = j.Float("linearLimit", p.joint.linearLimit);
  }
  r.Each(
      "pieces",
      [&](DataReader& q) {
        CheckFields(q, {"name", "window", "position", "size", "strength", "breakPoint"});
        // A fresh piece for each entry, so values left out fall back to the initial ones and never
        // to those of the piece before.
        CarSheet::Piece piece;
        piece.name = q.String("name");
        piece.window = q.Bool("window", false);
        piece.position = q.Vector("position", piece.position);
        piece.size = q.Vector("size", piece.size);
        piece.strength = q.Float("strength", piece.strength);
        piece.breakPoint = q.Int("breakPoint", piece.breakPoint);
        p.pieces.push_back(piece);
      },
      true);
  return p;
}

// All five values are read without a fallback, so a curve can't be given in part.
WheelFrictionCurve ReadCurve(const DataReader& r) {
  CheckFields(r, {"extremumSlip", "extremumValue", "asymptoteSlip", "asymptoteValue", "stiffness"});
  WheelFrictionCurve c;
  c.extremumSlip = r.Float("extremumSlip");
  c.extremumValue = r.Float("extremumValue");
  c.asymptoteSlip = r.Float("asymptoteSlip");
  c.asymptoteValue = r.Float("asymptoteValue");
  c.stiffness = r.Float("stiffness");
  return c;
}

// The checks, one per field; the first that fails is the answer.
struct Checker {
  // Empty until a check fails; its conversion to bool tells the two states apart.
  SheetProblem problem;
  bool Failed() const { return static_cast<bool>(problem); }
  // Keeps the first problem and ignores later ones. Checks can therefore run on after a failure
  // without an early return, and the order of the calls decides which problem is reported.
  void Fail(const std::string& field, const std::string& what) {
    if (!Failed()) problem = {field, what};
  }
  void Finite(const std::string& field, float v) {
    if (!std::isfinite(v)) Fail(field, "must be a number");
  }
  void Finite(const std::string& field, Vec3 v) {
    if (!v.IsFinite()) Fail(field, "must be three numbers");
  }
  // The isfinite test is needed because infinity would pass v > 0. NaN fails too, so later
  // comparisons needn't handle either.
  void Positive(const std::string& field, float v) {
    if (!(std::isfinite(v) && v > 0)) Fail(field, "must be more than 0");
  }
  void NotNegative(const std::string& field, float v) {
    if (!(std::isfinite(v) && v >= 0)) Fail(field, "must be 0 or more");
  }
  // Slips and stiffness must be above 0, while the two values may be 0. The caller's field name is
  // the prefix, giving paths such as "tyres.forwardFriction.stiffness".
  void Curve(const std::string& field, const WheelFrictionCurve& c) {
    Positive(field + ".extremumSlip", c.extremumSlip);
    NotNegative(field + ".extremumValue", c.extremumValue);
    Positive(field + ".asymptoteSlip", c.asymptoteSlip);
    NotNegative(field + ".asymptoteValue", c.asymptoteValue);
    Positive(field + ".stiffness", c.stiffness);
  }
};

}  // namespace

// Returns the first problem in the order below, or an empty one for a usable sheet. Every check
// runs even after a failure, so each must cope with values that an earlier one has refused, such
// as an empty list.
SheetProblem CheckCarSheet(const CarSheet& s) {
  Checker c;
  if (s.name.empty()) c.Fail("name", "a car needs a name");
  const auto& b = s.body;
  c.Positive("body.mass", b.mass);
  c.Finite("body.centerOfMass", b.centerOfMass);
  c.NotNegative("body.drag", b.drag);
  c.NotNegative("body.angularDrag", b.angularDrag);
  c.Finite("body.size", b.size);
  // Written as a negation so that NaN counts as a failure. An infinite side would get through
  // here, but the Finite check above has already recorded it.
  if (!(b.size.x > 0 && b.size.y > 0 && b.size.z > 0))
    c.Fail("body.size", "must be more than 0 in each of x, y and z");
  c.Finite("body.center", b.center);
  c.NotNegative("body.friction", b.friction);

  const auto& e = s.engine;
  c.NotNegative("engine.maxTorque", e.maxTorque);
  c.NotNegative("engine.minRPM", e.minRPM);
  c.Positive("engine.peakTorqueRPM", e.peakTorqueRPM);
  c.Positive("engine.maxRPM", e.maxRPM);
  // Equal values are refused as well: a minimum and maximum of 1000 would leave the engine no
  // range to rev in.
  if (e.maxRPM <= e.minRPM) c.Fail("engine.maxRPM", "must be above engine.minRPM");
  c.NotNegative("engine.maxSpeed", e.maxSpeed);
  c.NotNegative("engine.airDrag", e.airDrag);

  const auto& g = s.gears;
  // With no gears the loop below has nothing to visit, so this is the only check that catches an
  // empty list.
  if (g.ratios.empty()) c.Fail("gears.ratios", "must hold at least one gear");
  for (size_t i = 0; i < g.ratios.size(); ++i)
    c.Positive("gears.ratios[" + std::to_string(i) + "]", g.ratios[i]);
  c.Positive("gears.reverse", g.reverse);
  c.Positive("gears.finalDrive", g.finalDrive);
  c.NotNegative("gears.shiftDownRPM", g.shiftDownRPM);
  c.Positive("gears.shiftUpRPM", g.shiftUpRPM);
  // Shifting up at or below the down-shift point would hunt between two gears for ever.
  if (g.shiftUpRPM <= g.shiftDownRPM)
    c.Fail("gears.shiftUpRPM", "must be above gears.shiftDownRPM");
  c.NotNegative("gears.shiftDelay", g.shiftDelay);

  c.NotNegative("brakes.torque", s.brakes.torque);
  c.NotNegative("brakes.handbrakeTorque", s.brakes.handbrakeTorque);
  c.NotNegative("steering.maxAngle", s.steering.maxAngle);
  // The limit itself is out: 89.9 passes and 90 doesn't.
  if (s.steering.maxAngle >= 90) c.Fail("steering.maxAngle", "must be below 90 degrees");
  c.NotNegative("steering.speed", s.steering.speed);
  c.NotNegative("nitro.tank", s.nitro.tank);
  c.NotNegative("nitro.force", s.nitro.force);
  c.NotNegative("nitro.burnRate", s.nitro.burnRate);
  c.NotNegative("downforce.min", s.downforce.min);
  c.NotNegative("downforce.max", s.downforce.max);
  // Equal bounds are allowed and give a fixed range.
  if (s.downforce.max < s.downforce.min) c.Fail("downforce.max", "must be at least downforce.min");
  c.Finite("downforce.initial", s.downforce.initial);

  c.Positive("suspension.distance", s.suspension.distance);
  c.Positive("suspension.spring", s.suspension.spring);
  c.NotNegative("suspension.damper", s.suspension.damper);
  c.Positive("tyres.radius", s.tyres.radius);
  c.Positive("tyres.mass", s.tyres.mass);
  c.Finite("tyres.forcePointHeight", s.tyres.forcePointHeight);
  c.Curve("tyres.forwardFriction", s.tyres.forwardFriction);
  c.Curve("tyres.sidewaysFriction", s.tyres.sidewaysFriction);

  if (s.wheels.empty())
    c.Fail("wheels", "must hold at least one wheel (a car with none can't drive)");
  // Insert reports false for a name already in the set, which is how a repeat is found at its
  // second use. Wheels and parts have separate sets, so a wheel and a part may share a name.
  std::set<std::string> names;
  bool powered = false;
  for (size_t i = 0; i < s.wheels.size(); ++i) {
    const auto& w = s.wheels[i];
    // Indexes in messages count from 0, so the third wheel is "wheels[2]".
    const std::string at = "wheels[" + std::to_string(i) + "]";
    if (w.name.empty()) c.Fail(at + ".name", "must not be empty");
    if (!names.insert(w.name).second) c.Fail(at + ".name", "'" + w.name + "' is used twice");
    c.Finite(at + ".position", w.position);
    powered |= w.power;
  }
  // One driven wheel is enough. The flag was gathered over the whole list, so this can only be
  // asked after the loop.
  if (!s.wheels.empty() && !powered)
    c.Fail("wheels", "must have at least one wheel with power (the car could not move)");
  for (size_t i = 0; i < s.lights.size(); ++i) {
    const std::string at = "lights[" + std::to_string(i) + "]";
    if (s.lights[i].name.empty()) c.Fail(at + ".name", "must not be empty");
    c.Finite(at + ".position", s.lights[i].position);
  }
  if (s.exhaust) c.Finite("exhaust.position", *s.exhaust);

  std::set<std::string> partNames;
  for (size_t i = 0; i < s.parts.size(); ++i) {
    const CarSheet::Part& p = s.parts[i];
    const std::string at = "parts[" + std::to_string(i) + "]";
    if (p.name.empty()) c.Fail(at + ".name", "must not be empty");
    if (!partNames.insert(p.name).second) c.Fail(at + ".name", "'" + p.name + "' is used twice");
    c.Finite(at + ".position", p.position);
    c.Finite(at + ".rotation", p.rotation);
    c.Finite(at + ".size", p.size);
    if (!(p.size.x > 0 && p.size.y > 0 && p.size.z > 0))
      c.Fail(at + ".size", "must be more than 0 in each of x, y and z");
    c.Finite(at + ".center", p.center);
    c.Finite(at + ".com", p.com);
    c.Positive(at + ".strength", p.strength);
    c.NotNegative(at + ".removeAfter", p.removeAfter);
    c.Finite(at + ".torqueAfterLoose", p.torqueAfterLoose);
    // Equal points pass: with a loosePoint of 50, a detachPoint of 50 or 20 is accepted and 51 is
    // refused.
    if (p.detachPoint > p.loosePoint)
      c.Fail(at + ".detachPoint", "must not be above loosePoint (a part hangs loose first)");
    const CarSheet::Joint& j = p.joint;
    c.Finite(at + ".joint.anchor", j.anchor);
    // Both angles report the same field because the sheet holds them as one pair.
    c.Finite(at + ".joint.angularXLimits", j.lowAngularX);
    c.Finite(at + ".joint.angularXLimits", j.highAngularX);
    if (j.lowAngularX > j.highAngularX)
      c.Fail(at + ".joint.angularXLimits", "the low angle must not be above the high one");
    c.NotNegative(at + ".joint.angularYLimit", j.angularY);
    c.NotNegative(at + ".joint.angularZLimit", j.angularZ);
    c.NotNegative(at + ".joint.linearLimit", j.linearLimit);
    // Made anew for each part, so two doors may each have a piece called "Window", but one door
    // can't have two.
    std::set<std::string> pieceNames;
    for (size_t k = 0; k < p.pieces.size(); ++k) {
      const CarSheet::Piece& q = p.pieces[k];
      const std::string pat = at + ".pieces[" + std::to_string(k) + "]";
      if (q.name.empty()) c.Fail(pat + ".name", "must not be empty");
      if (!pieceNames.insert(q.name).second)
        c.Fail(pat + ".name", "'" + q.name + "' is used twice");
      c.Finite(pat + ".position", q.position);
      c.Finite(pat + ".size", q.size);
      if (!(q.size.x > 0 && q.size.y > 0 && q.size.z > 0))
        c.Fail(pat + ".size", "must be more than 0 in each of x, y and z");
      c.Positive(pat + ".strength", q.strength);
      if (q.breakPoint < 0) c.Fail(pat + ".breakPoint", "must be 0 or more");
    }
  }
  if (s.driver) {
    c.Finite("driver.seat", s.driver->seat);
    c.Finite("driver.steeringWheel", s.driver->steeringWheel);
  }
  const Color& p = s.paint;
  // Channels run from 0 to 1 with both ends allowed, so a colour given as 255 is refused. The
  // negated test also refuses NaN.
  for (float channel : {p.r, p.g, p.b, p.a})
    if (!(channel >= 0 && channel <= 1)) c.Fail("paint", "must have each channel from 0 to 1");
  return c.problem;
}

// Names the place a person can go and correct: the file if the sheet was read from one, otherwise
// the template name. A bad gear might read "content file '...', field 'gears.reverse': must be
// more than 0".
std::string DescribeProblem(const CarSheet& s, const SheetProblem& p) {
  std::string where =
      s.source.empty() ? "car sheet 'ReadyCars/" + s.name + "'" : "content file '" + s.source + "'";
  return where + ", field '" + p.field + "': " + p.what;
}

// Reads one sheet by its bare name and returns it only if it passes every check; otherwise a
// ContentError carries the description. The blocks from "body" to "tyres" are read without asking
// whether they exist, while exhaust, paint and driver are asked for first.
CarSheet ReadCarSheet(const std::string& name) {
  DataReader r = DataReader::FromResource("ReadyCars/" + name);
  // Each block hands CheckFields the full list of keys read from it. A new field needs its key
  // added to the list as well as the read, to keep the two in step.
  CheckFields(r, {"body", "engine", "gears", "brakes", "steering", "nitro", "downforce",
                  "suspension", "tyres", "wheels", "lights", "exhaust", "paint", "parts", "driver"});
  CarSheet s;
  // The name comes from the resource's own name and is not a key in the file, so renaming the
  // resource renames the car and its template.
  s.name = name;
  s.source = Resources::Resolve("ReadyCars/" + name);

  DataReader b = r.Child("body");
  CheckFields(b, {"mass", "centerOfMass", "drag", "angularDrag", "size", "center", "friction"});
  s.body.mass = b.Float("mass");
  s.body.centerOfMass = b.Vector("centerOfMass");
  s.body.drag = b.Float("drag");
  s.body.angularDrag = b.Float("angularDrag");
  s.body.size = b.Vector("size");
  s.body.center = b.Vector("center");
  s.body.friction = b.Float("friction");

  DataReader e = r.Child("engine");
  CheckFields(e, {"maxTorque", "minRPM", "peakTorqueRPM", "maxRPM", "maxSpeed", "airDrag"});
  s.engine.maxTorque = e.Float("maxTorque");
  s.engine.minRPM = e.Float("minRPM");
  s.engine.peakTorqueRPM = e.Float("peakTorqueRPM");
  s.engine.maxRPM = e.Float("maxRPM");
  s.engine.maxSpeed = e.Float("maxSpeed");
  s.engine.airDrag = e.Float("airDrag");

  DataReader g = r.Child("gears");
  CheckFields(g, {"ratios", "reverse", "finalDrive", "shiftUpRPM", "shiftDownRPM", "shiftDelay"});
  s.gears.ratios = g.FloatArray("ratios");
  s.gears.reverse = g.Float("reverse");
  s.gears.finalDrive = g.Float("finalDrive");
  s.gears.shiftUpRPM = g.Float("shiftUpRPM");
  s.gears.shiftDownRPM = g.Float("shiftDownRPM");
  s.gears.shiftDelay = g.Float("shiftDelay");

  DataReader br = r.Child("brakes");
  CheckFields(br, {"torque", "handbrakeTorque"});
  s.brakes.torque = br.Float("torque");
  s.brakes.handbrakeTorque = br.Float("handbrakeTorque");

  DataReader st = r.Child("steering");
  CheckFields(st, {"maxAngle", "speed"});
  s.steering.maxAngle = st.Float("maxAngle");
  s.steering.speed = st.Float("speed");

  DataReader n = r.Child("nitro");
  CheckFields(n, {"tank", "force", "burnRate"});
  s.nitro.tank = n.Float("tank");
  s.nitro.force = n.Float("force");
  s.nitro.burnRate = n.Float("burnRate");

  DataReader d = r.Child("downforce");
  CheckFields(d, {"initial", "min", "max"});
  s.downforce.initial = d.Float("initial");
  s.downforce.min = d.Float("min");
  s.downforce.max = d.Float("max");

  DataReader su = r.Child("suspension");
  CheckFields(su, {"distance", "spring", "damper"});
  s.suspension.distance = su.Float("distance");
  s.suspension.spring = su.Float("spring");
  s.suspension.damper = su.Float("damper");

  DataReader t = r.Child("tyres");
  CheckFields(t, {"radius", "mass", "forcePointHeight", "forwardFriction", "sidewaysFriction"});
  s.tyres.radius = t.Float("radius");
  s.tyres.mass = t.Float("mass");
  s.tyres.forcePointHeight = t.Float("forcePointHeight");
  s.tyres.forwardFriction = ReadCurve(t.Child("forwardFriction"));
  s.tyres.sidewaysFriction = ReadCurve(t.Child("sidewaysFriction"));

  // A wheel with only a name and a position brakes but doesn't steer, drive or take the handbrake.
  // At least one wheel must therefore set "power", or the final check refuses the car.
  r.Each("wheels", [&](DataReader& w) {
    CheckFields(w, {"name", "position", "steer", "power", "brake", "handbrake"});
    CarSheet::Wheel wheel;
    wheel.name = w.String("name");
    wheel.position = w.Vector("position");
    wheel.steer = w.Bool("steer", false);
    wheel.power = w.Bool("power", false);
    wheel.brake = w.Bool("brake", true);
    wheel.handbrake = w.Bool("handbrake", false);
    s.wheels.push_back(wheel);
  });
  r.Each(
      "lights",
      [&](DataReader& l) {
        CheckFields(l, {"name", "type", "position"});
        CarSheet::Light light;
        light.name = l.String("name");
        std::string type = l.String("type");
        bool known = false;
        std::string names;
        // Unlike ReadName, this loop doesn't stop at a match; it finishes the list of names and
        // then tests the flag.
        for (auto& [n, t] : kLightTypes) {
          names += (names.empty() ? "" : ", ") + std::string(n);
          if (type == n) light.type = t, known = true;
        }
        if (!known) l.Fail("type", "'" + type + "' is not a light type (" + names + ")");
        light.position = l.Vector("position");
        s.lights.push_back(light);
      },
      true);
  // Left empty when the key is missing, and BuildCar then makes no exhaust object.
  if (r.Has("exhaust")) {
    DataReader x = r.Child("exhaust");
    CheckFields(x, {"position"});
    s.exhaust = x.Vector("position");
  }
  if (r.Has("paint")) s.paint = ReadColor(r, "paint");

  r.Each(
      "parts", [&](DataReader& p) { s.parts.push_back(ReadPart(p)); }, true);
  if (r.Has("driver")) {
    DataReader d = r.Child("driver");
    CheckFields(d, {"seat", "steeringWheel"});
    // Once the block is there, both positions are read without a fallback. Without it the car gets
    // no driver figure.
    s.driver = CarSheet::Driver{d.Vector("seat"), d.Vector("steeringWheel")};
  }

  // Runs last because several rules compare fields from the same block or need the whole wheel
  // list.
  if (SheetProblem p = CheckCarSheet(s)) throw ContentError(DescribeProblem(s, p));
  return s;
}

std::vector<CarSheet> LoadCarSheets() {
  std::vector<CarSheet> out;
  for (const std::string& path : Resources::ListFolder("ReadyCars")) {
    try {
      // Keeps what follows the last slash, so "ReadyCars/Coupe" gives "Coupe". A path without a
      // slash is kept whole, since npos + 1 wraps round to 0.
      out.push_back(ReadCarSheet(path.substr(path.rfind('/') + 1)));
    } catch (const ContentError& e) {
      Log::Alert(e.what());
    }
  }
  return out;
}

}  // namespace content
