// The frame clocks: the virtual one of headless runs and tests, and the machine's.
#include <chrono>
#include <memory>
#include <thread>

#include "platform/engine.h"

namespace dm {

namespace {
// Two sources of frame length behind one interface: the first returns a fixed step, without
// waiting or keeping state; the second sleeps to hold the frame rate and returns the seconds
// measured since its previous call.
class VirtualClock : public FrameClock {
 public:
  double NextFrame(int fps) override { return 1.0 / (fps > 0 ? fps : 60); }
};

class RealClock : public FrameClock {
 public:
  RealClock() : last_(std::chrono::steady_clock::now()) {}
  double NextFrame(int fps) override {
    using namespace std::chrono;
    if (fps > 0) {
      // Counted from the last frame's time, so work done since then shortens the sleep.
      auto next = last_ + duration_cast<steady_clock::duration>(duration<double>(1.0 / fps));
      std::this_thread::sleep_until(next);
    }
    auto now = steady_clock::now();
    double dt = duration<double>(now - last_).count();
    last_ = now;
    return dt;
  }

 private:
  std::chrono::steady_clock::time_point last_;
};
}  // namespace

std::unique_ptr<FrameClock> MakeVirtualClock() {
  return std::make_unique<VirtualClock>();
}
std::unique_ptr<FrameClock> MakeRealClock() {
  return std::make_unique<RealClock>();
}

}  // namespace dm
