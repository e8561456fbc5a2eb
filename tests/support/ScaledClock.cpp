/*
 * Maps real steady time onto a faster clock. NowMs multiplies the real microseconds since
 * construction by factor and adds startMs. Sleeps and socket waits divide the asked milliseconds
 * by factor to get real microseconds.
 */
#include "ScaledClock.h"

#include <thread>

#include "PollReadable.h"

ScaledClock::ScaledClock(uint32_t factor, uint32_t startMs)
    : factor_(factor), startMs_(startMs), origin_(std::chrono::steady_clock::now()) {}

uint32_t ScaledClock::NowMs() {
  const auto elapsed = std::chrono::steady_clock::now() - origin_;
  const auto us = std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count();
  // For example, factor 10, startMs 1000 and 250 ms real (250000 us) give 1000 + 2500 = 3500; the
  // uint32_t result wraps at 2^32.
  return startMs_ + static_cast<uint32_t>(us * factor_ / 1000);
}

void ScaledClock::SleepMs(uint32_t ms) {
  // Computed in 64 bits so that ms * 1000 cannot overflow; for example, 100 ms at factor 10 sleeps
  // 10000 us of real time.
  std::this_thread::sleep_for(std::chrono::microseconds(ms * 1000ull / factor_));
}

bool ScaledClock::WaitReadable(int fd, uint32_t ms) { return PollReadable(fd, ms * 1000ull / factor_); }
