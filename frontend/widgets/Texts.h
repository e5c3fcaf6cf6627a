// Localised texts for the shared widgets: a broken or missing texts file is reported and the
// key shows in its place, so a popup never fails to open over a content error.
#pragma once

#include <string>

namespace Texts {
std::string Get(const std::string& wordId);
}
