// Real time sped up: every real millisecond counts as `factor` on this clock,
// and sleeps and waits are shortened the same way.
#pragma once

#include <chrono>
#include <cstdint>

#include "Clock.h"

class ScaledClock final : public Clock {
 public:
  explicit ScaledClock(uint32_t factor, uint32_t startMs = 1000);
  uint32_t NowMs() override;
  void SleepMs(uint32_t ms) override;
  bool WaitReadable(int fd, uint32_t ms) override;

 private:
  uint32_t factor_;
  uint32_t startMs_;
  std::chrono::steady_clock::time_point origin_;
};
