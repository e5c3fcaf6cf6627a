// Local notifications: the kit records what it was asked to schedule (a desktop has no
// notification centre to hand them to).
#pragma once

#include <string>
#include <vector>

namespace dm {
namespace Notifications {
struct Scheduled {
  std::string title, body;
  double delaySeconds = 0;
  std::string smallIcon, largeIcon;
};
void Initialize();
bool IsInitialized();
// Ignored (false) before Initialize.
bool Schedule(const std::string& title, const std::string& body, double delaySeconds,
              const std::string& smallIcon, const std::string& largeIcon);
const std::vector<Scheduled>& ScheduledList();
void Reset();
}  // namespace Notifications
}  // namespace dm
