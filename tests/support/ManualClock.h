// Time that moves only when the code under test sleeps or the test sets it;
// every sleep is recorded. Code that should never wait on a socket fails
// the test when it does.
#pragma once

#include <cstdint>
#include <vector>

#include "Clock.h"

class ManualClock final : public Clock {
 public:
  explicit ManualClock(uint32_t startMs = 0) : now(startMs) {}
  uint32_t NowMs() override { return now; }
  void SleepMs(uint32_t ms) override;
  bool WaitReadable(int fd, uint32_t ms) override;

  uint32_t now;
  std::vector<uint32_t> sleeps;  // the length of each sleep, in order
};
