#include <gtest/gtest.h>

#include "platform/engine.h"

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
  ::testing::InitGoogleTest(&argc, argv);
  // Tests never write to the user's data folder, never open links and keep the log quiet
  // unless they capture it.
  dm::Settings::Set("app.open_links", "0");
  dm::Application::SetHeadless(true);
  dm::Resources::SetContentRoot(DENTMOOR_CONTENT_DIR);
  return RUN_ALL_TESTS();
}
