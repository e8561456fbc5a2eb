// What a window and the device exchange it runs share: the user's request to
// stop, and how far the exchange has got. The exchange may run on another
// thread than the window, so every field is atomic.
#pragma once

#include <atomic>
#include <cstdint>

class TransferControl {
 public:
  // Asks the exchange to end; it does so at its next progress check, within
  // about a second even while the device sends nothing.
  void RequestCancel() { cancelRequested_.store(true); }
  bool CancelRequested() const { return cancelRequested_.load(); }

  // Reported by the exchange as it goes.
  void SetProgress(std::int64_t bytesSent, std::int64_t bytesReceived) {
    bytesSent_.store(bytesSent);
    bytesReceived_.store(bytesReceived);
  }
  std::int64_t BytesSent() const { return bytesSent_.load(); }
  std::int64_t BytesReceived() const { return bytesReceived_.load(); }

 private:
  std::atomic<bool> cancelRequested_{false};
  std::atomic<std::int64_t> bytesSent_{0};
  std::atomic<std::int64_t> bytesReceived_{0};
};
