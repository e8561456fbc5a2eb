#include "SendGate.h"

#include <unistd.h>

#include <atomic>
#include <mutex>
#include <shared_mutex>

namespace {

std::shared_mutex gate;
std::atomic<bool> closed{false};

[[noreturn]] void StopForGood() {
  for (;;) pause();
}

}  // namespace

void CloseSendGate() {
  // Seen at once by threads about to send; the lock then waits out a send
  // already past the check.
  closed.store(true);
  std::unique_lock<std::shared_mutex> lock(gate);
}

void StopHereIfSendGateClosed() {
  if (closed.load()) StopForGood();
}

SendPermit::SendPermit() {
  gate.lock_shared();
  if (closed.load()) {
    gate.unlock_shared();
    StopForGood();
  }
}

SendPermit::~SendPermit() { gate.unlock_shared(); }
