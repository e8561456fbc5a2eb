/*
 * SleepMs advances now_ and counts sleeps; WaitReadable advances now_ only when the real poll
 * times out.
 */
#include "VirtualClock.h"

#include <thread>

#include "PollReadable.h"

void VirtualClock::SleepMs(uint32_t ms) {
  now_.fetch_add(ms);
  sleeps_.fetch_add(1);
  std::this_thread::yield();
}

bool VirtualClock::WaitReadable(int fd, uint32_t ms) {
  if (PollReadable(fd, ms * 1000ull)) return true;
  now_.fetch_add(ms);
  return false;
}
