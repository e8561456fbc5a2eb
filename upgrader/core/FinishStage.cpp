#include "FinishStage.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Clock.h"
#include "DeviceRequester.h"
#include "Platform.h"
#include "SendGate.h"
#include "UpgradeUi.h"

namespace {

constexpr const char* kDownloadWaitCaption = "Waiting For Firmware Download Request From KIV";
constexpr const char* kUploadCaption = "Uploading Firmware To KIV";

// When the window moves the bar on its own, the reboot wait still looks this
// often at Cancel.
constexpr uint32_t kRebootLookMs = 1000;

uint32_t Ticks(uint32_t nowMs) { return nowMs / kRebootTickMs; }

// Ticks since start; the tick count wraps at 2^27 with the millisecond clock.
uint32_t TicksSince(uint32_t start, uint32_t nowMs) {
  uint32_t now = Ticks(nowMs);
  if (now < start) now += kTickWrap;
  return now - start;
}

const char* ExpectedVersion(UpgradeStage stage) {
  const UpgradeContext& context = Context();
  return stage == UpgradeStage::Target ? context.targetVersion : context.transitionVersion;
}

// Up to 10 requests for the device's page; true at the first one answered.
bool DeviceAnswers(uint32_t localAddress, uint32_t deviceAddress) {
  for (int attempt = 0; attempt < kVerifyAttempts; ++attempt) {
    int received = GetDeviceRequester().Request(localAddress, kFirstLocalHttpPort, deviceAddress, Context().devicePort,
                                                "/admin/advanced", ReplyBuffer(), kReplyCapacity);
    if (received > 0) return true;
  }
  return false;
}

}  // namespace

const char* StageWord(UpgradeStage stage) { return stage == UpgradeStage::Target ? "Target" : "Transition"; }

void OpenDownloadWait(uint16_t servedPort) {
  Ui().OpenDownloadWait(kDownloadWaitCaption, kDownloadWaitRange, servedPort);
  Ui().SetProgressPosition(UpgradeUi::Progress::DownloadWait, 0);
}

void OpenUploadProgress(uint32_t blockCount) {
  Ui().OpenProgress(UpgradeUi::Progress::UploadProgress, kUploadCaption, static_cast<int>(blockCount & 0xffff));
}

void ReportUploadProgress(std::string& titleBuffer, uint32_t block, uint32_t bytesAcknowledged, uint32_t imageSize) {
  char title[kProgressTitleCapacity];
  int length = snprintf(title, sizeof title, "Uploading %s Firmware to KIV@%s %u/%u Bytes",
                        StageWord(Context().Stage()), Context().deviceAddressText, bytesAcknowledged, imageSize);
  titleBuffer.assign(title, length < 0 ? 0 : std::min<size_t>(length, sizeof title - 1));
  Ui().SetProgressPosition(UpgradeUi::Progress::UploadProgress, static_cast<int>(block));
  Ui().SetProgressTitle(UpgradeUi::Progress::UploadProgress, titleBuffer);
  Ui().UploadAcknowledged(bytesAcknowledged, imageSize);
}

void RebootWait() {
  const auto window = UpgradeUi::Progress::UploadProgress;
  const uint32_t start = Ticks(GetClock().NowMs());
  Ui().SetProgressRange(window, static_cast<int>(kRebootWaitTicks));
  Ui().SetProgressPosition(window, 0);
  char title[kProgressTitleCapacity];
  snprintf(title, sizeof title, "Updating %s Firmware to KIV@%s", StageWord(Context().Stage()),
           Context().deviceAddressText);
  Ui().SetProgressTitle(window, title);
  Ui().RebootWaitBegun();
  // The bar shows the ticks elapsed: on its own when the window moves it,
  // else at every tick.
  const bool animated = Ui().AnimateProgress(
      window, [start](uint32_t now) { return static_cast<int>(std::min(TicksSince(start, now), kRebootWaitTicks)); },
      kRebootTickMs);
  for (;;) {
    StopHereIfSendGateClosed();  // cancelled: no verification follows
    const uint32_t now = GetClock().NowMs();
    const uint32_t elapsed = TicksSince(start, now);
    if (!animated || elapsed >= kRebootWaitTicks) Ui().SetProgressPosition(window, static_cast<int>(elapsed));
    if (elapsed >= kRebootWaitTicks) break;
    if (!animated) {
      GetClock().SleepMs(kRebootTickMs);
      continue;
    }
    // To the start of the last tick, or to the next look at Cancel.
    const uint32_t toEnd = (kRebootWaitTicks - elapsed) * kRebootTickMs - now % kRebootTickMs;
    GetClock().SleepMs(std::min(toEnd, kRebootLookMs));
  }
}

void FinishStage(uint32_t localAddress, uint32_t deviceAddress, bool completed) {
  RebootWait();
  Ui().CloseProgress(UpgradeUi::Progress::UploadProgress);
  if (!completed) {
    Ui().ShowUpgradeError("Upgrade Failed: Firmware Upload Incomplete");
    return;
  }
  // Only a version the device reports after its reboot proves the upgrade: a
  // reply without one must not leave the version read before it in place.
  Context().identity.softwareVersion[0] = '\0';
  if (!DeviceAnswers(localAddress, deviceAddress)) {
    // The image went out but nothing proves the device took it: the user
    // must not be left without a word.
    Ui().ShowUpgradeError("Upgrade Failed: No Response From KIV");
    return;
  }

  const UpgradeStage stage = Context().Stage();
  const char* expected = ExpectedVersion(stage);
  const char* reported = Context().identity.softwareVersion;
  Ui().VersionAfterReboot(reported);
  Trace("[%d]%s %s\n", static_cast<int>(stage), expected, reported);
  if (!Context().phoneImage && (reported[0] == '\0' || strcmp(expected, reported) != 0)) {
    Ui().ShowUpgradeError("Upgrade Failed: Version not matching");
    return;
  }
  if (stage == UpgradeStage::Target) Ui().SuccessDialog(Context().deviceAddressText, reported);
}
