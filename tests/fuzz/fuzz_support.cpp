/*
 * Gives a fuzz target a content folder private to its process and writes each input there as the
 * file a loader will read. WriteContent gets the folder from ContentRoot, which makes it on the
 * first call and registers its removal at exit.
 */
#include "tests/fuzz/fuzz_support.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/engine.h"

namespace dmfuzz {
namespace fs = std::filesystem;

const std::string& ContentRoot() {
  // Never destroyed: the clean-up at exit still needs the name.
  static const std::string* root = [] {
    const char* base = std::getenv("DM_TEST_TMP");
    fs::path dir = fs::path(base && *base ? base : fs::temp_directory_path().string()) /
                   ("dentmoor-fuzz-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(ContentRoot(), ec);
    });
    return new std::string(dir.string());
  }();
  return *root;
}

void WriteContent(const std::string& relativePath, const uint8_t* data, size_t size) {
  fs::path file = fs::path(ContentRoot()) / relativePath;
  fs::create_directories(file.parent_path());
  // The temporary stream closes at the end of this statement, so the bytes are in the file before
  // a loader opens it.
  std::ofstream(file, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  dm::Resources::SetContentRoot(ContentRoot());
}
}  // namespace dmfuzz
