// The listener's wait for the device's read request, bounded from the moment
// the device has been told to fetch its image.
//
// The main flow starts the wait when the upgrade request has returned, with
// the device's answer. A device that refused the command (an answer that is
// not a 2xx status) is given fetchWaitAfterRefusalMs to fetch all the same,
// every other device fetchWaitMs, which leaves time to hang up the phones the
// waiting window tells the user about. The listener thread asks at every pass
// whether the wait has run out, and then reports the failure: with the
// device's status line after a refusal. A read request that comes in time is
// served whatever the device answered. Shared by the two threads, so every
// member takes the lock.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

class FetchWait {
 public:
  // The upgrade request has returned; reply holds the device's answer (empty
  // when it did not answer). Starts the wait on the clock.
  void Start(const char* reply);
  // Back to not started: the listener does this before the next stage, whose
  // request the main flow has yet to send.
  void Reset();
  // The text to show once the wait has run out; empty while it runs or has
  // not started.
  std::string Failure() const;

 private:
  mutable std::mutex mutex_;
  bool started_ = false;
  uint32_t startMs_ = 0;
  uint32_t limitMs_ = 0;
  std::string refusal_;  // the device's status line after a refusal, else empty
};

// The first line of reply, fit to be shown, when it is not a 2xx status line
// ("HTTP/<major>.<minor> 2xx ..."); empty for a 2xx answer or no answer.
std::string RefusalStatusLine(const char* reply);
