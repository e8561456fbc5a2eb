// Real time, except that every sleep of at least shortestSkippedMs skips
// ahead at once: waits that sleep (the reboot wait) pass fast, while shorter
// sleeps, the waits on a socket and the time-outs measured between packets
// keep their real length. A skipped sleep still takes realMsPerSkippedSleep
// of real time, for a peer that needs some real time to pass meanwhile (a
// simulated device's reboot).
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

#include "Clock.h"

class SkipSleepClock final : public Clock {
 public:
  explicit SkipSleepClock(uint32_t shortestSkippedMs = 0, uint32_t realMsPerSkippedSleep = 0);
  uint32_t NowMs() override;
  void SleepMs(uint32_t ms) override;
  bool WaitReadable(int fd, uint32_t ms) override;

 private:
  const uint32_t shortestSkippedMs_;
  const uint32_t realMsPerSkippedSleep_;
  const std::chrono::steady_clock::time_point origin_;
  std::atomic<uint32_t> skipped_{0};
};
