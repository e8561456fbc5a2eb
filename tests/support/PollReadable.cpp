/*
 * Splits microseconds into seconds and nanoseconds, because ppoll takes a timeout finer than a
 * millisecond.
 */
#include "PollReadable.h"

#include <poll.h>

#include <ctime>

bool PollReadable(int fd, uint64_t microseconds) {
  pollfd p{fd, POLLIN, 0};
  const timespec timeout{static_cast<time_t>(microseconds / 1000000), static_cast<long>(microseconds % 1000000) * 1000};
  // A timeout (0) and an error (-1) both count as not readable.
  return ppoll(&p, 1, &timeout, nullptr) > 0;
}
