/*
 * Starts and activates the social SDK when the component is created. Events, purchases and levels
 * are not passed on to it; each call only logs a warning.
 */
#include "state/SocialAnalyticsProvider.h"

#include "platform/social.h"

void SocialAnalyticsProvider::OnCreate() {
  if (dm::Social::IsInitialized()) {
    dm::Social::ActivateApp();
    return;
  }
  dm::Social::Init(
      [] {
        // The state is asked again here, so activation happens only if start-up really succeeded.
        if (dm::Social::IsInitialized())
          dm::Social::ActivateApp();
        else
          dm::Log::Error("Failed to Initialize the social SDK");
      },
      [](bool) {});
  isInitialized = true;
}

void SocialAnalyticsProvider::SendEvent(const std::string& name) {
  dm::Log::Warning("social event not sent: " + name);
}
void SocialAnalyticsProvider::SendPurchase(const std::string& item, float) {
  dm::Log::Warning("social purchase not sent: " + item);
}
void SocialAnalyticsProvider::SendLevel(int level) {
  dm::Log::Warning("social level not sent: " + std::to_string(level));
}
