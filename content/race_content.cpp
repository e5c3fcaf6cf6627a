#include "content/race_content.h"

#include "content/map_builder.h"
#include "gameplay/modes/CheckPointsContainer.h"
#include "platform/engine.h"

using namespace dm;

namespace content {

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
  RegisterMaps(engine);
  engine.RegisterTemplate("Race/Checkpoint", [] { return BuildCheckpointEffect(); });
}

}  // namespace content
