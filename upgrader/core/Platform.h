// What the upgrader needs of its surroundings beyond sockets and the clock
// (Clock.h): the end of the process, the diagnostic trace and the random
// numbers. The first two are replaceable so that tests observe the end of the
// process and read the trace.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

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
