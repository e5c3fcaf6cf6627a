#include "content/scoring_content.h"

#include <functional>
#include <string>

#include "gameplay/scoring/AirDistanceListener.h"
#include "gameplay/scoring/AirListener.h"
#include "gameplay/scoring/AirScoreListener.h"
#include "gameplay/scoring/BackPedalingListener.h"
#include "gameplay/scoring/BarrelExplodeListener.h"
#include "gameplay/scoring/CrashScoreListener.h"
#include "gameplay/scoring/DamageDoneListener.h"
#include "gameplay/scoring/DerbyWinListener.h"
#include "gameplay/scoring/DestroyObjectListener.h"
#include "gameplay/scoring/DestroyObjectScoreListener.h"
#include "gameplay/scoring/DistanceListener.h"
#include "gameplay/scoring/DriftListener.h"
#include "gameplay/scoring/DriftScoreListener.h"
#include "gameplay/scoring/FallHeightListener.h"
#include "gameplay/scoring/FirstPlaceListener.h"
#include "gameplay/scoring/KillListener.h"
#include "gameplay/scoring/LapLeaderListener.h"
#include "gameplay/scoring/NitroListener.h"
#include "gameplay/scoring/OnlineCoinListener.h"
#include "gameplay/scoring/RaceCompleteListener.h"
#include "gameplay/scoring/SaferideListener.h"
#include "gameplay/scoring/SpeedLineListener.h"
#include "gameplay/scoring/TouchKruppListener.h"
#include "gameplay/scoring/UnderwaterListener.h"
#include "platform/engine.h"

namespace content {

namespace {
template <class T>
void Register(dm::Engine& engine, const std::string& name,
              std::function<void(T&)> setUp = nullptr) {
  const std::string path = "Listeners/" + name;
  if (engine.HasTemplate(path)) return;
  engine.RegisterTemplate(path, [name, setUp] {
    dm::GameObject* go = dm::CreateObject(name);
    T* l = go->AddComponent<T>();
    if (setUp) setUp(*l);
    return go;
  });
}
}  // namespace

void RegisterScoringContent(dm::Engine& engine) {
  Register<AirListener>(engine, "AirListener");
  Register<AirDistanceListener>(engine, "AirDistanceListener");
  Register<DistanceListener>(engine, "DistanceListener");
  Register<BackPedalingListener>(engine, "BackPedalingListener");
  Register<DriftListener>(engine, "DriftListener");
  Register<NitroListener>(engine, "NitroListener");
  Register<UnderwaterListener>(engine, "UnderwaterListener");
  Register<FallHeightListener>(engine, "FallHeightListener",
                               [](FallHeightListener& l) { l.needHeight = 5; });
  Register<SaferideListener>(engine, "SaferideListener");
  Register<AirScoreListener>(engine, "AirScoreListener");
  Register<DriftScoreListener>(engine, "DriftScoreListener");
  Register<CrashScoreListener>(engine, "CrashScoreListener");
  Register<DestroyObjectScoreListener>(engine, "DestroyObjectScoreListener");
  Register<DestroyObjectListener>(engine, "DestroyObjectListener");
  Register<DamageDoneListener>(engine, "DamageDoneListener");
  Register<KillListener>(engine, "KillListener");
  Register<FirstPlaceListener>(engine, "FirstPlaceListener");
  Register<LapLeaderListener>(engine, "LapLeaderListener");
  Register<RaceCompleteListener>(engine, "RaceCompleteListener");
  Register<DerbyWinListener>(engine, "DerbyWinListener",
                             [](DerbyWinListener& l) { l.needPercent = 1; });
  // Derbies won with at most 30% of the health left.
  Register<DerbyWinListener>(engine, "DerbyWinLowHpListener",
                             [](DerbyWinListener& l) { l.needPercent = 0.3f; });
  Register<BarrelExplodeListener>(engine, "BarrelExplodeListener");
  Register<TouchKruppListener>(engine, "TouchKruppListener");
  Register<SpeedLineListener>(engine, "SpeedLineListener");
  Register<OnlineCoinListener>(engine, "OnlineCoinListener");
}

}  // namespace content
