/*
 * NowMs is kStartMs plus the real time since construction plus every skipped part. SleepMs either
 * sleeps for real or adds ms minus realMsPerSkippedSleep_ to skipped_ and sleeps only that
 * remainder.
 */
#include "SkipSleepClock.h"

#include <thread>

#include "PollReadable.h"

namespace {
constexpr uint32_t kStartMs = 1000;
}

SkipSleepClock::SkipSleepClock(uint32_t shortestSkippedMs, uint32_t realMsPerSkippedSleep)
    : shortestSkippedMs_(shortestSkippedMs),
      realMsPerSkippedSleep_(realMsPerSkippedSleep),
      origin_(std::chrono::steady_clock::now()) {}

uint32_t SkipSleepClock::NowMs() {
  const auto elapsed = std::chrono::steady_clock::now() - origin_;
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
  return kStartMs + static_cast<uint32_t>(ms) + skipped_.load();
}

void SkipSleepClock::SleepMs(uint32_t ms) {
  // With (1000, 50), SleepMs(3000) adds 2950 and sleeps 50 ms, while SleepMs(500) sleeps 500 ms.
  // The second test keeps the subtraction below from going negative.
  if (ms < shortestSkippedMs_ || ms <= realMsPerSkippedSleep_) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    return;
  }
  skipped_.fetch_add(ms - realMsPerSkippedSleep_);
  if (realMsPerSkippedSleep_ == 0)
    std::this_thread::yield();
  else
    std::this_thread::sleep_for(std::chrono::milliseconds(realMsPerSkippedSleep_));
}

// Converts ms to microseconds in 64 bits.
bool SkipSleepClock::WaitReadable(int fd, uint32_t ms) { return PollReadable(fd, ms * 1000ull); }
