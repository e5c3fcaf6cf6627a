#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/engine.h"

#if defined(__SANITIZE_ADDRESS__)
#define DM_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DM_TEST_ASAN 1
#endif
#endif
#ifdef DM_TEST_ASAN
#include <sanitizer/lsan_interface.h>
#endif

// What the leak checker of the sanitizer builds leaves out: memory the system's GL, window and
// sound libraries keep for the whole process (Mesa's compiler and JIT, the X and ALSA
// configuration, the SDL video driver). None of it is ours to free. (Here, beside main, so
// every test program links it.)
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libOSMesa.so\n"
         "leak:libgallium\n"
         "leak:libLLVM\n"
         "leak:swrast_dri.so\n"
         "leak:libGLX_mesa.so\n"
         "leak:libGLX.so\n"
         "leak:libGLdispatch.so\n"
         "leak:libglapi.so\n"
         "leak:libGL.so\n"
         "leak:libX11.so\n"
         "leak:libxcb\n"
         "leak:libSDL2\n"
         "leak:libdbus\n"
         "leak:libopenal.so\n"
         "leak:libasound.so\n"
         "leak:libfontconfig.so\n";
}

int main(int argc, char** argv) {
  // Mesa's software rasteriser draws on the calling thread: no worker threads for the leak
  // checker to stop (its tracer can crash on them) and the same picture.
  setenv("LP_NUM_THREADS", "0", 0);
  ::testing::InitGoogleTest(&argc, argv);
  // Tests never write to the user's data folder, never open links and keep the log quiet
  // unless they capture it.
  dm::Settings::Set("app.open_links", "0");
  dm::Application::SetHeadless(true);
  dm::Resources::SetContentRoot(DENTMOOR_CONTENT_DIR);
  const int failed = RUN_ALL_TESTS();
#ifdef DM_TEST_ASAN
  // The leak check runs here, while the GL library's worker threads are idle, rather than at
  // exit, where it would stop the world while those threads are being torn down (the checker's
  // own tracer can crash on that). A leak still ends the program with the checker's report.
  __lsan_do_leak_check();
#endif
  return failed;
}
