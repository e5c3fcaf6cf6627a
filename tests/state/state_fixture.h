// An engine test with the game state's process-wide parts reset: the hub and its catalogues,
// the hooks, and every kit's recorded state.
#pragma once

#include <string>
#include <vector>

#include "platform/ads.h"
#include "platform/analytics.h"
#include "platform/calendar.h"
#include "platform/localization.h"
#include "platform/notifications.h"
#include "platform/social.h"
#include "platform/sound.h"
#include "platform/tween.h"
#include "platform/vehicle.h"
#include "state/AdsManager.h"
#include "state/GameData.h"
#include "state/GameHooks.h"
#include "tests/support/engine_fixture.h"

namespace dmtest {

inline void ResetGameState() {
  GameData::ResetInstance();
  GameHooks::Clear();
  AdsManager::Reset();
  dm::Analytics::Reset();
  dm::Ads::Reset();
  dm::Sound::Reset();
  dm::Localization::Unload();
  dm::Social::Reset();
  dm::Notifications::Reset();
  dm::DailyCalendar::Reset();
  dm::VehicleSettings::Reset();
}

class StateTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ResetGameState();
  }
  void TearDown() override {
    EngineTest::TearDown();
    ResetGameState();
  }
  // Events reported so far with this name, as their JSON texts.
  static std::vector<std::string> Events(const std::string& name) {
    std::vector<std::string> out;
    for (auto& e : dm::Analytics::ReportedEvents())
      if (e.name == name) out.push_back(e.json);
    return out;
  }
};

}  // namespace dmtest
