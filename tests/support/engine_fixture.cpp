/*
 * Gives each engine test its own surroundings and removes them afterwards. SetUp puts settings,
 * input, random seed, folder and preferences in place before it makes the engine, and TearDown
 * destroys the engine before closing what it ran on.
 */
#include "tests/support/engine_fixture.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>

namespace dmtest {

std::string TempDir(const std::string& tag) {
  static std::atomic<int> counter{0};
  const char* base = std::getenv("DM_TEST_TMP");
  std::filesystem::path root =
      base && *base ? base : std::filesystem::temp_directory_path() / "dentmoor-tests";
  // Process id and counter keep parallel programs and repeated tags apart, as in data-4711-0; a
  // leftover folder of the same name is emptied first.
  std::filesystem::path dir =
      root / (tag + "-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir.string();
}

LogCapture::LogCapture() {
  dm::Log::SetSink([this](dm::Log::Level l, std::string_view m) {
    lines_.emplace_back(m);
    if (l == dm::Log::Level::Alert) ++alerts_;
  });
}
LogCapture::~LogCapture() {
  // The sink captured this object, so it must be gone before lines_ is destroyed.
  dm::Log::SetSink(nullptr);
}
bool LogCapture::Contains(const std::string& needle) const {
  for (auto& l : lines_)
    if (l.find(needle) != std::string::npos) return true;
  return false;
}

void EngineTest::SetUp() {
  dm::Settings::Clear();
  dm::Settings::Set("app.open_links", "0");
  dm::Input::Reset();
  dm::Random::InitState(1);
  dm::WallClock::Set(nullptr);
  dm::Application::ClearOpenedUrls();
  dataDir_ = TempDir("data");
  dm::Application::Configure(dataDir_, "default");
  dm::Prefs::OpenInMemory();
  engine_ = std::make_unique<dm::Engine>(dm::MakeVirtualClock());
}

void EngineTest::TearDown() {
  engine_.reset();
  dm::Prefs::Close();
  dm::Log::SetSink(nullptr);
  dm::Log::SetEnabled(true);
  std::filesystem::remove_all(dataDir_);
}

void EngineTest::Frames(int n) {
  for (int i = 0; i < n; ++i) engine_->Step();
}

}  // namespace dmtest
