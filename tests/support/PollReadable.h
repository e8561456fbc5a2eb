// The real wait under the test clocks' waits on a socket.
#pragma once

#include <cstdint>

// Waits in real time until fd has something to read, for at most
// microseconds; true when it has.
bool PollReadable(int fd, uint64_t microseconds);
