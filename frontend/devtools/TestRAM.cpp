#include "frontend/devtools/TestRAM.h"

#include "platform/vehicle.h"

void TestRAM::OnClick() {
  dm::VehicleSceneManager* scene = dm::VehicleSceneManager::Instance();
  dm::VehicleController* car = scene ? scene->activePlayerVehicle.get() : nullptr;
  if (!car) return;  // no car to probe
  std::vector<dm::MeshFilter*> filters = car->GetComponentsInChildren<dm::MeshFilter>(true);
  // The records are made once; a car changed since (a record whose mesh is gone, or another
  // count) is recorded afresh instead of read past its end.
  bool stale = meshInfos.size() != filters.size();
  for (size_t i = 0; !stale && i < meshInfos.size(); ++i)
    stale = meshInfos[i].mf.get() != filters[i];
  if (meshInfos.empty() || stale) {
    meshInfos.clear();
    for (dm::MeshFilter* mf : filters) meshInfos.push_back({mf, {}});
  }
  for (MeshInfo& info : meshInfos) {
    dm::MeshFilter* mf = info.mf.get();
    if (!mf) continue;
    const dm::Mesh* shared = mf->sharedMesh.get();
    switch (mode) {
      case 0:
        dm::Log::Info(std::to_string(mf->mesh().vertexCount()));
        break;
      case 1:
        dm::Log::Info(std::to_string(shared ? shared->vertexCount() : 0));
        break;
      case 4:
        info.vertices = mf->mesh().vertices;
        break;
      case 5:
        info.vertices = shared ? shared->vertices : std::vector<dm::Vec3>{};
        break;
      case 6: {
        std::vector<dm::Vec3> dropped = mf->mesh().vertices;
        (void)dropped;
        break;
      }
      default:
        break;
    }
  }
}
