// The resource loader over content/: data files by path, and folders in a stable order.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "platform/engine.h"

namespace fs = std::filesystem;

namespace dm {

namespace {
// The root lives inside a function so it is built on first use, even if that comes during static
// initialization.
std::string& ContentRootRef() {
  static std::string root = "content";
  return root;
}
// Parts are compared whole, so "a/../b" is refused while "a..b" passes.
bool SafeResourcePath(const std::string& p) {
  if (p.empty() || p[0] == '/' || p.find('\\') != std::string::npos) return false;
  for (auto& part : fs::path(p))
    if (part == "..") return false;
  return true;
}
}  // namespace

namespace Resources {
void SetContentRoot(const std::string& dir) {
  ContentRootRef() = dir;
}
const std::string& ContentRoot() {
  return ContentRootRef();
}

std::string Resolve(const std::string& path) {
  if (!SafeResourcePath(path)) return {};
  fs::path base = fs::path(ContentRoot()) / path;
  // Order matters: for "units/orc", orc.json wins over orc.txt, and the bare name comes last so a
  // caller may also give the full file name.
  for (const char* ext : {".json", ".txt", ""}) {
    fs::path p = base;
    p += ext;
    // With an error code, a path that can't be examined counts as not found instead of throwing.
    std::error_code ec;
    if (fs::is_regular_file(p, ec)) return p.string();
  }
  return {};
}

bool Exists(const std::string& path) {
  return !Resolve(path).empty();
}

std::string LoadText(const std::string& path) {
  std::string file = Resolve(path);
  if (file.empty())
    throw ContentError("content file '" + path + "' is missing (looked in " + ContentRoot() + ")");
  std::ifstream f(file, std::ios::binary);
  if (!f) throw ContentError("content file '" + file + "' can't be read");
  std::ostringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

std::vector<std::string> ListFolder(const std::string& folder, bool recursive) {
  std::vector<std::string> out;
  if (!SafeResourcePath(folder)) return out;
  fs::path base = fs::path(ContentRoot()) / folder;
  std::error_code ec;
  if (!fs::is_directory(base, ec)) return out;
  auto add = [&](const fs::directory_entry& e) {
    if (!e.is_regular_file()) return;
    // Names are relative to the content root and lose their extension, so each can be handed back
    // to Resolve.
    fs::path rel = fs::relative(e.path(), ContentRoot());
    rel.replace_extension();
    out.push_back(rel.generic_string());
  };
  if (recursive) {
    for (auto& e : fs::recursive_directory_iterator(base, ec)) add(e);
  } else {
    for (auto& e : fs::directory_iterator(base, ec)) add(e);
  }
  std::sort(out.begin(), out.end());
  // Two files that differ only in extension leave the same name twice; unique drops neighbours
  // only, hence the sort first.
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}
}  // namespace Resources

}  // namespace dm
