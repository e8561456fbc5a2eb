/*
 * Every sleep is recorded and moves now forward at once; any socket wait fails the test and
 * reports nothing readable.
 */
#include "ManualClock.h"

#include <gtest/gtest.h>

void ManualClock::SleepMs(uint32_t ms) {
  sleeps.push_back(ms);
  now += ms;
}

bool ManualClock::WaitReadable(int fd, uint32_t ms) {
  ADD_FAILURE() << "a wait of " << ms << " ms on socket " << fd << " where the code should wait on no socket";
  return false;
}
