// Developer probe of the player car's meshes: logs vertex counts or reads the vertices of each
// mesh component, of its own copy or of the shared mesh, by `mode`.
#pragma once

#include <vector>

#include "platform/engine.h"
#include "platform/render.h"
#include "platform/ui.h"

class TestRAM : public dm::Component, public dm::ui::ClickHandler {
 public:
  struct MeshInfo {
    dm::Ref<dm::MeshFilter> mf;
    std::vector<dm::Vec3> vertices;
  };
  // 0: log the own copy's vertex count (making the copy); 1: log the shared mesh's; 4: read the
  // own copy's vertices into the record; 5: the shared mesh's; 6: the own copy's into a list
  // that is dropped. Other modes do nothing.
  int mode = 0;
  std::vector<MeshInfo> meshInfos;

  void OnClick() override;
};
