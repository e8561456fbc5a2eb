// Clocks for running the upgrader's waits fast.
#pragma once

#include <poll.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

#include "Clock.h"

// Waits in real time until fd has something to read, for at most
// microseconds; true when it has.
inline bool PollReadable(int fd, uint64_t microseconds) {
  pollfd p{fd, POLLIN, 0};
  timespec timeout{static_cast<time_t>(microseconds / 1000000),
                   static_cast<long>(microseconds % 1000000) * 1000};
  return ppoll(&p, 1, &timeout, nullptr) > 0;
}

// Real time sped up: every real millisecond counts as `factor` on this clock,
// and sleeps and waits are shortened the same way.
class ScaledClock final : public Clock {
 public:
  explicit ScaledClock(uint32_t factor, uint32_t startMs = 1000)
      : factor_(factor), startMs_(startMs), origin_(std::chrono::steady_clock::now()) {}
  uint32_t NowMs() override {
    auto elapsed = std::chrono::steady_clock::now() - origin_;
    auto us = std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count();
    return startMs_ + static_cast<uint32_t>(us * factor_ / 1000);
  }
  void SleepMs(uint32_t ms) override {
    std::this_thread::sleep_for(std::chrono::microseconds(ms * 1000ull / factor_));
  }
  bool WaitReadable(int fd, uint32_t ms) override {
    return PollReadable(fd, ms * 1000ull / factor_);
  }

 private:
  uint32_t factor_;
  uint32_t startMs_;
  std::chrono::steady_clock::time_point origin_;
};

// Time that moves only when someone sleeps or waits on it. Sleeps return at
// once; a wait on a socket lasts its real length and moves the clock by that
// length only when it ends with nothing to read, so time-outs measured between
// packets pass only while the peer is silent, however busy the machine.
class VirtualClock final : public Clock {
 public:
  explicit VirtualClock(uint32_t startMs = 0) : now_(startMs) {}
  uint32_t NowMs() override { return now_.load(); }
  void SleepMs(uint32_t ms) override {
    now_.fetch_add(ms);
    sleeps_.fetch_add(1);
    std::this_thread::yield();
  }
  bool WaitReadable(int fd, uint32_t ms) override {
    if (PollReadable(fd, ms * 1000ull)) return true;
    now_.fetch_add(ms);
    return false;
  }
  int Sleeps() const { return sleeps_.load(); }

 private:
  std::atomic<uint32_t> now_;
  std::atomic<int> sleeps_{0};
};

// Real time, except that every sleep on it skips ahead at once: waits that
// sleep (the reboot wait) pass in no time, while waits on a socket and the
// time-outs measured between packets keep their real length.
class SkipSleepClock final : public Clock {
 public:
  explicit SkipSleepClock(uint32_t startMs = 1000)
      : startMs_(startMs), origin_(std::chrono::steady_clock::now()) {}
  uint32_t NowMs() override {
    auto elapsed = std::chrono::steady_clock::now() - origin_;
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
    return startMs_ + static_cast<uint32_t>(ms) + skipped_.load();
  }
  void SleepMs(uint32_t ms) override {
    skipped_.fetch_add(ms);
    std::this_thread::yield();
  }
  bool WaitReadable(int fd, uint32_t ms) override { return PollReadable(fd, ms * 1000ull); }

 private:
  uint32_t startMs_;
  std::chrono::steady_clock::time_point origin_;
  std::atomic<uint32_t> skipped_{0};
};
