// One device's upgrade in the calling process: the upgrade flow keeps
// process-wide state and ends the process, so a process upgrades one device.
#pragma once

#include <cstdint>
#include <string>

#include "UpgradeOptions.h"

// The product's TFTP port; the n-th of several upgrades side by side starts n above.
constexpr uint16_t kFirstTftpPort = 69;

struct DeviceRun {
  std::string device;
  uint16_t firstTftpPort = kFirstTftpPort;
  bool bar = false;   // redraw a progress bar on stderr
  int resultFd = -1;  // also write the result object here
};

// Runs the flow for run.device through the console UI and ends the process
// with the upgrade's exit status. SIGINT, SIGTERM and SIGHUP cancel it the way
// Cancel does in the window: nothing more is sent. Call it before any other
// thread exists.
[[noreturn]] void RunDeviceUpgrade(const UpgradeOptions& options, const DeviceRun& run);
