// Shared by the fuzz targets: a content folder of their own, where each input is written as
// the file a loader reads, so the loaders run exactly as in the game.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace dmfuzz {
// The folder (made on first use, removed at exit), set as the content root.
const std::string& ContentRoot();
// Writes the input as ContentRoot()/relativePath and sets the content root again.
void WriteContent(const std::string& relativePath, const uint8_t* data, size_t size);
}  // namespace dmfuzz
