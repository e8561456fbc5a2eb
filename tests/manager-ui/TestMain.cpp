// The GUI tests run on the offscreen platform inside the manager's own
// application object, so errors reach the same error box as in the program.
#include <gtest/gtest.h>

#include "VarnelApplication.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  VarnelApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
