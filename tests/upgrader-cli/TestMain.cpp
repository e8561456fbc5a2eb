/*
 * Runs every test, after re-executing in a private network namespace when possible.
 */
#include <gtest/gtest.h>

#include "CliRun.h"

int main(int argc, char** argv) {
  ReexecInPrivateNetwork(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
