/*
 * Assembles a standing figure from boxes on a small hierarchy of joints and registers the function
 * that builds it as a template. Each limb hangs from its parent's joint, so turning or moving a
 * joint carries everything below it. All the boxes share one suit material, which lives on a child
 * of the figure.
 */
#include "content/driver_figure.h"

#include "content/car_body.h"
#include "platform/animation.h"
#include "platform/render.h"

using namespace dm;

namespace content {

namespace {

// The position is relative to the parent, so heights add up along the chain.
GameObject* Part(const char* name, GameObject* parent, Vec3 at) {
  GameObject* go = CreateObject(name, &parent->transform());
  go->transform().SetLocalPosition(at);
  return go;
}

}  // namespace

GameObject* BuildStandingDriver() {
  GameObject* figure = CreateObject("Maneken");
  figure->AddComponent<Animator>();
  // The suit of the driver seated in every car.
  GameObject* holder = CreateObject("Materials", &figure->transform());
  auto* suit = CreateObject("Driver", &holder->transform())->AddComponent<Material>();
  suit->shader = "Standard";
  suit->color = {0.2f, 0.25f, 0.3f, 1};
  std::vector<Ref<Material>> look{suit};

  // Sizes as the seated figure's, stood up: legs of 0.85 m under the pelvis.
  GameObject* pelvis = Part("Pelvis", figure, {0, 0.95f, 0});
  DrawAsBox(pelvis, {0.35f, 0.2f, 0.25f}, {}, look);
  GameObject* spine = Part("Spine", pelvis, {0, 0.1f, 0});
  GameObject* bodyMesh = Part("BodyMesh", spine, {0, 0.22f, 0});
  DrawAsBox(bodyMesh, {0.4f, 0.45f, 0.22f}, {}, look);
  GameObject* head = Part("Head", spine, {0, 0.6f, 0});
  GameObject* helmet = Part("Helmet", head, {0, 0.02f, 0});
  DrawAsBox(helmet, {0.28f, 0.28f, 0.3f}, {}, look);
  for (int i = 0; i < 2; ++i) {
    // Mirrors the x offsets: -1 for the left limbs, +1 for the right.
    float side = i == 0 ? -1.0f : 1.0f;
    GameObject* leg = Part(i == 0 ? "Leg_L" : "Leg_R", pelvis, {0.1f * side, -0.1f, 0});
    DrawAsBox(leg, {0.15f, 0.85f, 0.15f}, {0, -0.425f, 0}, look);
    // Arms hang at the sides.
    GameObject* arm = Part(i == 0 ? "UpperArm_L" : "UpperArm_R", spine, {0.27f * side, 0.4f, 0});
    // Each box is centred half its length below its joint, so the next joint starts where it ends:
    // shoulder at 1.45, elbow at 1.15, wrist at 0.87.
    DrawAsBox(arm, {0.1f, 0.3f, 0.1f}, {0, -0.15f, 0}, look);
    GameObject* forearm = Part(i == 0 ? "Forearm_L" : "Forearm_R", arm, {0, -0.3f, 0});
    DrawAsBox(forearm, {0.09f, 0.28f, 0.09f}, {0, -0.14f, 0}, look);
    GameObject* hand = Part(i == 0 ? "Hand_L" : "Hand_R", forearm, {0, -0.28f, 0});
    DrawAsBox(hand, {0.08f, 0.1f, 0.1f}, {0, -0.05f, 0}, look);
  }
  return figure;
}

void RegisterDriverFigure(Engine& engine) {
  // Hands over a builder rather than a finished figure.
  engine.RegisterTemplate("Characters/Maneken", [] { return BuildStandingDriver(); });
}

}  // namespace content
