#include "frontend/hud/InGameNotifications.h"

dm::Ref<InGameNotifications> InGameNotifications::Instance;
void InGameNotifications::ShowDaily() {}
void InGameNotifications::ShowBonus() {}
void InGameNotifications::ShowKills(int /*amount*/, int /*reward*/) {}
void InGameNotifications::ShowCoins(const std::string& /*total*/, int /*reward*/) {}
void InGameNotifications::ShowCommon(const std::string& /*s*/) {}
void InGameNotifications::ShowDestroyed(const std::string& /*who*/, const std::string& /*by*/) {}
void InGameNotifications::Replay(dm::GameObject* /*notice*/) {}
void InGameNotifications::OnCreate() {}
