#include "Clock.h"

#include <poll.h>
#include <time.h>

#include <atomic>

namespace {

class RealClock final : public Clock {
 public:
  uint32_t NowMs() override {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint32_t>(ts.tv_sec * 1000ull + ts.tv_nsec / 1000000);
  }
  void SleepMs(uint32_t ms) override {
    timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    while (nanosleep(&ts, &ts) != 0) {
    }
  }
  // A datagram wakes the wait at once. An interrupted wait reports nothing to
  // read; callers measure time on NowMs() and wait again.
  bool WaitReadable(int fd, uint32_t ms) override {
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, static_cast<int>(ms)) > 0;
  }
};

RealClock realClock;
std::atomic<Clock*> currentClock{&realClock};

}  // namespace

Clock& GetClock() { return *currentClock.load(); }
void SetClock(Clock* clock) { currentClock.store(clock ? clock : &realClock); }
