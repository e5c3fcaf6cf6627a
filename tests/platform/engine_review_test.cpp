// Engine callbacks that start more work from inside themselves.
#include "platform/camera.h"
#include "tests/support/engine_fixture.h"

using namespace dm;

namespace {

std::vector<std::string> g_calls;

// A car body whose OnCreate builds its wheels from another template, then finishes setting
// itself up; its OnEnable relies on that set-up.
class Body : public Component {
 public:
  bool ready = false;
  void OnCreate() override {
    g_calls.push_back("body create begins");
    Instantiate(*Engine::Get().LoadTemplate("Parts/Wheel"),
                &transform()->gameObject()->transform());
    ready = true;
    g_calls.push_back("body create ends");
  }
  void OnEnable() override {
    g_calls.push_back(ready ? "body enable, ready" : "body enable, not ready");
  }
};

class Part : public Component {
 public:
  std::string name;
  explicit Part(std::string n) : name(std::move(n)) {}
  void OnCreate() override { g_calls.push_back(name + " create"); }
  void OnEnable() override { g_calls.push_back(name + " enable"); }
};

class EngineReviewTest : public dmtest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    g_calls.clear();
    engine().RegisterTemplate("Parts/Wheel", [] {
      GameObject* w = CreateObject("Wheel");
      w->AddComponent<Part>("wheel");
      return w;
    });
    engine().RegisterTemplate("Cars/Test", [] {
      GameObject* car = CreateObject("Car");
      car->AddComponent<Body>();
      GameObject* seat = CreateObject("Seat", &car->transform());
      seat->AddComponent<Part>("seat");
      return car;
    });
  }
};

// Inside a template's build, a component's OnEnable comes after its whole OnCreate, even when
// that OnCreate instantiates another template; the rest of the build keeps its order.
TEST_F(EngineReviewTest, OnCreateThatInstantiatesFinishesBeforeItsOwnOnEnable) {
  GameObject* car = Instantiate(*engine().LoadTemplate("Cars/Test"));
  ASSERT_NE(car, nullptr);
  const std::vector<std::string> want = {
      "body create begins", "wheel create", "wheel enable", "body create ends",
      "body enable, ready", "seat create",  "seat enable",
  };
  EXPECT_EQ(g_calls, want);
}

// The main camera is the first made of the enabled ones tagged "MainCamera", whichever was
// switched on last (a garage view turned off and on again stays behind the race camera).
TEST_F(EngineReviewTest, TheMainCameraIsTheFirstMadeAmongTheEnabledOnes) {
  auto make = [](const char* name, const char* tag) {
    GameObject* g = CreateObject(name);
    g->tag = tag;
    return g->AddComponent<Camera>();
  };
  Camera* other = make("Minimap", "Untagged");
  Camera* first = make("RaceCamera", "MainCamera");
  Camera* second = make("GarageCamera", "MainCamera");
  EXPECT_EQ(Camera::main(), first);
  first->SetEnabled(false);
  EXPECT_EQ(Camera::main(), second);
  first->SetEnabled(true);
  EXPECT_EQ(Camera::main(), first);
  second->gameObject()->SetActive(false);
  second->gameObject()->SetActive(true);
  EXPECT_EQ(Camera::main(), first);
  (void)other;
}

}  // namespace
