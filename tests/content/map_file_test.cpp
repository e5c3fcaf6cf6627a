// Map files: what the format means (placements on the road and off it, shapes, children), and a
// bad value told in one line that names the file and the field.
#include "content/map_file.h"

#include <cmath>

#include "content/map_builder.h"
#include "platform/camera.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/vehicle.h"
#include "tests/content/content_copy.h"
#include "tests/support/engine_fixture.h"

using nlohmann::json;

namespace {

class MapFileTest : public dmtest::EngineTest {
 protected:
  dmtest::ContentCopy content;
  // The message a bad map file gives.
  std::string ErrorOf(const std::string& name) {
    try {
      content::ReadMapFile(name);
    } catch (const dm::ContentError& e) {
      return e.what();
    }
    return "";
  }
};

// A small arena-like map: a straight road to place by, a box and a prop with a child.
json SmallMap() {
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

void ExpectNear(dm::Vec3 a, dm::Vec3 b) {
  EXPECT_LT(dm::Vec3::Distance(a, b), 1e-3f) << a.x << " " << a.y << " " << a.z;
}

TEST_F(MapFileTest, PlacementsStandWhereTheFileSays) {
  content.Write("Maps/Small", SmallMap());
  content::MapFile map = content::ReadMapFile("Small");
  EXPECT_EQ(map.file, content.File("Maps/Small"));
  {
    dm::BuildBatch batch;
    content::BuildMapWorld(map);
  }
  // On the road: along the centre line (heading +z from the origin), side to the right (+x),
  // up, and ahead along the road's direction.
  dm::GameObject* crate = dm::GameObject::Find("Small/Crate");
  ASSERT_TRUE(crate);
  ExpectNear(crate->transform().position(), {3, 2, 6});
  auto* box = crate->GetComponent<dm::BoxCollider>();
  ASSERT_TRUE(box);
  EXPECT_EQ(box->size(), dm::Vec3(1, 2, 3));
  // Facing along the road, then turned by the rotation.
  ExpectNear(dm::GameObject::Find("Small/Turned")->transform().forward(), {1, 0, 0});
  // A child's position is its parent's space: the crane faces +x, so its hook 2 m ahead is at
  // x + 2.
  dm::GameObject* hook = dm::GameObject::Find("Small/Crane/Hook");
  ASSERT_TRUE(hook);
  ExpectNear(hook->transform().position(), {22, 3, 5});
  EXPECT_TRUE(hook->GetComponent<dm::BoxCollider>()->isTrigger());
  dm::Transform* light = dm::GameObject::Find("Small/Crane")->transform().Find("Light");
  ASSERT_TRUE(light);
  EXPECT_FALSE(light->gameObject()->activeSelf());
  // The fly-over's waypoints, in order.
  ExpectNear(dm::GameObject::Find("CameraWaypoints/CamWP1")->transform().position(), {0, 10, 100});
}

TEST_F(MapFileTest, AClosedRoadWrapsAndAnOpenOneEndsAtItsLength) {
  content::MapFile circuit = content::ReadMapFile("Race_Circuit");
  ASSERT_TRUE(circuit.road);
  const content::Road& r = *circuit.road;
  EXPECT_TRUE(r.closed);
  ExpectNear(r.PointAt(-6), r.PointAt(r.Length() - 6));
  // The shipped circuit closes on itself and its gates sit on it in order.
  ExpectNear(r.PointAt(r.Length()), r.PointAt(0));
  ASSERT_TRUE(circuit.race);
  for (size_t i = 1; i < circuit.race->gates.size(); ++i)
    EXPECT_GT(circuit.race->gates[i].at.along, circuit.race->gates[i - 1].at.along);
  content::MapFile sprint = content::ReadMapFile("Race_Sprint");
  EXPECT_FALSE(sprint.road->closed);
  ExpectNear(sprint.road->PointAt(sprint.road->Length() + 50),
             sprint.road->PointAt(sprint.road->Length()));
}

TEST_F(MapFileTest, ABadValueNamesTheFileAndTheField) {
  struct Case {
    const char* map;
    void (*spoil)(json&);
    const char* field;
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
         j["road"]["pieces"][1] = {{"bend", 30}};
       },
       "road.pieces[1].turn", "is missing"},
      {"Race_Circuit", [](json& j) { j["road"]["pieces"][4]["straight"] = 100; }, "road.pieces",
       "must end where they start"},
      {"Race_Circuit", [](json& j) { j["race"]["gates"] = json::array({j["race"]["gates"][0]}); },
       "race.gates", "at least 2"},
      {"Race_Circuit",
       [](json& j) {
         j["race"]["startSlots"][0]["position"] = {0, 0, 0};
       },
       "race.startSlots[0].position", "can't be given with 'along'"},
      {"Race_Circuit",
       [](json& j) {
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
         j["road"]["ground"]["color"] = {0.3, 0.5};
       },
       "road.ground.color", "[red, green, blue]"},
      {"Race_Sprint", [](json& j) { j["road"]["surface"]["lines"][0]["along"] = 9999; },
       "road.surface.lines[0].along", "must lie on the road"},
      {"Race_Circuit",
       [](json& j) {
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
         auto& route = j["objects"][5]["basin"]["safeRoute"];
         route = json::array({route[0]});
       },
       "objects[5].basin.safeRoute", "at least 2 waypoints"},
      {"Derby_Pit", [](json& j) { j["objects"][6]["volume"] = "lave"; }, "objects[6].volume",
       "must be \"chase\""},
      {"Derby_Pit", [](json& j) { j["objects"][6]["box"]["trigger"] = false; },
       "objects[6].volume", "needs the object's box, as a trigger"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    const std::string resource = std::string("Maps/") + c.map;
    json good = content.Read(resource);
    json bad = good;
    c.spoil(bad);
    content.Write(resource, bad);
    std::string error = ErrorOf(c.map);
    content.Write(resource, good);
    EXPECT_NE(error.find(content.File(resource)), std::string::npos) << error;
    EXPECT_NE(error.find("field '" + std::string(c.field) + "'"), std::string::npos) << error;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << "one line: " << error;
  }
}

// The looks are drawn only: the walls the cars hit stay the boxes they were, and the kerbs'
// colours, the grass, the asphalt and the ramp's paint land where the file says.
TEST_F(MapFileTest, LooksAreDrawnOnlyAndTheCollidersStayAsTheyWere) {
  content::MapFile map = content::ReadMapFile("Race_Circuit");
  ASSERT_TRUE(map.walls);
  ASSERT_EQ(map.walls->colors.size(), 2u);
  {
    dm::BuildBatch batch;
    content::BuildMapWorld(map);
  }
  dm::GameObject* walls = dm::GameObject::Find("Race_Circuit/Walls");
  ASSERT_TRUE(walls);
  size_t pieces = 0;
  for (dm::BoxCollider* b : walls->GetComponentsInChildren<dm::BoxCollider>()) {
    EXPECT_EQ(b->size().x, map.walls->thickness);
    EXPECT_EQ(b->size().y, map.walls->height);
    ++pieces;
  }
  EXPECT_GT(pieces, 200u);
  // The boxes are hidden; one mesh a colour draws them, twelve triangles a piece.
  ASSERT_TRUE(walls->GetComponent<dm::Material>());
  EXPECT_FALSE(walls->GetComponent<dm::Material>()->visible);
  size_t drawn = 0;
  for (size_t c = 0; c < 2; ++c) {
    dm::GameObject* look = dm::GameObject::Find("Race_Circuit/WallLook" + std::to_string(c));
    ASSERT_TRUE(look);
    EXPECT_EQ(dm::Material::Of(look)->color, map.walls->colors[c]);
    drawn += look->GetComponent<dm::MeshFilter>()->sharedMesh->triangles.size() / 36;
    EXPECT_FALSE(look->GetComponent<dm::Collider>());
  }
  EXPECT_EQ(drawn, pieces);
  dm::GameObject* ground = dm::GameObject::Find("Race_Circuit/Ground");
  EXPECT_EQ(dm::Material::Of(ground)->color, *map.ground->color);
  dm::GameObject* road = dm::GameObject::Find("Race_Circuit/Road");
  ASSERT_TRUE(road);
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

}  // namespace
