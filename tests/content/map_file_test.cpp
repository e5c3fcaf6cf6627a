// Map files: what the format means (placements on the road and off it, shapes, children), and a
// bad value told in one line that names the file and the field.
#include "content/map_file.h"

#include <cmath>

#include "content/map_builder.h"
#include "gameplay/car/DisableCarVFXinWater.h"
#include "gameplay/car/OverideCarDragInWater.h"
#include "gameplay/car/UnderGroundReset.h"
#include "gameplay/car/WaterTrigger.h"
#include "gameplay/modes/Coin.h"
#include "gameplay/modes/FreemodeSettings.h"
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
#include "platform/camera.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/vehicle.h"
#include "tests/content/content_copy.h"
#include "tests/support/engine_fixture.h"

using nlohmann::json;

namespace {

// GoogleTest builds a new fixture object for each test, so a test starts with its own ContentCopy.
// Within one test the edits pile up: a later ReadMapFile sees whatever was written last, which is
// why the table test below puts the good file back after each case.
class MapFileTest : public dmtest::EngineTest {
 protected:
  // A member is constructed after the base class but before SetUp runs, so the copy already stands
  // when the engine fixture is set up. Maps go in by resource path ("Maps/Small") and are read
  // back by bare name ("Small").
  dmtest::ContentCopy content;
  // The message a bad map file gives.
  std::string ErrorOf(const std::string& name) {
    // Only a ContentError counts as the reader's answer. Another kind of exception passes through
    // and fails the test by itself.
    try {
      content::ReadMapFile(name);
    } catch (const dm::ContentError& e) {
      return e.what();
    }
    // A map that reads without complaint gives an empty message. Searching it for a file or field
    // name then finds nothing, so a bad value that is accepted shows up as a failed expectation
    // and not as a pass.
    return "";
  }
};

// A small arena-like map: a straight road to place by, a box and a prop with a child.
json SmallMap() {
  // The JSON carries no name of its own: the built root is called after the file, hence
  // "Small/Crate" in the lookups. The second fly-over point stands at 100, exactly the road's
  // length, which still counts as on the road.
  return json::parse(R"({
    "road": {"closed": false, "width": 10, "pieces": [{"straight": 100}]},
    "objects": [
      {"name": "Crate", "along": 10, "side": 3, "up": 2, "ahead": -4,
       "box": {"size": [1, 2, 3], "friction": 0.2}},
      {"name": "Turned", "along": 50, "rotation": [0, 90, 0]},
      {"name": "Crane", "position": [20, 0, 5], "rotation": [0, 90, 0], "children": [
        {"name": "Hook", "position": [0, 3, 2], "box": {"size": [1, 1, 1], "trigger": true}},
        {"name": "Light", "position": [0, 5, 0], "active": false}
      ]}
    ],
    "cameras": {
      "flyoverSpeed": 4,
      "flyover": [{"along": 0, "up": 10}, {"along": 100, "up": 10}],
      "resultsCamera": {"position": [0, 2, -5]},
      "raceResultsCamera": {"position": [0, 0, 0]}
    }
  })");
}

// Compares by distance, so the tolerance of 1 mm covers the three axes together. A NaN coordinate
// fails too, since a comparison with NaN is false.
void ExpectNear(dm::Vec3 a, dm::Vec3 b) {
  // The message prints the actual point only, and the failure is reported at this line, not the
  // caller's. Keep the actual value as the first argument or the output misleads.
  EXPECT_LT(dm::Vec3::Distance(a, b), 1e-3f) << a.x << " " << a.y << " " << a.z;
}

TEST_F(MapFileTest, PlacementsStandWhereTheFileSays) {
  content.Write("Maps/Small", SmallMap());
  content::MapFile map = content::ReadMapFile("Small");
  // The map remembers the full path it was read from, the same path that the error messages name.
  EXPECT_EQ(map.file, content.File("Maps/Small"));
  {
    // The batch lives in its own scope so that it is closed before the lookups below look for what
    // was built.
    dm::BuildBatch batch;
    content::BuildMapWorld(map);
  }
  // On the road: along the centre line (heading +z from the origin), side to the right (+x),
  // up, and ahead along the road's direction.
  dm::GameObject* crate = dm::GameObject::Find("Small/Crate");
  ASSERT_TRUE(crate);
  // Worked through: side 3 gives x = 3, up 2 gives y = 2, and along 10 with ahead -4 gives z = 10
  // - 4 = 6.
  ExpectNear(crate->transform().position(), {3, 2, 6});
  auto* box = crate->GetComponent<dm::BoxCollider>();
  ASSERT_TRUE(box);
  // Exact comparison holds because the sizes are taken over as written, in x, y, z order, with
  // nothing calculated on the way.
  EXPECT_EQ(box->size(), dm::Vec3(1, 2, 3));
  // Facing along the road, then turned by the rotation.
  ExpectNear(dm::GameObject::Find("Small/Turned")->transform().forward(), {1, 0, 0});
  // A child's position is its parent's space: the crane faces +x, so its hook 2 m ahead is at
  // x + 2.
  dm::GameObject* hook = dm::GameObject::Find("Small/Crane/Hook");
  ASSERT_TRUE(hook);
  // The 90 degree turn about y carries the crane's local +z onto world +x. The hook's local (0, 3,
  // 2) becomes an offset of (2, 3, 0), and added to the crane's (20, 0, 5) that is (22, 3, 5).
  ExpectNear(hook->transform().position(), {22, 3, 5});
  EXPECT_TRUE(hook->GetComponent<dm::BoxCollider>()->isTrigger());
  // The light is switched off in the file, so it is looked up through its parent's transform,
  // which does reach an inactive child.
  dm::Transform* light = dm::GameObject::Find("Small/Crane")->transform().Find("Light");
  ASSERT_TRUE(light);
  EXPECT_FALSE(light->gameObject()->activeSelf());
  // The fly-over's waypoints, in order.
  ExpectNear(dm::GameObject::Find("CameraWaypoints/CamWP1")->transform().position(), {0, 10, 100});
}

TEST_F(MapFileTest, AClosedRoadWrapsAndAnOpenOneEndsAtItsLength) {
  content::MapFile circuit = content::ReadMapFile("Race_Circuit");
  // The road is an optional part of a map file, so it has to be present before it is dereferenced.
  ASSERT_TRUE(circuit.road);
  const content::Road& r = *circuit.road;
  EXPECT_TRUE(r.closed);
  // A distance before the start counts back from the end of the lap: -6 is the same spot as
  // Length() - 6.
  ExpectNear(r.PointAt(-6), r.PointAt(r.Length() - 6));
  // The shipped circuit closes on itself and its gates sit on it in order.
  ExpectNear(r.PointAt(r.Length()), r.PointAt(0));
  ASSERT_TRUE(circuit.race);
  // Strictly rising distances also rule out two gates on the same spot. The loop compares
  // neighbours and would check nothing with a single gate, but the reader refuses a race with
  // fewer than two.
  for (size_t i = 1; i < circuit.race->gates.size(); ++i)
    EXPECT_GT(circuit.race->gates[i].at.along, circuit.race->gates[i - 1].at.along);
  content::MapFile sprint = content::ReadMapFile("Race_Sprint");
  EXPECT_FALSE(sprint.road->closed);
  // An open road does not wrap. 50 m past the end gives the end point itself, where a closed road
  // would have carried on from its start.
  ExpectNear(sprint.road->PointAt(sprint.road->Length() + 50),
             sprint.road->PointAt(sprint.road->Length()));
}

// Each case spoils one value of a shipped map and expects the message to name that value. The
// indices point into the shipped files, so reordering their objects, gates or pieces can break a
// case here although the reader is unchanged.
TEST_F(MapFileTest, ABadValueNamesTheFileAndTheField) {
  struct Case {
    const char* map;
    // A plain function pointer, which a lambda converts to only while it captures nothing. A
    // spoiler can therefore work on the JSON it is handed and on constants, but not on the
    // fixture.
    void (*spoil)(json&);
    // The whole path to the value as the message prints it, with list indices counted from 0.
    const char* field;
    // A fragment of the message, not its full text, so the wording around it may change.
    const char* says;
  } cases[] = {
      {"Race_Circuit", [](json& j) { j["race"]["gates"][2]["along"] = "far"; },
       "race.gates[2].along", "must be a number"},
      {"Race_Sprint", [](json& j) { j["race"]["gates"][1]["along"] = 9999; }, "race.gates[1].along",
       "must lie on the road"},
      {"Race_Circuit", [](json& j) { j["road"]["width"] = 0; }, "road.width",
       "must be more than 0"},
      {"Race_Circuit",
       [](json& j) {
         // A list of one key and value pair becomes an object, so the whole piece is replaced by
         // {"bend": 30}. That leaves a bend without its turn, and the error names the field that
         // is absent.
         j["road"]["pieces"][1] = {{"bend", 30}};
       },
       "road.pieces[1].turn", "is missing"},
      {"Race_Circuit", [](json& j) { j["road"]["pieces"][4]["straight"] = 100; }, "road.pieces",
       "must end where they start"},
      {"Race_Circuit", [](json& j) { j["race"]["gates"] = json::array({j["race"]["gates"][0]}); },
       "race.gates", "at least 2"},
      {"Race_Circuit",
       [](json& j) {
         // Only adds a position: the slot keeps the 'along' it had, and a place given both ways at
         // once is refused.
         j["race"]["startSlots"][0]["position"] = {0, 0, 0};
       },
       "race.startSlots[0].position", "can't be given with 'along'"},
      {"Race_Circuit",
       [](json& j) {
         // Replaces the whole slot, so its 'along' is gone. The offset to the side is measured
         // from the road and has no meaning beside a plain position.
         j["race"]["startSlots"][1] = {{"position", {0, 0, 0}}, {"side", 3}};
       },
       "race.startSlots[1].side", "needs 'along'"},
      {"Race_Circuit", [](json& j) { j["race"]["gates"][0]["alnog"] = 3; }, "race.gates[0].alnog",
       "is not a field here"},
      {"Race_Circuit",
       [](json& j) { j["cameras"]["flyover"] = json::array({j["cameras"]["flyover"][0]}); },
       "cameras.flyover", "at least 2"},
      {"Race_Circuit",
       [](json& j) {
         // Two good numbers do not excuse the zero between them. The three sizes must each be more
         // than 0.
         j["race"]["brakeZones"][0]["size"] = {44, 0, 50};
       },
       "race.brakeZones[0].size", "more than 0"},
      {"Race_Sprint", [](json& j) { j["objects"][0]["ramp"]["angle"] = 95; },
       "objects[0].ramp.angle", "between -90 and 90"},
      {"Race_Circuit", [](json& j) { j["race"].erase("startFinish"); }, "race.startFinish",
       "is missing"},
      {"Race_Circuit", [](json& j) { j["race"]["waypoints"]["spacing"] = -10; },
       "race.waypoints.spacing", "more than 0"},
      {"Race_Circuit", [](json& j) { j["settingsTemplates"][1] = j["settingsTemplates"][0]; },
       "settingsTemplates[1]", "listed twice"},
      {"Race_Circuit", [](json& j) { j["road"]["walls"]["height"] = nullptr; }, "road.walls.height",
       "is missing"},
      {"Race_Circuit", [](json& j) { j["road"]["walls"]["colors"][1][2] = 1.5; },
       "road.walls.colors[1]", "each from 0 to 1"},
      {"Race_Circuit", [](json& j) { j["road"]["walls"]["colors"] = json::array(); },
       "road.walls.colors", "at least one colour"},
      {"Race_Circuit",
       [](json& j) {
         // Two numbers where a colour needs three.
         j["road"]["ground"]["color"] = {0.3, 0.5};
       },
       "road.ground.color", "[red, green, blue]"},
      {"Race_Sprint", [](json& j) { j["road"]["surface"]["lines"][0]["along"] = 9999; },
       "road.surface.lines[0].along", "must lie on the road"},
      {"Race_Circuit",
       [](json& j) {
         // The value is a well-formed colour, so it is the misspelt key alone that must be
         // refused. Ignoring unknown keys would leave an author's typing slip without effect and
         // without a word.
         j["road"]["surface"]["colour"] = {0, 0, 0};
       },
       "road.surface.colour", "is not a field here"},
      {"Race_Sprint", [](json& j) { j["objects"][0]["color"] = "orange"; }, "objects[0].color",
       "[red, green, blue]"},
      {"Derby_Arena", [](json& j) { j["derby"]["spawnPoints"].erase(7); }, "derby.spawnPoints",
       "must hold 8 points"},
      {"Derby_Arena", [](json& j) { j["derby"]["spawnPoints"][2].erase("faces"); },
       "derby.spawnPoints[2].faces", "is missing"},
      {"Derby_Arena", [](json& j) { j["race"] = json::object(); }, "derby",
       "can't be given with 'race'"},
      {"Derby_Arena", [](json& j) { j["objects"][7]["crane"] = json::object(); }, "objects[7]",
       "one machine at most"},
      {"Derby_Arena", [](json& j) { j["objects"][8]["crane"]["xOffset"] = 0; },
       "objects[8].crane.xOffset", "more than 0"},
      {"Derby_Pit",
       [](json& j) {
         // A reference, so that the assignment below changes the map's own JSON and not a local
         // copy.
         auto& route = j["objects"][5]["basin"]["safeRoute"];
         // json::array makes the one-element list explicit. With bare braces around a single JSON
         // value, the library may copy the value instead of wrapping it, and the case would then
         // test something else.
         route = json::array({route[0]});
       },
       "objects[5].basin.safeRoute", "at least 2 waypoints"},
      {"Derby_Pit", [](json& j) { j["objects"][6]["volume"] = "lave"; }, "objects[6].volume",
       "must be \"chase\""},
      {"Derby_Pit", [](json& j) { j["objects"][6]["box"]["trigger"] = false; }, "objects[6].volume",
       "needs the object's box, as a trigger"},
      {"Freeride_City", [](json& j) { j["freeride"]["zones"] = json::array(); }, "freeride.zones",
       "at least one zone"},
      {"Freeride_City", [](json& j) { j["freeride"]["spawnPoints"] = json::array(); },
       "freeride.spawnPoints", "at least one point"},
      {"Freeride_City", [](json& j) { j["freeride"]["zones"][1]["name"] = ""; },
       "freeride.zones[1].name", "must not be empty"},
      {"Freeride_City", [](json& j) { j["freeride"]["zones"][2]["coins"][0]["ahead"] = 2; },
       "freeride.zones[2].coins[0].ahead", "needs 'along'"},
      {"Freeride_City", [](json& j) { j["objects"][6]["reverbZone"]["enter"] = "Sewer"; },
       "objects[6].reverbZone.enter", "must be one of"},
      {"Freeride_City", [](json& j) { j["objects"][12]["dragInWater"] = 3; },
       "objects[12].dragInWater", "belongs to a \"slowWater\" volume"},
      {"Freeride_City", [](json& j) { j["objects"][5]["dragInWater"] = -1; },
       "objects[5].dragInWater", "must be 0 or more"},
      {"Derby_Arena", [](json& j) { j["freeride"] = json::object(); }, "freeride",
       "can't be given with another mode's section"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    const std::string resource = std::string("Maps/") + c.map;
    // Read afresh for every case and kept unspoilt beside the copy, so that it can be written
    // back.
    json good = content.Read(resource);
    json bad = good;
    c.spoil(bad);
    content.Write(resource, bad);
    std::string error = ErrorOf(c.map);
    // Restored before the checks, so the next case on the same map starts with one fault and not
    // two. Left spoilt, the earlier fault might be reported in place of the later one.
    content.Write(resource, good);
    EXPECT_NE(error.find(content.File(resource)), std::string::npos) << error;
    // The closing quote pins the path's end: 'objects[7]' does not match a message about
    // 'objects[7].crane'. For the first case the text looked for is "field 'race.gates[2].along'".
    EXPECT_NE(error.find("field '" + std::string(c.field) + "'"), std::string::npos) << error;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    // An error goes to the log as a single line, so the message itself must not contain a line
    // break.
    EXPECT_EQ(error.find('\n'), std::string::npos) << "one line: " << error;
  }
}

// The looks are drawn only: the walls the cars hit stay the boxes they were, and the kerbs'
// colours, the grass, the asphalt and the ramp's paint land where the file says.
TEST_F(MapFileTest, LooksAreDrawnOnlyAndTheCollidersStayAsTheyWere) {
  content::MapFile map = content::ReadMapFile("Race_Circuit");
  ASSERT_TRUE(map.walls);
  // The loop over the wall meshes below runs to a literal 2 and indexes this list, so the count is
  // settled here first.
  ASSERT_EQ(map.walls->colors.size(), 2u);
  {
    dm::BuildBatch batch;
    content::BuildMapWorld(map);
  }
  dm::GameObject* walls = dm::GameObject::Find("Race_Circuit/Walls");
  ASSERT_TRUE(walls);
  size_t pieces = 0;
  for (dm::BoxCollider* b : walls->GetComponentsInChildren<dm::BoxCollider>()) {
    // Across the wall and up it the boxes have the file's measures. The length along the road is
    // left unchecked, since it is the piece's own.
    EXPECT_EQ(b->size().x, map.walls->thickness);
    EXPECT_EQ(b->size().y, map.walls->height);
    ++pieces;
  }
  // Keeps the loop above from passing on nothing: with no boxes found, not one size would have
  // been compared.
  EXPECT_GT(pieces, 200u);
  // The boxes are hidden; one mesh a colour draws them, twelve triangles a piece.
  ASSERT_TRUE(walls->GetComponent<dm::Material>());
  EXPECT_FALSE(walls->GetComponent<dm::Material>()->visible);
  size_t drawn = 0;
  for (size_t c = 0; c < 2; ++c) {
    dm::GameObject* look = dm::GameObject::Find("Race_Circuit/WallLook" + std::to_string(c));
    ASSERT_TRUE(look);
    EXPECT_EQ(dm::Material::Of(look)->color, map.walls->colors[c]);
    // A box is 12 triangles of 3 indices, so 36 indices a piece: a mesh of 7200 indices draws 200
    // pieces. The two colours are added up because the pieces are shared out between them.
    drawn += look->GetComponent<dm::MeshFilter>()->sharedMesh->triangles.size() / 36;
    // A collider here would give the cars a second wall shape beside the hidden boxes.
    EXPECT_FALSE(look->GetComponent<dm::Collider>());
  }
  // As many boxes drawn as there are to hit: a gap in the looks or a wall drawn without its box
  // would upset the count.
  EXPECT_EQ(drawn, pieces);
  dm::GameObject* ground = dm::GameObject::Find("Race_Circuit/Ground");
  EXPECT_EQ(dm::Material::Of(ground)->color, *map.ground->color);
  dm::GameObject* road = dm::GameObject::Find("Race_Circuit/Road");
  ASSERT_TRUE(road);
  // The asphalt is a picture laid over the ground and must add nothing to drive against.
  EXPECT_FALSE(road->GetComponent<dm::Collider>());
  EXPECT_EQ(dm::Material::Of(road)->color, map.surface->color);
  EXPECT_TRUE(dm::GameObject::Find("Race_Circuit/RoadLine0"));
  EXPECT_EQ(dm::Material::Of(dm::GameObject::Find("Race_Circuit/Ramp"))->color,
            (dm::Color{0.95f, 0.62f, 0.12f, 1}));
  // The kit's camera moves the rig the main camera hangs under.
  dm::Camera* cam = dm::Camera::main();
  ASSERT_TRUE(cam);
  ASSERT_TRUE(cam->transform()->parent());
  EXPECT_TRUE(cam->transform()->parent()->gameObject()->GetComponent<dm::VehicleCamera>());
}

// An arena of the world's parts: each object one pickup, strip, barrel, prop or effect spot.
json PartsMap(json objects) {
  // The least these tests need around their objects: no road, so things are placed by position and
  // not by 'along', and two fly-over points because fewer are refused.
  json m = json::parse(R"({
    "cameras": {
      "flyoverSpeed": 4,
      "flyover": [{"position": [0, 10, 0]}, {"position": [0, 10, 50]}],
      "resultsCamera": {"position": [0, 2, -5]},
      "raceResultsCamera": {"position": [0, 0, 0]}
    }
  })");
  m["objects"] = std::move(objects);
  return m;
}

// Objects are found by the map's name and their own, as in "Parts/Jump", and then checked field by
// field, since the file's words and the components' members are often named differently.
TEST_F(MapFileTest, WorldPartsBuildThePickupsStripsBarrelsPropsAndEffectSpotsTheySay) {
  content.Write("Maps/Parts", PartsMap(json::parse(R"([
    {"name": "Jump", "position": [0, 0, 10], "pickup": {"kind": "jump", "force": 7, "size": [3, 2, 3]}},
    {"name": "Shield", "position": [5, 0, 10], "pickup": {"kind": "shield"}},
    {"name": "Strip", "position": [0, 0, 20], "speedStrip": {"size": [6, 1, 12], "force": 0.002}},
    {"name": "Barrel", "position": [4, 0, 30], "barrel": {"radius": 0.5, "height": 1.4, "crashReward": 12}},
    {"name": "Crate", "position": [8, 0, 30], "breakable": {"size": [1, 2, 1], "mass": 15, "reward": 20, "throwUp": false}},
    {"name": "Post", "position": [0, 0, 40], "box": {"size": [1, 3, 1]},
     "effectOnHit": {"effect": {"size": [2, 2, 2], "color": [1, 1, 0]}, "offset": [0, 1, 0], "retrigger": 2}},
    {"name": "Puddle", "position": [0, 0, 45], "effectOnEnter": {"size": [5, 1, 5], "effect": {}, "atCar": true, "parent": false}},
    {"name": "Fence", "position": [0, 0, 50], "replaceOnEnter": {"size": [6, 2, 1],
     "intact": [{"size": [6, 1.5, 0.2]}], "broken": [{"size": [2, 0.2, 0.2]}, {"size": [2, 0.2, 0.2], "position": [2, 0, 0]}],
     "destroyAfter": true, "timer": 4, "reward": 5, "pool": false}}
  ])")));
  content::MapFile map = content::ReadMapFile("Parts");
  {
    dm::BuildBatch batch;
    content::BuildMapWorld(map);
  }
  auto* jump = dm::GameObject::Find("Parts/Jump")->GetComponent<PowerUpJump>();
  ASSERT_TRUE(jump);
  EXPECT_FLOAT_EQ(jump->force, 7);
  // The pickup's visible part is an object apart from its trigger. It has no collider, so only the
  // zone on the pickup itself, sized by the file, can be touched.
  ASSERT_TRUE(jump->myGO);
  EXPECT_FALSE(jump->myGO->GetComponent<dm::Collider>());
  auto* zone = jump->GetComponent<dm::BoxCollider>();
  ASSERT_TRUE(zone);
  EXPECT_TRUE(zone->isTrigger());
  EXPECT_EQ(zone->size(), dm::Vec3(3, 2, 3));
  auto* shield = dm::GameObject::Find("Parts/Shield")->GetComponent<PowerUpShield>();
  ASSERT_TRUE(shield);
  // The file gives nothing but the kind, so the shield's template has to come from the builder.
  EXPECT_TRUE(shield->shieldPrefab);

  auto* strip = dm::GameObject::Find("Parts/Strip")->GetComponent<SpeedLine>();
  ASSERT_TRUE(strip);
  EXPECT_FLOAT_EQ(strip->force, 0.002f);
  EXPECT_TRUE(strip->GetComponent<dm::BoxCollider>()->isTrigger());

  auto* barrel = dm::GameObject::Find("Parts/Barrel")->GetComponent<ExplodeBarrel>();
  ASSERT_TRUE(barrel);
  EXPECT_FLOAT_EQ(barrel->crashReward, 12);
  EXPECT_TRUE(barrel->rb);
  EXPECT_TRUE(barrel->_collider);
  ASSERT_TRUE(barrel->ExplosionEffect);
  // The starting state is a whole barrel: the explosion is already there but switched off, and the
  // barrel's own look is on.
  EXPECT_FALSE(barrel->ExplosionEffect->activeSelf());
  EXPECT_TRUE(barrel->Barrel && barrel->Barrel->activeSelf());

  auto* crate = dm::GameObject::Find("Parts/Crate")->GetComponent<DestructibleObject>();
  ASSERT_TRUE(crate);
  EXPECT_FLOAT_EQ(crate->reward, 20);
  EXPECT_FALSE(crate->doThrowUp);
  ASSERT_TRUE(crate->rb);
  EXPECT_FLOAT_EQ(crate->rb->mass(), 15);
  // Resting: a kinematic trigger, drawn by its look.
  EXPECT_TRUE(crate->rb->isKinematic());
  ASSERT_EQ(crate->cols.size(), 1u);
  EXPECT_TRUE(crate->cols[0]->isTrigger());
  EXPECT_TRUE(dm::GameObject::Find("Parts/Crate/Look")->GetComponent<dm::MeshFilter>());

  auto* post = dm::GameObject::Find("Parts/Post")->GetComponent<PlayParticleOnCollision>();
  ASSERT_TRUE(post);
  // "retrigger" in the file arrives as TriggerTimer, and "offset" as particleOffset.
  EXPECT_FLOAT_EQ(post->TriggerTimer, 2);
  EXPECT_EQ(post->particleOffset, dm::Vec3(0, 1, 0));
  ASSERT_TRUE(post->particlePrefab);
  auto* puddle = dm::GameObject::Find("Parts/Puddle")->GetComponent<PlayParticleOnTriggerEnter>();
  ASSERT_TRUE(puddle);
  // "atCar" arrives as particleOnTriggerEnterPos and "parent" as parentParticleToSpawner. The file
  // gives them opposite values, so mixing up the two would show.
  EXPECT_TRUE(puddle->particleOnTriggerEnterPos);
  EXPECT_FALSE(puddle->parentParticleToSpawner);
  // Two spots' effects never share the pool's kept copies.
  EXPECT_NE(post->particlePrefab->path(), puddle->particlePrefab->path());

  auto* fence = dm::GameObject::Find("Parts/Fence")->GetComponent<ReplaceObjectOnTriggerEnter>();
  ASSERT_TRUE(fence);
  // "destroyAfter" and "pool" are also given opposite values, which tells their two flags apart.
  // "timer" becomes DestroyTimer.
  EXPECT_TRUE(fence->DestroyAfter);
  EXPECT_FALSE(fence->PoolAfterUse);
  EXPECT_FLOAT_EQ(fence->DestroyTimer, 4);
  EXPECT_FLOAT_EQ(fence->reward, 5);
  ASSERT_TRUE(fence->ObjectToReplace);
  EXPECT_TRUE(fence->ReplacemntObject);
}

// The faulty object stands alone in the map, so its path starts with objects[0] in every case.
// Where two parts clash on one object the error names the object itself, and where one field is at
// fault it names that field.
TEST_F(MapFileTest, ABadWorldPartNamesItsField) {
  struct Case {
    const char* object;
    const char* field;
    const char* says;
  } cases[] = {
      {R"({"name": "P", "pickup": {"kind": "rocket"}})", "objects[0].pickup.kind",
       "must be \"damage\""},
      {R"({"name": "P", "pickup": {"kind": "nitro", "force": 5}})", "objects[0].pickup.force",
       "jump or speed pickup only"},
      {R"({"name": "P", "pickup": {"kind": "heal"}, "barrel": {}})", "objects[0]", "at most"},
      {R"({"name": "P", "barrel": {}, "crane": {}})", "objects[0]", "can't be a machine"},
      {R"({"name": "P", "breakable": {}, "box": {"size": [1, 1, 1]}})", "objects[0].box",
       "brings its own shape"},
      {R"({"name": "P", "barrel": {"radius": 1, "height": 1}})", "objects[0].barrel.height",
       "twice the radius"},
      {R"({"name": "P", "speedStrip": {"size": [6, 0, 10]}})", "objects[0].speedStrip.size",
       "more than 0"},
      {R"({"name": "P", "effectOnHit": {"effect": {}}})", "objects[0].effectOnHit",
       "needs the object's box"},
      {R"({"name": "P", "effectOnEnter": {"effect": {"colour": [1, 0, 0]}}})",
       "objects[0].effectOnEnter.effect.colour", "is not a field here"},
      {R"({"name": "P", "replaceOnEnter": {"intact": [{}], "broken": []}})",
       "objects[0].replaceOnEnter.broken", "at least one box"},
      {R"({"name": "P", "breakable": {"mass": 0}})", "objects[0].breakable.mass", "more than 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    // Every case writes the whole file anew, so nothing has to be put back between cases as it
    // does with the shipped maps.
    content.Write("Maps/Parts", PartsMap(json::array({json::parse(c.object)})));
    std::string error = ErrorOf("Parts");
    EXPECT_NE(error.find("field '" + std::string(c.field) + "'"), std::string::npos) << error;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
}

// The volumes and the free-ride settings a map file asks for: the water and what it does, the
// reverb zone over its volumes, the turning body, and the zones with their spots and coins.
TEST_F(MapFileTest, VolumesAndTheFreeRideSettingsBuildWhatTheFileSays) {
  content.Write("Maps/Free", PartsMap(json::parse(R"([
    {"name": "Deep", "position": [0, -3, 50], "box": {"size": [20, 6, 20], "trigger": true},
     "volume": "water"},
    {"name": "Pond", "position": [0, 0.5, 0], "box": {"size": [10, 1, 10], "trigger": true},
     "volume": "slowWater", "dragInWater": 2.5},
    {"name": "Surface", "position": [20, 0.5, 0], "box": {"size": [10, 1, 10], "trigger": true},
     "volume": "waterSurface"},
    {"name": "Under", "position": [0, -40, 0], "box": {"size": [500, 10, 500], "trigger": true},
     "volume": "underGround"},
    {"name": "Tunnel", "position": [40, 0, 0], "reverbZone": {"enter": "Cave"}, "children": [
      {"name": "A", "position": [0, 2, 0], "box": {"size": [8, 4, 10], "trigger": true},
       "volume": "reverb"},
      {"name": "B", "position": [0, 2, 8], "box": {"size": [8, 4, 10], "trigger": true},
       "volume": "reverb"}]},
    {"name": "Wheel", "position": [0, 0.2, 30], "box": {"size": [8, 0.4, 8]}, "spin": [0, 30, 0]}
  ])")));
  // The parts are read back as JSON so that the free-ride sections can be added beside them. The
  // second write then replaces the file before the map is read.
  json free = content.Read("Maps/Free");
  // The braces make a list holding one string, which is what this field takes, and not a bare
  // string.
  free["settingsTemplates"] = {"MapSettings/Free"};
  free["freeride"] = json::parse(R"({
    "zones": [
      {"name": "zone_a", "sprite": "Zones/A", "spots": [{"position": [1, 0, 1]}],
       "coins": [{"position": [0, 1, 10]}, {"position": [0, 1, 20]}]},
      {"name": "zone_b", "coins": [{"position": [5, 1, 5]}]}],
    "spawnPoints": [{"position": [0, 0, -10]}],
    "coinSize": [3, 3, 3]
  })");
  content.Write("Maps/Free", free);
  content::MapFile map = content::ReadMapFile("Free");
  ASSERT_TRUE(map.freeride);
  // Declared outside the batch's scope because the checks use it after the batch has closed.
  dm::GameObject* settings = nullptr;
  {
    dm::BuildBatch batch;
    content::BuildMapWorld(map);
    settings = content::BuildMapSettings(map);
  }
  auto find = [](const char* path) { return dm::GameObject::Find(std::string("Free/") + path); };
  // The kinds of water differ in what they bring: "water" gets the water trigger and the effects
  // switch, "slowWater" the drag and the switch, and "waterSurface" the switch without the
  // trigger.
  EXPECT_TRUE(find("Deep")->GetComponent<WaterTrigger>());
  EXPECT_TRUE(find("Deep")->GetComponent<DisableCarVFXinWater>());
  ASSERT_TRUE(find("Pond")->GetComponent<OverideCarDragInWater>());
  EXPECT_FLOAT_EQ(find("Pond")->GetComponent<OverideCarDragInWater>()->dragInWater, 2.5f);
  EXPECT_TRUE(find("Pond")->GetComponent<DisableCarVFXinWater>());
  EXPECT_TRUE(find("Surface")->GetComponent<DisableCarVFXinWater>());
  EXPECT_FALSE(find("Surface")->GetComponent<WaterTrigger>());
  EXPECT_TRUE(find("Under")->GetComponent<UnderGroundReset>());
  ReverbZone* zone = find("Tunnel")->GetComponent<ReverbZone>();
  ASSERT_TRUE(zone);
  EXPECT_EQ(zone->reberbPresetOnEnter, dm::AudioReverbPreset::Cave);
  // The file names only the preset for entering, so City is the default on the way out.
  EXPECT_EQ(zone->reberbPresetOnExit, dm::AudioReverbPreset::City);
  ASSERT_EQ(zone->colliders.size(), 2u);
  // The link runs both ways: the zone lists its volumes, and each volume points back to the zone
  // it belongs to.
  for (auto& t : zone->colliders) EXPECT_EQ(t->zone.get(), zone);
  RotateRigidbody* wheel = find("Wheel")->GetComponent<RotateRigidbody>();
  ASSERT_TRUE(wheel);
  // Kinematic, so the wheel turns at its own rate and is not pushed about by what lands on it.
  EXPECT_TRUE(wheel->rb->isKinematic());
  ExpectNear(wheel->m_EulerAngleVelocity, {0, 30, 0});

  FreemodeSettings* fs = settings->GetComponent<FreemodeSettings>();
  ASSERT_TRUE(fs);
  ASSERT_EQ(fs->bioms.size(), 2u);
  EXPECT_EQ(fs->bioms[0]->name, "zone_a");
  // The children of a zone are its spots. zone_a has one spot and two coins and counts 1, so the
  // coins are kept elsewhere; zone_b has no spots and counts 0.
  EXPECT_EQ(fs->bioms[0]->transform().childCount(), 1);
  EXPECT_EQ(fs->bioms[1]->transform().childCount(), 0);
  // The sprites run parallel to the zones. A zone without a sprite still takes its place in the
  // list, so one index means the same zone in both.
  EXPECT_EQ(fs->biomSprites, (std::vector<std::string>{"Zones/A", ""}));
  ASSERT_EQ(fs->spawnPoints.size(), 1u);
  ExpectNear(fs->spawnPoints[0]->transform().position(), {0, 0, -10});
  // One group of coins a zone, the coins in the file's order, each a trigger of its size.
  ASSERT_TRUE(fs->coinsContainer);
  ASSERT_EQ(fs->coinsContainer->transform().childCount(), 2);
  auto coins = fs->coinsContainer->GetComponentsInChildren<Coin>(true);
  // Two coins from zone_a and one from zone_b, zone by zone, so index 2 is the first coin of the
  // second zone.
  ASSERT_EQ(coins.size(), 3u);
  ExpectNear(coins[0]->transform()->position(), {0, 1, 10});
  ExpectNear(coins[1]->transform()->position(), {0, 1, 20});
  ExpectNear(coins[2]->transform()->position(), {5, 1, 5});
  // The coin size is given once for the whole section. Checking the second zone's coin shows that
  // it reaches beyond the first group.
  auto* box = coins[2]->GetComponent<dm::BoxCollider>();
  ASSERT_TRUE(box);
  EXPECT_TRUE(box->isTrigger());
  ExpectNear(box->size(), {3, 3, 3});
}

}  // namespace
