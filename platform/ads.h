// The advertising kit: rewarded videos from a simulated provider. Its behaviour is set by
// settings, so a test or a person can drive every path:
//   "ads.init_ok"   initialisation succeeds (default 1)
//   "ads.available" a rewarded video is ready (default 1)
//   "ads.watched"   a shown video is watched to the end (default 1)
//   "ads.delay"     real seconds a shown video lasts before its completion (default 0: the
//                   completion runs inside the show call)
// Completions always run on the main thread, from the frame loop when delayed.
#pragma once

#include <functional>

namespace dm {
namespace Ads {
void Initialize(std::function<void(bool ok)> done);
bool IsInitialized();
bool IsRewardedVideoAvailable();
// Shows a rewarded video; `done` gets whether it was watched. Refused (done(false) at once)
// while another video is still showing or when none is available.
void ShowRewardedVideo(std::function<void(bool watched)> done);
bool IsShowing();
// Videos shown so far in this process.
int ShownCount();
void Reset();
}  // namespace Ads
}  // namespace dm
