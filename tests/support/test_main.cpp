#include <gtest/gtest.h>

#include "platform/engine.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Tests never write to the user's data folder, never open links and keep the log quiet
  // unless they capture it.
  dm::Settings::Set("app.open_links", "0");
  dm::Application::SetHeadless(true);
  dm::Resources::SetContentRoot(DENTMOOR_CONTENT_DIR);
  return RUN_ALL_TESTS();
}
