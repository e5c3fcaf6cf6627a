// The online derby manager: the derby manager with the waiting, readiness, start, arena and
// countdown steps of a room. A classic derby starts for everyone when the master client sees a
// full room of ready cars; a deathmatch starts on every client's first frame.
#pragma once

#include <vector>

#include "gameplay/modes/DerbyManager.h"
#include "platform/network.h"

class DerbyManagerOnline : public DerbyManager {
 public:
  std::vector<dm::Ref<dm::NetworkView>> views;
  std::vector<dm::Ref<dm::NetworkView>> carViews;

  void CheckReady() override;
  void StartDerbyClassicOnline() override;
  void WaitPreparing() override;
  void PrepareDerby() override;
  void StartCountDown() override;
  void UpdateDerbyInfos() override;
  void AddDerbyInfos() override;
  void BrakeInputOnStart() override;

 private:
  void RefreshViews();
  bool preparing_ = false;
};
