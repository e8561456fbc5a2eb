// What the upgrader needs of its surroundings beyond sockets: a millisecond
// clock with sleeps, the end of the process, and the diagnostic trace. Each
// is replaceable so that tests run the long waits on a fast clock, observe the
// end of the process and read the trace.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class Clock {
 public:
  virtual ~Clock() = default;
  virtual uint32_t NowMs() = 0;  // milliseconds since an arbitrary start, wrapping
  virtual void SleepMs(uint32_t ms) = 0;
};

Clock& GetClock();            // the real clock unless a test set another
void SetClock(Clock* clock);  // nullptr restores the real clock

// Ends the whole process at once with exit code 0, from any thread, without
// cleaning up. A test may install a hook that runs first (for example to
// flush what it records); the process still ends.
[[noreturn]] void EndProcess();
void SetEndProcessHook(std::function<void()> hook);

// printf-style diagnostics. Lines are discarded unless a sink is installed.
// No caller ever passes the password.
void Trace(const char* format, ...) __attribute__((format(printf, 1, 2)));
void SetTraceSink(std::function<void(const std::string& line)> sink);

// Process-wide generator of 15-bit values (0 to 32767), seeded once by StartUp.
void SeedRandom(uint32_t seed);
int NextRandom();
