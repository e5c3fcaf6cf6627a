// A copy of the game's content in a temp folder that a test may change file by file; the
// resource root points at it while the copy lives.
#pragma once

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/data.h"
#include "platform/engine.h"
#include "tests/support/engine_fixture.h"

namespace dmtest {

class ContentCopy {
 public:
  ContentCopy() : old_(dm::Resources::ContentRoot()), dir_(TempDir("content")) {
    std::filesystem::copy(DENTMOOR_CONTENT_DIR, dir_, std::filesystem::copy_options::recursive);
    dm::Resources::SetContentRoot(dir_);
  }
  ~ContentCopy() {
    dm::Resources::SetContentRoot(old_);
    std::filesystem::remove_all(dir_);
  }
  ContentCopy(const ContentCopy&) = delete;
  ContentCopy& operator=(const ContentCopy&) = delete;

  const std::string& dir() const { return dir_; }
  // The file behind a resource path ("Maps/Race_Circuit").
  std::string File(const std::string& resource) const { return dir_ + "/" + resource + ".json"; }
  nlohmann::json Read(const std::string& resource) const {
    return nlohmann::json::parse(std::ifstream(File(resource)));
  }
  void Write(const std::string& resource, const nlohmann::json& j) const {
    std::ofstream(File(resource)) << j.dump(2);
  }
  // Changes one file in place.
  void Patch(const std::string& resource, const std::function<void(nlohmann::json&)>& change) {
    nlohmann::json j = Read(resource);
    change(j);
    Write(resource, j);
  }
  void Remove(const std::string& resource) const { std::filesystem::remove(File(resource)); }

 private:
  std::string old_, dir_;
};

}  // namespace dmtest
