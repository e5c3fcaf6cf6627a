// The rate prompt kit: asks the player to rate the game and reports the answer. The answer is
// decided by the setting "rate.answer" (a person or a test picks it):
//   "rated"         rated in the prompt
//   "native_rated"  sent on to the system's review flow, which reported a review
//   "not_now"       (default) closed for now
//   "never"         asked never to be asked again
//   "native_failed" the system's review flow could not be shown
// and "rate.text" is the feedback text that comes with it. The answer is reported inside Show.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace dm {
namespace RatePrompt {
enum class Option { Rated, NativeRated, NotNow, Never, NativeFailed };
using Callback = std::function<void(Option option, const std::string& text)>;

// Shows the prompt; onResult (optional) gets the answer. An unknown "rate.answer" is reported
// once as an alert naming the setting and counts as "not_now".
void Show(Callback onResult = nullptr);
// True for the answers that mean the player rated the game.
bool IsRated(Option option);
std::optional<Option> ParseOption(std::string_view text);
// Prompts shown in this process.
int ShownCount();
void Reset();
}  // namespace RatePrompt
}  // namespace dm
