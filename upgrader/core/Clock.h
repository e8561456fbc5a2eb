// The upgrader's sense of time: a millisecond clock, sleeps and waits on a
// socket. The product uses the real clock; tests install clocks that run the
// long waits (the reboot wait, the TFTP time-outs) fast. Every wait of the
// upgrader goes through the clock, so a test clock decides alone how waiting
// relates to its time, and no other code knows what clock it runs on.
#pragma once

#include <cstdint>

class Clock {
 public:
  virtual ~Clock() = default;
  virtual uint32_t NowMs() = 0;  // milliseconds since an arbitrary start, wrapping
  virtual void SleepMs(uint32_t ms) = 0;
  // Waits until the socket has something to read or ms have passed on this
  // clock, whichever comes first; true when it has something to read.
  virtual bool WaitReadable(int fd, uint32_t ms) = 0;
};

Clock& GetClock();            // the real clock unless a test set another
void SetClock(Clock* clock);  // nullptr restores the real clock
