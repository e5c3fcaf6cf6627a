// The clipboard.
#include <string>

#include "platform/engine.h"

namespace dm {

namespace {
std::string& Text() {
  static std::string text;
  return text;
}
// What was copied belongs to the run that copied it.
const EngineReset kClipboardReset([] { Text().clear(); });
}  // namespace

namespace Clipboard {
void Set(const std::string& t) {
  Text() = t;
}
std::string Get() {
  return Text();
}
}  // namespace Clipboard

}  // namespace dm
