// The windows of the TFTP listener thread and the end of an upgrade stage:
// waiting for the device's read request, the upload progress, the wait for the
// device's reboot, the version check and the success or failure message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "UpgradeContext.h"

constexpr uint32_t kRebootTickMs = 32;
constexpr uint32_t kRebootWaitTicks = 937;  // just under 30 seconds
constexpr uint32_t kTickWrap = 1u << 27;    // a 32-bit millisecond clock in 32 ms ticks
constexpr int kVerifyAttempts = 10;
constexpr int kDownloadWaitRange = 1000;
constexpr size_t kProgressTitleCapacity = 160;  // the longest title and its zero

// "Target" or "Transition", as the titles say it.
const char* StageWord(UpgradeStage stage);

// The waiting window, with its bar at 0 of 1000, naming the UDP port served.
void OpenDownloadWait(uint16_t servedPort);

// The upload window for a transfer of blockCount blocks (the bar's range is
// the low 16 bits of it).
void OpenUploadProgress(uint32_t blockCount);

// One acknowledged block: bar at block, title "Uploading <stage> Firmware to
// KIV@<address> <acknowledged>/<size> Bytes". The title is composed in
// titleBuffer, which keeps its capacity from one block to the next.
void ReportUploadProgress(std::string& titleBuffer, uint32_t block, uint32_t bytesAcknowledged, uint32_t imageSize);

// 937 ticks of 32 ms on the clock, shown on the upload window's bar under the
// title "Updating <stage> Firmware to KIV@<address>".
void RebootWait();

// Ends the stage of the transfer that has just ended (completed or not): the
// reboot wait, then the failure message or the verification of the version
// the device reports, and for the Target stage the success window. Requests
// go from localAddress to deviceAddress.
void FinishStage(uint32_t localAddress, uint32_t deviceAddress, bool completed);
