// Time that moves only when someone sleeps or waits on it. Sleeps return at
// once; a wait on a socket lasts its real length and moves the clock by that
// length only when it ends with nothing to read, so time-outs measured between
// packets pass only while the peer is silent, however busy the machine.
#pragma once

#include <atomic>
#include <cstdint>

#include "Clock.h"

class VirtualClock final : public Clock {
 public:
  explicit VirtualClock(uint32_t startMs = 0) : now_(startMs) {}
  uint32_t NowMs() override { return now_.load(); }
  void SleepMs(uint32_t ms) override;
  bool WaitReadable(int fd, uint32_t ms) override;
  int Sleeps() const { return sleeps_.load(); }

 private:
  std::atomic<uint32_t> now_;
  std::atomic<int> sleeps_{0};
};
