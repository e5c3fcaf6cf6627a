/*
 * Reads a map's JSON file into a MapFile, checking each section as it goes, and turns placements
 * into world positions. ReadMapFile takes the road first, because objects, cameras and the race,
 * derby or free ride section may give places as distances along it; they get it as a pointer that
 * is null when the map has none. The Read functions check field names, fill in defaults and refuse
 * bad values through Fail, which they count on not to return. Placements stay as road distances in
 * the result until Placement::Resolve is called with the road.
 */
#include "content/map_file.h"

#include <cmath>
#include <cstdio>
#include <set>

#include "content/data_fields.h"
#include "platform/engine.h"

using namespace dm;

namespace content {

// Writes both pos and rot on either path. Without a road even an onRoad placement falls back to
// its plain position, and a missing rotation then means no turn at all.
void Placement::Resolve(const Road* road, Vec3& pos, Quat& rot) const {
  if (!onRoad || !road) {
    pos = position;
    rot = rotation ? Quat::Euler(*rotation) : Quat::Identity();
    return;
  }
  // Each offset is added only when given, so a placement without one lands exactly where the
  // road's point is (the races' times depend on the last bit of these positions).
  pos = road->PointAt(along);
  // The cross product is level and at right angles to the road: a road running along +z gives +x
  // for a positive side. On a slope it comes out shorter than 1, so it is normalized to keep side
  // a true distance.
  if (side != 0) pos = pos + Vec3::Cross(Vec3::Up(), road->TangentAt(along)).Normalized() * side;
  // This is the world's up, so the offset stays vertical where the road climbs.
  if (up != 0) pos = pos + Vec3(0, up, 0);
  // This goes straight along the tangent at `along`, so on a bend it leaves the curve, which a
  // larger `along` would not do.
  if (ahead != 0) pos = pos + road->TangentAt(along) * ahead;
  // Facing changes only which road point the rotation is taken from; the position still comes from
  // `along`. A given rotation is multiplied on the right, so it turns the object relative to the
  // road's own direction there.
  rot = road->RotationAt(facing.value_or(along));
  if (rotation) rot = rot * Quat::Euler(*rotation);
}

namespace {

// The match is exact, capitals included. The set is built once, on the first call.
bool IsReverbPreset(const std::string& name) {
  static const std::set<std::string> kPresets = {"Off",    "Generic", "City",      "SewerPipe",
                                                 "Hangar", "Cave",    "Underwater"};
  return kPresets.count(name) > 0;
}

// Formats a distance for the error texts with one decimal, so 12.34 becomes "12.3 m". snprintf
// cuts off whatever would not fit the buffer.
std::string Metres(float m) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f m", m);
  return buf;
}

// The fields ReadPlacement understands. Readers with more fields of their own pass this list to
// CheckFields together with theirs, so a new placement field has to be added here as well.
const std::initializer_list<std::string_view> kPlacementFields = {
    "along", "side", "up", "ahead", "facing", "position", "rotation"};

// A distance along the road: any number on a closed road (it wraps), within the road otherwise.
float Along(const DataReader& r, const std::string& key, const Road* road) {
  // The next lines use road without another test, so this check must come first and Fail must not
  // come back.
  if (!road) r.Fail(key, "places on the road, but the map has no road");
  float s = r.Float(key);
  // Both ends count as on the road: with an open road of 100 m, 0 and 100 pass while -1 and 101
  // are refused.
  if (!road->closed && (s < 0 || s > road->Length()))
    r.Fail(key, "must lie on the road, from 0 to its end at " + Metres(road->Length()));
  return s;
}

// The placement fields of r (the caller checks r's other fields).
Placement ReadPlacement(const DataReader& r, const Road* road) {
  // With neither 'along' nor 'position' the placement is the world's origin.
  Placement p;
  if (r.Has("along")) {
    if (r.Has("position")) r.Fail("position", "can't be given with 'along' (one or the other)");
    p.onRoad = true;
    p.along = Along(r, "along", road);
    p.side = r.Float("side", 0);
    p.up = r.Float("up", 0);
    p.ahead = r.Float("ahead", 0);
    if (r.Has("facing")) p.facing = Along(r, "facing", road);
  } else {
    // A road offset beside a plain position would have no effect in Resolve, so it is refused
    // instead of being silently dropped.
    for (const char* key : {"side", "up", "ahead", "facing"})
      if (r.Has(key)) r.Fail(key, "is a distance from the road and needs 'along'");
    p.position = r.Vector("position", Vec3::Zero());
  }
  // Read for both forms, but with a different meaning: from the world's axes with 'position', on
  // top of the road's direction with 'along'. It is left unset when missing.
  if (r.Has("rotation")) p.rotation = r.Vector("rotation");
  return p;
}

// For entries that hold a placement and nothing else. Entries with further fields check those
// themselves and call ReadPlacement directly.
Placement ReadPlacementOnly(const DataReader& r, const Road* road) {
  CheckFields(r, kPlacementFields);
  return ReadPlacement(r, road);
}

Vec3 PositiveSize(const DataReader& r, const std::string& key) {
  Vec3 v = r.Vector(key);
  // Written as a negated "more than 0" so that a NaN, which fails every comparison, is refused
  // too.
  if (!(v.x > 0 && v.y > 0 && v.z > 0)) r.Fail(key, "must be more than 0 in each of x, y and z");
  return v;
}

Road ReadRoad(const DataReader& r) {
  CheckFields(r, {"closed", "width", "sampleSpacing", "pieces", "walls", "ground", "surface"});
  std::vector<RoadPiece> pieces;
  r.Each("pieces", [&](DataReader& p) {
    CheckFields(p, {"straight", "bend", "turn"});
    RoadPiece piece;
    if (p.Has("straight")) {
      if (p.Has("bend") || p.Has("turn")) p.Fail("", "is either a straight or a bend, not both");
      piece.straight = Positive(p, "straight");
    } else if (p.Has("bend")) {
      piece.radius = Positive(p, "bend");
      piece.turn = p.Float("turn");
      // A full circle either way is allowed, so 360 and -360 pass and 361 does not. A turn of 0
      // would make a bend with no length.
      if (piece.turn == 0 || std::fabs(piece.turn) > 360)
        p.Fail("turn", "must be between -360 and 360 degrees, and not 0");
    } else {
      p.Fail("", "needs 'straight' (metres) or 'bend' (radius) with 'turn' (degrees)");
    }
    pieces.push_back(piece);
  });
  if (pieces.empty()) r.Fail("pieces", "must hold at least one piece");
  bool closed = r.Bool("closed");
  float spacing = Positive(r, "sampleSpacing", 2);
  // FromPieces fills this in with the distance between the road's end and its start.
  float gap = 0;
  Road road = Road::FromPieces(pieces, spacing, closed, Positive(r, "width"), &gap);
  // A closed road needs at least three points to enclose anything, and its ends may miss each
  // other by up to half a metre: a gap of 0.4 m passes and 0.6 m is refused. An open road skips
  // both checks.
  if (closed && (road.line.size() < 3 || gap > 0.5f))
    r.Fail("pieces", "must end where they start on a closed road (the end is " + Metres(gap) +
                         " from the start)");
  return road;
}

// Declared ahead because ReadObject needs it for a basin's safe route, before its definition.
std::vector<Placement> ReadPlacements(const DataReader& r, const std::string& key,
                                      const Road* road);

// Reads one coloured box. Size and colour keep LookBox's own defaults when they are not given.
LookBox ReadLook(const DataReader& r) {
  CheckFields(r, {"position", "rotation", "size", "color"});
  LookBox b;
  b.position = r.Vector("position", Vec3::Zero());
  b.rotation = r.Vector("rotation", Vec3::Zero());
  if (r.Has("size")) b.size = PositiveSize(r, "size");
  if (r.Has("color")) b.color = ReadColor(r, "color");
  return b;
}

std::vector<LookBox> ReadLooks(const DataReader& r, const std::string& key) {
  std::vector<LookBox> out;
  r.Each(key, [&](DataReader& l) { out.push_back(ReadLook(l)); });
  return out;
}

// Only a size from the file is checked; the default is handed back as it is.
Vec3 SizeOr(const DataReader& r, const std::string& key, Vec3 def) {
  return r.Has(key) ? PositiveSize(r, key) : def;
}

// The pickups, strips, barrels, breakable props and effect spots an object may be.
void ReadWorldParts(const DataReader& r, MapObject& o) {
  // An object may have one of these at most. A new kind needs its name here, in the message below
  // and in ReadObject's field list, besides its own block.
  static const char* const kParts[] = {"pickup",      "speedStrip",    "barrel",        "breakable",
                                       "effectOnHit", "effectOnEnter", "replaceOnEnter"};
  int parts = 0;
  // Each field present adds 1, so a pickup that is also a barrel gives 2 and is refused.
  for (const char* key : kParts) parts += r.Has(key);
  if (parts == 0) return;
  if (parts > 1)
    r.Fail("",
           "is one of pickup, speedStrip, barrel, breakable, effectOnHit, effectOnEnter and "
           "replaceOnEnter at most");
  if (r.Has("excavator") || r.Has("crane") || r.Has("basin") || r.Has("volume"))
    r.Fail("", "can't be a machine or a volume as well as a pickup, strip, barrel, prop or effect");
  // effectOnHit is the exception because it uses the object's own box. A ramp is still ruled out
  // for it: its block below demands a box, and ReadObject refuses a box and a ramp together.
  if (!r.Has("effectOnHit"))
    for (const char* key : {"box", "ramp"})
      if (r.Has(key))
        r.Fail(key,
               "can't be given with a pickup, strip, barrel, breakable prop or trigger "
               "effect, which brings its own shape");
  if (r.Has("pickup")) {
    DataReader p = r.Child("pickup");
    CheckFields(p, {"kind", "size", "force"});
    PickupPart part;
    static const std::pair<const char*, PickupKind> kinds[] = {
        {"damage", PickupKind::Damage}, {"heal", PickupKind::Heal},
        {"jump", PickupKind::Jump},     {"nitro", PickupKind::Nitro},
        {"shield", PickupKind::Shield}, {"speed", PickupKind::Speed}};
    std::string kind = p.String("kind");
    // Stays false when no name in the table matches, which is how a misspelt kind is told apart
    // from the part's default kind.
    bool known = false;
    for (const auto& [name, k] : kinds)
      if (kind == name) {
        part.kind = k;
        known = true;
      }
    if (!known)
      p.Fail("kind", "must be \"damage\", \"heal\", \"jump\", \"nitro\", \"shield\" or \"speed\"");
    part.size = SizeOr(p, "size", part.size);
    // Needs part.kind from the search above. The test is only for a force written in the file; the
    // default one stays in the part whatever its kind.
    if (p.Has("force") && part.kind != PickupKind::Jump && part.kind != PickupKind::Speed)
      p.Fail("force", "is the kick of a jump or speed pickup only");
    part.force = NotNegative(p, "force", part.force);
    o.pickup = part;
  }
  if (r.Has("speedStrip")) {
    DataReader s = r.Child("speedStrip");
    CheckFields(s, {"size", "force"});
    SpeedStripPart part;
    part.size = SizeOr(s, "size", part.size);
    part.force = NotNegative(s, "force", part.force);
    o.speedStrip = part;
  }
  if (r.Has("barrel")) {
    DataReader b = r.Child("barrel");
    CheckFields(b, {"radius", "height", "mass", "crashReward"});
    BarrelPart part;
    part.radius = Positive(b, "radius", part.radius);
    part.height = Positive(b, "height", part.height);
    // Checked once both values are known, since either may be a default: a radius of 0.5 needs a
    // height of 1 or more. Raising only the radius in a file can therefore fail on the default
    // height.
    if (part.height < 2 * part.radius) b.Fail("height", "must be at least twice the radius");
    part.mass = Positive(b, "mass", part.mass);
    part.crashReward = NotNegative(b, "crashReward", part.crashReward);
    o.barrel = part;
  }
  if (r.Has("breakable")) {
    DataReader b = r.Child("breakable");
    CheckFields(b, {"size", "mass", "reward", "throwUp", "direction"});
    BreakablePart part;
    part.size = SizeOr(b, "size", part.size);
    part.mass = Positive(b, "mass", part.mass);
    part.reward = NotNegative(b, "reward", part.reward);
    part.throwUp = b.Bool("throwUp", part.throwUp);
    part.direction = b.Vector("direction", part.direction);
    o.breakable = part;
  }
  if (r.Has("effectOnHit")) {
    DataReader e = r.Child("effectOnHit");
    CheckFields(e, {"effect", "offset", "scale", "retrigger"});
    EffectOnHitPart part;
    part.effect = ReadLook(e.Child("effect"));
    part.offset = e.Vector("offset", Vec3::Zero());
    part.scale = Positive(e, "scale", part.scale);
    part.retrigger = Positive(e, "retrigger", part.retrigger);
    // A box without 'trigger' counts as solid, the same default ReadObject uses. The box is opened
    // only after Has has found it.
    if (!r.Has("box") || r.Child("box").Bool("trigger", false))
      r.Fail("effectOnHit", "needs the object's box, solid, for the cars to hit");
    o.effectOnHit = part;
  }
  if (r.Has("effectOnEnter")) {
    DataReader e = r.Child("effectOnEnter");
    CheckFields(e, {"size", "effect", "atCar", "rotate", "parent", "offset", "scale", "retrigger"});
    EffectOnEnterPart part;
    part.size = SizeOr(e, "size", part.size);
    part.effect = ReadLook(e.Child("effect"));
    part.atCar = e.Bool("atCar", part.atCar);
    part.rotate = e.Bool("rotate", part.rotate);
    part.parent = e.Bool("parent", part.parent);
    part.offset = e.Vector("offset", Vec3::Zero());
    part.scale = Positive(e, "scale", part.scale);
    part.retrigger = Positive(e, "retrigger", part.retrigger);
    o.effectOnEnter = part;
  }
  if (r.Has("replaceOnEnter")) {
    DataReader e = r.Child("replaceOnEnter");
    CheckFields(e,
                {"size", "intact", "broken", "offset", "destroyAfter", "timer", "reward", "pool"});
    ReplaceOnEnterPart part;
    part.size = SizeOr(e, "size", part.size);
    part.intact = ReadLooks(e, "intact");
    part.broken = ReadLooks(e, "broken");
    // Both looks are required, so there is something to show before the swap and after it.
    if (part.intact.empty()) e.Fail("intact", "must hold at least one box");
    if (part.broken.empty()) e.Fail("broken", "must hold at least one box");
    part.offset = e.Vector("offset", Vec3::Zero());
    part.destroyAfter = e.Bool("destroyAfter", part.destroyAfter);
    part.timer = NotNegative(e, "timer", part.timer);
    part.reward = NotNegative(e, "reward", part.reward);
    part.pool = e.Bool("pool", part.pool);
    o.replaceOnEnter = part;
  }
}

// Reads one object and, through itself, its children. The order matters: the volume check looks at
// the box already stored in o, and the dragInWater check at the stored volume.
MapObject ReadObject(const DataReader& r, const Road* road) {
  CheckFields(r, kPlacementFields,
              {"name",          "active",         "box",         "ramp",       "color",
               "children",      "excavator",      "crane",       "basin",      "volume",
               "pickup",        "speedStrip",     "barrel",      "breakable",  "effectOnHit",
               "effectOnEnter", "replaceOnEnter", "dragInWater", "reverbZone", "spin"});
  MapObject o;
  o.name = r.String("name");
  if (o.name.empty()) r.Fail("name", "must not be empty");
  o.at = ReadPlacement(r, road);
  o.active = r.Bool("active", true);
  if (r.Has("box") && r.Has("ramp")) r.Fail("ramp", "can't be given with 'box' (one shape each)");
  if (r.Has("box")) {
    DataReader b = r.Child("box");
    CheckFields(b, {"size", "center", "friction", "trigger"});
    BoxShape s;
    s.size = PositiveSize(b, "size");
    s.center = b.Vector("center", Vec3::Zero());
    s.friction = NotNegative(b, "friction", 0.6f);
    s.trigger = b.Bool("trigger", false);
    o.box = s;
  }
  if (r.Has("ramp")) {
    DataReader b = r.Child("ramp");
    CheckFields(b, {"length", "thickness", "angle", "width", "friction"});
    RampShape s;
    s.length = Positive(b, "length");
    s.thickness = Positive(b, "thickness");
    s.angle = b.Float("angle");
    // Both limits are excluded: 89.9 passes, 90 is refused because the ramp would stand upright.
    if (s.angle <= -90 || s.angle >= 90) b.Fail("angle", "must be between -90 and 90 degrees");
    // On a map with a road the width may be left unset, which means the ramp spans the road.
    // Without a road there is nothing to take it from.
    if (b.Has("width"))
      s.width = Positive(b, "width");
    else if (!road)
      b.Fail("width", "is missing (only a ramp on a map with a road spans the road)");
    s.friction = NotNegative(b, "friction", 0.6f);
    o.ramp = s;
  }
  if (r.Has("color")) o.color = ReadColor(r, "color");
  int machines = r.Has("excavator") + r.Has("crane") + r.Has("basin");
  if (machines > 1) r.Fail("", "is one machine at most (excavator, crane or basin)");
  if (r.Has("excavator")) {
    DataReader m = r.Child("excavator");
    CheckFields(m, {"armLength", "wheelRadius", "wakeDistance"});
    ExcavatorPart e;
    // The part's own default is passed as the fallback, here and in the other machines, so the
    // default numbers live in the part types alone.
    e.armLength = Positive(m, "armLength", e.armLength);
    e.wheelRadius = Positive(m, "wheelRadius", e.wheelRadius);
    e.wakeDistance = Positive(m, "wakeDistance", e.wakeDistance);
    o.excavator = e;
  }
  if (r.Has("crane")) {
    DataReader m = r.Child("crane");
    CheckFields(m, {"xOffset", "height", "wakeDistance"});
    CranePart c;
    c.xOffset = Positive(m, "xOffset", c.xOffset);
    c.height = Positive(m, "height", c.height);
    c.wakeDistance = Positive(m, "wakeDistance", c.wakeDistance);
    o.crane = c;
  }
  if (r.Has("basin")) {
    DataReader m = r.Child("basin");
    CheckFields(m, {"width", "depth", "waterFromY", "waterToY", "wallsFromY", "wallsToY",
                    "wakeDistance", "safeRoute"});
    BasinPart b;
    b.width = Positive(m, "width", b.width);
    b.depth = Positive(m, "depth", b.depth);
    b.waterFromY = m.Float("waterFromY", b.waterFromY);
    b.waterToY = m.Float("waterToY", b.waterToY);
    b.wallsFromY = m.Float("wallsFromY", b.wallsFromY);
    b.wallsToY = m.Float("wallsToY", b.wallsToY);
    b.wakeDistance = Positive(m, "wakeDistance", b.wakeDistance);
    b.safeRoute = ReadPlacements(m, "safeRoute", road);
    // The bots follow the route from one point to the next: it needs two.
    if (b.safeRoute.size() < 2) m.Fail("safeRoute", "must give the bots at least 2 waypoints");
    o.basin = b;
  }
  if (r.Has("volume")) {
    o.volume = r.String("volume");
    static const std::set<std::string> kVolumes = {"chase",        "parent",      "container",
                                                   "lava",         "water",       "slowWater",
                                                   "waterSurface", "underGround", "reverb"};
    if (!kVolumes.count(o.volume))
      r.Fail("volume",
             "must be \"chase\", \"parent\", \"container\", \"lava\", \"water\", "
             "\"slowWater\", \"waterSurface\", \"underGround\" or \"reverb\"");
    // Needs the box read above. A missing box and a solid one are both refused.
    if (!o.box || !o.box->trigger) r.Fail("volume", "needs the object's box, as a trigger");
  }
  if (r.Has("dragInWater")) {
    if (o.volume != "slowWater") r.Fail("dragInWater", "belongs to a \"slowWater\" volume");
    o.dragInWater = NotNegative(r, "dragInWater");
  }
  if (r.Has("reverbZone")) {
    DataReader z = r.Child("reverbZone");
    CheckFields(z, {"enter", "exit"});
    ReverbZonePart part;
    // Reads one preset name and checks it, the fallback included, so a part's default must also be
    // one of the known presets.
    auto preset = [&](const char* key, const std::string& fallback) {
      std::string name = z.String(key, fallback);
      if (!IsReverbPreset(name))
        z.Fail(key, "must be one of Off, Generic, City, SewerPipe, Hangar, Cave, Underwater");
      return name;
    };
    part.enter = preset("enter", part.enter);
    part.exit = preset("exit", part.exit);
    o.reverbZone = part;
  }
  if (r.Has("spin")) o.spin = r.Vector("spin");
  ReadWorldParts(r, o);
  // Children follow the same rules and get the same road, so they may use 'along' too. The last
  // argument lets the list be missing, as it is on an object without children, where the recursion
  // ends.
  r.Each(
      "children", [&](DataReader& c) { o.children.push_back(ReadObject(c, road)); }, true);
  return o;
}

std::vector<Placement> ReadPlacements(const DataReader& r, const std::string& key,
                                      const Road* road) {
  std::vector<Placement> out;
  r.Each(key, [&](DataReader& p) { out.push_back(ReadPlacementOnly(p, road)); });
  return out;
}

// Reads a race's layout. The road may be null, in which case gates, slots and zones have to use
// 'position'.
RaceLayout ReadRace(const DataReader& r, const Road* road) {
  CheckFields(r, {"gateSize", "gates", "startSlots", "startFinish", "waypoints", "brakeZones"});
  RaceLayout race;
  race.gateSize = PositiveSize(r, "gateSize");
  r.Each("gates", [&](DataReader& g) {
    CheckFields(g, kPlacementFields, {"respawn"});
    RaceLayout::Gate gate;
    gate.at = ReadPlacement(g, road);
    // The respawn is a placement of its own, not an offset from the gate, so it may be on the road
    // while the gate is not, or the other way round.
    gate.respawn = ReadPlacementOnly(g.Child("respawn"), road);
    race.gates.push_back(gate);
  });
  // A lap runs from gate 0 through the next one: a track needs two.
  if (race.gates.size() < 2) r.Fail("gates", "must hold at least 2 gates");
  race.startSlots = ReadPlacements(r, "startSlots", road);
  if (race.startSlots.empty()) r.Fail("startSlots", "must hold at least one slot");
  race.startFinish = ReadPlacementOnly(r.Child("startFinish"), road);

  // Waypoints come in two forms, an object with a spacing or a plain list, so the JSON type is
  // looked at before choosing how to read them.
  if (r.Has("waypoints") && r.json()["waypoints"].is_object()) {
    // Every `spacing` metres along the road from `from` to its end.
    DataReader w = r.Child("waypoints");
    CheckFields(w, {"from", "spacing", "up"});
    // Along also refuses a map without a road, which makes the uses of road below valid.
    float from = Along(w, "from", road);
    float spacing = Positive(w, "spacing");
    float up = w.Float("up", 0);
    float L = road->Length();
    // The cast drops the fraction. On an open road of 100 m, from 10 with spacing 30 gives 90 / 30
    // = 3 points, at 10, 40 and 70. A closed road is covered for a full lap whatever the start:
    // from 50 gives 3 points, at 50, 80 and 110, the last wrapping to 10.
    int count = static_cast<int>((road->closed ? L : L - from) / spacing);
    for (int i = 0; i < count; ++i) {
      Placement p;
      p.onRoad = true;
      // Multiplied out from the start instead of adding the spacing each time, so rounding errors
      // don't pile up along a long road.
      p.along = from + spacing * static_cast<float>(i);
      p.up = up;
      race.waypoints.push_back(p);
    }
  } else {
    race.waypoints = ReadPlacements(r, "waypoints", road);
  }
  // Covers both forms. A wide spacing can fail here: on an open road of 100 m, from 60 with
  // spacing 30 gives a single point.
  if (race.waypoints.size() < 2) r.Fail("waypoints", "must give the bots at least 2 waypoints");

  r.Each(
      "brakeZones",
      [&](DataReader& z) {
        CheckFields(z, kPlacementFields, {"size", "targetSpeed"});
        RaceLayout::Zone zone;
        zone.at = ReadPlacement(z, road);
        zone.size = PositiveSize(z, "size");
        zone.targetSpeed = Positive(z, "targetSpeed");
        race.brakeZones.push_back(zone);
      },
      true);
  return race;
}

// Reads the spawn points in file order, which carries meaning: the first is the player's. 'faces'
// is a plain vector even when the point itself is placed along the road.
DerbyLayout ReadDerby(const DataReader& r, const Road* road) {
  CheckFields(r, {"spawnPoints"});
  DerbyLayout derby;
  r.Each("spawnPoints", [&](DataReader& p) {
    CheckFields(p, kPlacementFields, {"faces"});
    DerbyLayout::SpawnPoint point;
    point.at = ReadPlacement(p, road);
    point.faces = p.Vector("faces");
    derby.spawnPoints.push_back(point);
  });
  // The player and up to seven bots, as many as the start panel allows.
  if (derby.spawnPoints.size() != 8)
    r.Fail("spawnPoints", "must hold 8 points (the player's first, then the bots'), not " +
                              std::to_string(derby.spawnPoints.size()));
  return derby;
}

// Reads the zones and the shared spawn points. The shared list is required even if every zone has
// spots of its own.
FreeRideLayout ReadFreeRide(const DataReader& r, const Road* road) {
  CheckFields(r, {"zones", "spawnPoints", "spawnPointsOnline", "coinSize"});
  FreeRideLayout f;
  r.Each("zones", [&](DataReader& z) {
    CheckFields(z, {"name", "sprite", "spots", "coins"});
    FreeRideLayout::Zone zone;
    zone.name = z.String("name");
    if (zone.name.empty()) z.Fail("name", "must not be empty");
    zone.sprite = z.String("sprite", "");
    // Spots and coins may each be left out, which leaves the zone's list empty.
    if (z.Has("spots")) zone.spots = ReadPlacements(z, "spots", road);
    if (z.Has("coins")) zone.coins = ReadPlacements(z, "coins", road);
    f.zones.push_back(zone);
  });
  if (f.zones.empty()) r.Fail("zones", "must hold at least one zone");
  // A zone without spots starts the car on one of these.
  f.spawnPoints = ReadPlacements(r, "spawnPoints", road);
  if (f.spawnPoints.empty()) r.Fail("spawnPoints", "must hold at least one point");
  if (r.Has("spawnPointsOnline"))
    f.spawnPointsOnline = ReadPlacements(r, "spawnPointsOnline", road);
  if (r.Has("coinSize")) f.coinSize = PositiveSize(r, "coinSize");
  return f;
}

// Both results cameras are read for every map, whatever its mode.
MapCameras ReadCameras(const DataReader& r, const Road* road) {
  CheckFields(r, {"flyoverSpeed", "flyover", "resultsCamera", "raceResultsCamera"});
  MapCameras c;
  c.flyoverSpeed = Positive(r, "flyoverSpeed");
  c.flyover = ReadPlacements(r, "flyover", road);
  // The fly-over runs from one waypoint to the next: it needs two.
  if (c.flyover.size() < 2) r.Fail("flyover", "must hold at least 2 waypoints");
  c.resultsCamera = ReadPlacementOnly(r.Child("resultsCamera"), road);
  c.raceResultsCamera = ReadPlacementOnly(r.Child("raceResultsCamera"), road);
  return c;
}

}  // namespace

// Reads and checks one whole map file, where name is the file's name inside Maps/. A MapFile comes
// back only if every check passed.
MapFile ReadMapFile(const std::string& name) {
  const std::string path = "Maps/" + name;
  DataReader r = DataReader::FromResource(path);
  CheckFields(r, {"fixedStep", "settingsTemplates", "road", "objects", "cameras", "race", "derby",
                  "freeride"});
  MapFile m;
  m.name = name;
  m.file = Resources::Resolve(path);
  m.fixedStep = Positive(r, "fixedStep", 0.02f);
  if (r.Has("settingsTemplates")) m.settingsTemplates = r.StringArray("settingsTemplates");
  std::set<std::string> seen;
  for (size_t i = 0; i < m.settingsTemplates.size(); ++i) {
    const std::string key = "settingsTemplates[" + std::to_string(i) + "]";
    if (m.settingsTemplates[i].empty()) r.Fail(key, "must not be empty");
    // insert reports false for a name already in the set. For A, B, A the error names
    // settingsTemplates[2], the repeat and not the first use.
    if (!seen.insert(m.settingsTemplates[i]).second) r.Fail(key, "is listed twice");
  }
  if (r.Has("road")) {
    DataReader road = r.Child("road");
    // Stored before walls, ground and surface are read, because the surface's lines are checked
    // against m.road's length.
    m.road = ReadRoad(road);
    if (road.Has("walls")) {
      DataReader w = road.Child("walls");
      CheckFields(w, {"height", "thickness", "pieceLength", "friction", "colors"});
      RoadWalls walls;
      walls.height = Positive(w, "height");
      walls.thickness = Positive(w, "thickness");
      walls.pieceLength = Positive(w, "pieceLength");
      walls.friction = NotNegative(w, "friction");
      if (w.Has("colors")) walls.colors = ReadColors(w, "colors");
      m.walls = walls;
    }
    if (road.Has("ground")) {
      DataReader g = road.Child("ground");
      CheckFields(g, {"margin", "thickness", "friction", "color"});
      RoadGround ground;
      ground.margin = NotNegative(g, "margin");
      ground.thickness = Positive(g, "thickness");
      ground.friction = NotNegative(g, "friction");
      if (g.Has("color")) ground.color = ReadColor(g, "color");
      m.ground = ground;
    }
    if (road.Has("surface")) {
      DataReader s = road.Child("surface");
      CheckFields(s, {"color", "lines"});
      RoadSurface surface;
      surface.color = ReadColor(s, "color");
      s.Each(
          "lines",
          [&](DataReader& l) {
            CheckFields(l, {"along", "color"});
            // The line's distance follows the same rule as a placement's, so on an open road it
            // must lie between 0 and the end.
            surface.lines.push_back({Along(l, "along", &*m.road), ReadColor(l, "color")});
          },
          true);
      m.surface = surface;
    }
  }
  // Points into m.road, so m.road must not be set again while the readers below use it. Placements
  // keep distances and not this pointer, so returning m leaves nothing dangling.
  const Road* road = m.road ? &*m.road : nullptr;
  r.Each(
      "objects", [&](DataReader& o) { m.objects.push_back(ReadObject(o, road)); }, true);
  m.cameras = ReadCameras(r.Child("cameras"), road);
  // The clashes between modes are checked before any of the sections is read, so the error names
  // the clash and not some field inside one of them.
  if (r.Has("race") && r.Has("derby"))
    r.Fail("derby", "can't be given with 'race' (a map is one mode's)");
  if (r.Has("freeride") && (r.Has("race") || r.Has("derby")))
    r.Fail("freeride", "can't be given with another mode's section (a map is one mode's)");
  if (r.Has("race")) m.race = ReadRace(r.Child("race"), road);
  if (r.Has("derby")) m.derby = ReadDerby(r.Child("derby"), road);
  if (r.Has("freeride")) m.freeride = ReadFreeRide(r.Child("freeride"), road);
  // Settings templates hold the mode's layout: without one they would build an empty object.
  if (!m.settingsTemplates.empty() && !m.race && !m.derby && !m.freeride)
    r.Fail("settingsTemplates",
           "needs the map's 'race', 'derby' or 'freeride' section, which its templates build");
  return m;
}

}  // namespace content
