// The one process-wide state of KivUpgrade and the records it holds.
//
// The main flow thread, the TFTP listener thread and the short-lived request
// workers all reach it through Context(). Only upgradeStage, tftpFileName and
// fetchWait are written by one long-lived thread while the other runs; they are
// shared safely (an atomic stage, the other two under their own locks).
// Everything else is handed over between threads by the end of the thread that
// wrote it.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

#include "FetchWait.h"
#include "HttpTimeouts.h"

enum class UpgradeStage : int { Transition = 0, Target = 1 };

// First 128 bytes of a carried image: identifier at 0, version text at 92.
struct ImageHeader {
  unsigned char bytes[128];
};

// A version text: at most 35 characters and its zero.
constexpr size_t kVersionTextCapacity = 36;

struct CarriedImage {
  const unsigned char* data = nullptr;
  uint32_t size = 0;
};

// Texts are zero-terminated; capacities count the terminator.
struct DeviceIdentity {
  char productName[128];
  char macAddress[128];
  char softwareVersion[128];
  char hardwareVersion[128];
  char serialNumber[128];
};

struct AuthState {
  uint32_t nonceCount;
  char previousNonce[128];
  char nonce[128];
  char cnonce[128];
  char userName[128];
  char password[128];  // memory only: never traced, logged or written anywhere
  char realm[128];
  char qop[16];
  char algorithm[16];
  char digestUri[128];
  char opaque[128];
};

// The TFTP file name the device must ask for; read by the listener thread at
// every read request while the main flow may replace it.
class TftpFileName {
 public:
  std::string Get() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return name_;
  }
  void Set(std::string name) {
    std::lock_guard<std::mutex> lock(mutex_);
    name_ = std::move(name);
  }

 private:
  mutable std::mutex mutex_;
  std::string name_;
};

struct UpgradeContext {
  CarriedImage targetImage;
  ImageHeader targetHeader{};
  CarriedImage transitionImage;
  ImageHeader transitionHeader{};
  char targetVersion[kVersionTextCapacity] = {};      // version text at offset 92 of targetHeader
  char transitionVersion[kVersionTextCapacity] = {};  // ... of transitionHeader
  char imageProductName[32] = {};
  bool phoneImage = false;

  std::atomic<int> upgradeStage{static_cast<int>(UpgradeStage::Target)};

  uint32_t localAddresses[8] = {};  // host order; a zero entry ends the list
  uint32_t localAddress = 0;        // host order
  uint32_t deviceAddress = 0;       // host order; 0 = none
  char deviceAddressText[32] = {};
  TftpFileName tftpFileName;
  // The listener's wait for the read request once the device has been told to
  // fetch its image, and its bounds: five minutes leave time to hang up the
  // phones (the device fetches only when idle); a device that refused the
  // command and still fetches does so at once. Tests set shorter bounds.
  FetchWait fetchWait;
  uint32_t fetchWaitMs = 300000;
  uint32_t fetchWaitAfterRefusalMs = 15000;

  DeviceIdentity identity{};
  AuthState auth{};

  // The device's HTTP port and the first UDP port the TFTP listener tries.
  // The product always uses 80 and 69; tests set others so that they run
  // without privileges and side by side.
  uint16_t devicePort = 80;
  uint16_t firstTftpPort = 69;

  // Bounds of every HTTP exchange; tests shorten them.
  HttpTimeouts httpTimeouts;

  UpgradeStage Stage() const { return static_cast<UpgradeStage>(upgradeStage.load()); }
  void SetStage(UpgradeStage stage) {
    upgradeStage.store(static_cast<int>(stage));
    upgradeStage.notify_all();
  }
  // Sleeps until another thread has set the stage to stage.
  void AwaitStage(UpgradeStage stage) const {
    for (int now = upgradeStage.load(); now != static_cast<int>(stage); now = upgradeStage.load()) {
      upgradeStage.wait(now);
    }
  }
};

UpgradeContext& Context();

// Every HTTP reply lands here; callers pass kReplyCapacity so that the
// terminating zero byte always fits.
constexpr int kReplyBufferSize = 131072;
constexpr int kReplyCapacity = kReplyBufferSize - 1;
char* ReplyBuffer();
