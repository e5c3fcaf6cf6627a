// A fresh engine on the virtual clock for each test, with settings, preferences, input and the
// log reset, and a private data folder.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/engine.h"

namespace dmtest {

// A unique empty folder under the build's test-tmp folder (or the system temp folder).
std::string TempDir(const std::string& tag);

// Collects log lines while alive.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  const std::vector<std::string>& lines() const { return lines_; }
  bool Contains(const std::string& needle) const;
  size_t CountAlerts() const { return alerts_; }

 private:
  std::vector<std::string> lines_;
  size_t alerts_ = 0;
};

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Steps n frames of the virtual clock.
  void Frames(int n);
  dm::Engine& engine() { return *engine_; }
  std::string dataDir_;
  std::unique_ptr<dm::Engine> engine_;
};

}  // namespace dmtest
