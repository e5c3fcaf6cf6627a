/*
 * Answers a rating prompt from settings: Show counts the call, turns rate.answer into an Option
 * and hands it to the callback, with rate.text, before returning.
 */
#include "platform/rate_prompt.h"

#include "platform/engine.h"

namespace dm {
namespace RatePrompt {

namespace {
int g_shown = 0;
const EngineReset kReset([] { g_shown = 0; });
}  // namespace

// The match is exact, including case, so "Rated" gives no option.
std::optional<Option> ParseOption(std::string_view text) {
  if (text == "rated") return Option::Rated;
  if (text == "native_rated") return Option::NativeRated;
  if (text == "not_now") return Option::NotNow;
  if (text == "never") return Option::Never;
  if (text == "native_failed") return Option::NativeFailed;
  return std::nullopt;
}

bool IsRated(Option option) {
  return option == Option::Rated || option == Option::NativeRated;
}

void Show(Callback onResult) {
  ++g_shown;
  std::string answer = Settings::GetString("rate.answer", "not_now");
  std::optional<Option> option = ParseOption(answer);
  if (!option) {
    Log::Alert("setting rate.answer: unknown answer '" + answer + "', taken as not_now");
    option = Option::NotNow;
  }
  // Logs the setting as typed, so an unknown answer appears here even though the callback receives
  // NotNow.
  Log::Info("rate prompt shown: " + answer);
  if (onResult) onResult(*option, Settings::GetString("rate.text", ""));
}

int ShownCount() {
  return g_shown;
}
void Reset() {
  g_shown = 0;
}

}  // namespace RatePrompt
}  // namespace dm
