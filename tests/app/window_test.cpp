// A real window under a virtual X server: it opens, draws frames, takes keys and clicks
// injected through SDL's event queue, and closes cleanly.
#include <SDL.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/camera.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "tests/support/engine_fixture.h"

namespace {

using namespace dm;

// Starts Xvfb on a free display when the machine has no display of its own.
class VirtualDisplay {
 public:
  VirtualDisplay() {
    // A display that is already there is used as it is. pid_ stays -1 on this path, so Stop()
    // neither kills anything nor clears DISPLAY.
    const char* d = std::getenv("DISPLAY");
    if (d && *d) {
      ok_ = true;
      return;
    }
    const char* bin = "/usr/bin/Xvfb";
    if (!std::filesystem::exists(bin)) {
      why_ = "no display and no Xvfb (Debian: xvfb)";
      return;
    }
    // The first number tried depends on the process id, so test processes running side by side
    // tend to start at different displays: id 1234 gives 90 + 34 = 124. The search goes up from
    // there to 199 at most.
    for (int n = 90 + getpid() % 50; n < 200 && !ok_; ++n) {
      std::string sock = "/tmp/.X11-unix/X" + std::to_string(n);
      // Either the socket or the lock file marks a number as taken, so the next one is tried.
      if (std::filesystem::exists(sock) ||
          std::filesystem::exists("/tmp/.X" + std::to_string(n) + "-lock"))
        continue;
      std::string name = ":" + std::to_string(n);
      pid_ = fork();
      if (pid_ == 0) {
        // execl returns only when it fails. _exit then ends the child at once, without running the
        // exit handlers and buffer flushes it inherited from the test process.
        execl(bin, bin, name.c_str(), "-screen", "0", "1280x800x24", "-nolisten", "tcp",
              static_cast<char*>(nullptr));
        _exit(127);
      }
      // The socket shows that the server has come up. The wait is at most 100 times 50 ms, about 5
      // seconds for each number.
      for (int i = 0; i < 100 && !std::filesystem::exists(sock); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      if (std::filesystem::exists(sock)) {
        // Set in this process's own environment, so it has to happen before the render server
        // opens its window.
        setenv("DISPLAY", name.c_str(), 1);
        ok_ = true;
      } else {
        Stop();
      }
    }
    if (!ok_ && why_.empty()) why_ = "Xvfb did not start";
  }
  ~VirtualDisplay() { Stop(); }
  bool ok() const { return ok_; }
  const std::string& why() const { return why_; }

 private:
  void Stop() {
    // The guard matters because kill with -1 would signal every process this one may signal.
    // Waiting after the signal reaps the child, and resetting pid_ lets the destructor call this
    // again after a failed start.
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
      unsetenv("DISPLAY");
    }
    pid_ = -1;
  }
  pid_t pid_ = -1;
  bool ok_ = false;
  std::string why_;
};

class Clicks : public Component, public ui::ClickHandler {
 public:
  int n = 0;
  void OnClick() override { ++n; }
};

class Window : public dmtest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    display_ = std::make_unique<VirtualDisplay>();
    // A skip returns from SetUp and the test body does not run, but TearDown still does, so it
    // must cope with server_ being null.
    if (!display_->ok()) GTEST_SKIP() << display_->why();
    RenderOptions o;
    o.backend = RenderBackend::Window;
    o.width = 640;
    o.height = 360;
    o.vsync = false;
    std::string why;
    server_ = RenderServer::Create(o, &why);
    if (!server_) GTEST_SKIP() << "no window here: " << why;
    engine().SetRenderer(server_.get());
  }
  void TearDown() override {
    // The window goes before the display it is drawn on. The screen size is static and outlives
    // the fixture, so it is set back from 640x360 for the tests that follow.
    server_.reset();
    display_.reset();
    Screen::SetSize(1280, 720);
    EngineTest::TearDown();
  }
  void Push(Uint32 type, SDL_Keycode key) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = key;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    SDL_PushEvent(&e);
  }
  void PushMouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    SDL_PushEvent(&e);
  }
  // One frame as the game's loop runs it: events first, then the frame.
  bool Frame() {
    // The events' answer is kept until the step is done, so the frame that receives the quit event
    // is still stepped.
    bool open = server_->PumpEvents();
    engine().Step();
    return open;
  }
  std::unique_ptr<VirtualDisplay> display_;
  std::unique_ptr<RenderServer> server_;
};

TEST_F(Window, OpensDrawsTakesKeysAndClicksAndCloses) {
  EXPECT_EQ(Screen::width(), 640);
  EXPECT_EQ(Screen::height(), 360);
  GameObject* cam = CreateObject("MainCamera");
  cam->tag = "MainCamera";
  cam->AddComponent<Camera>();
  GameObject* root = CreateObject("UI");
  root->AddComponent<ui::Root>();
  GameObject* button = CreateObject("Button", &root->transform());
  auto* sprite = button->AddComponent<ui::Sprite>();
  sprite->width = sprite->height = 200;
  sprite->color = Color{1, 0, 0, 1};
  button->AddComponent<ui::HitArea>();
  auto* clicks = button->AddComponent<Clicks>();

  for (int i = 0; i < 3; ++i) ASSERT_TRUE(Frame());
  Image img = server_->ReadFrame();
  ASSERT_EQ(img.width, 640);
  Color sky = img.GetPixel(320, 350), centre = img.GetPixel(320, 180);
  EXPECT_GT(sky.b, sky.r) << "the window shows the sky";
  EXPECT_GT(centre.r, 0.9f) << "and the UI over it";

  // Keys: held while down, an edge in the frame they arrive.
  Push(SDL_KEYDOWN, SDLK_w);
  Push(SDL_KEYDOWN, SDLK_LSHIFT);
  // Pumping and stepping are split here instead of calling Frame(), because the step ends the
  // key-down edge and GetKeyDown has to be read before it.
  server_->PumpEvents();
  EXPECT_TRUE(Input::GetKey("w"));
  EXPECT_TRUE(Input::GetKeyDown("w"));
  EXPECT_TRUE(Input::GetKey("left shift"));
  engine().Step();
  EXPECT_TRUE(Input::GetKey("w"));
  EXPECT_FALSE(Input::GetKeyDown("w"));
  Push(SDL_KEYUP, SDLK_w);
  ASSERT_TRUE(Frame());
  EXPECT_FALSE(Input::GetKey("w"));

  // A click in the middle of the window lands on the button (window y runs down).
  PushMouse(SDL_MOUSEBUTTONDOWN, 320, 180);
  // Press and release arrive in the same pump, and together they must count as exactly one click.
  PushMouse(SDL_MOUSEBUTTONUP, 320, 180);
  ASSERT_TRUE(Frame());
  EXPECT_EQ(clicks->n, 1);
  PushMouse(SDL_MOUSEBUTTONDOWN, 20, 20);
  PushMouse(SDL_MOUSEBUTTONUP, 20, 20);
  ASSERT_TRUE(Frame());
  EXPECT_EQ(clicks->n, 1) << "a click beside it does nothing";

  // Closing the window ends the loop.
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  EXPECT_FALSE(Frame());
}

}  // namespace
