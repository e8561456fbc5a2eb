/*
 * Reports each device event twice: as a JSON line on stdout when json_ is set, and as text on
 * stderr, either a carriage-return bar redrawn in place or plain lines. Stage drops repeats.
 * UploadBytes throttles by clock and by quarters, and RebootWait by whole seconds. Result builds
 * the final object and returns it. Every text is assembled into one string and handed to WriteAll.
 * Line ends any bar first, so text never lands on the bar's row.
 */
#include "EventReporter.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "Clock.h"

namespace {

constexpr int kBarWidth = 30;
// JSON upload events at most this often (the last one always goes out): a
// transfer acknowledges hundreds of blocks a second.
constexpr uint32_t kUploadEventSpacingMs = 250;
// The least time between two bar redraws on stderr.
constexpr uint32_t kBarRedrawMs = 100;
// In plain line mode, a reboot-wait line appears every 10 s of elapsed time.
constexpr int kRebootLineSeconds = 10;  // progress lines without a terminal

void WriteAll(int fd, const std::string& text) {
  const char* data = text.data();
  size_t left = text.size();
  while (left > 0) {
    // write may take only part of the text: of 100 bytes with 60 written, the next call gets the
    // remaining 40.
    const ssize_t written = write(fd, data, left);
    if (written <= 0) return;  // a closed pipe: the reader has gone
    data += written;
    left -= static_cast<size_t>(written);
  }
}

}  // namespace

EventReporter::EventReporter(std::string device, bool json, bool bar)
    : device_(std::move(device)), json_(json), bar_(bar) {}

void EventReporter::Emit(const nlohmann::ordered_json& event) {
  if (json_) WriteAll(STDOUT_FILENO, event.dump() + "\n");
}

void EventReporter::Line(const std::string& text) {
  EndBar();
  WriteAll(STDERR_FILENO, device_ + ": " + text + "\n");
}

void EventReporter::Bar(const std::string& label, uint64_t done, uint64_t total, const std::string& figures) {
  // With done 250 of total 1000: 250*30/1000 = 7 '#' and 23 '-'. A total of 0 shows a full bar,
  // and min caps a done beyond total.
  const uint64_t filled = total == 0 ? kBarWidth : std::min<uint64_t>(done * kBarWidth / total, kBarWidth);
  std::string bar = "\r" + device_ + ": " + label + " [";
  bar.append(filled, '#');
  bar.append(kBarWidth - filled, '-');
  // "\r" returns to the start of the row so each bar overwrites the last. "\x1b[K" clears what a
  // longer earlier bar left behind.
  bar += "] " + figures + "\x1b[K";
  WriteAll(STDERR_FILENO, bar);
  barShown_ = true;
}

void EventReporter::EndBar() {
  if (!barShown_) return;
  // The newline moves past the bar's row so the next text starts on a fresh line.
  WriteAll(STDERR_FILENO, "\n");
  barShown_ = false;
}

void EventReporter::Identity(const UpgradeConfirmation& confirmation) {
  const DeviceIdentity& device = confirmation.device;
  nlohmann::ordered_json event = {{"event", "identity"},
                                  {"device", device_},
                                  {"product", device.productName},
                                  {"mac", device.macAddress},
                                  {"softwareVersion", device.softwareVersion},
                                  {"hardwareVersion", device.hardwareVersion},
                                  {"serialNumber", device.serialNumber},
                                  {"targetVersion", confirmation.targetVersion},
                                  {"twoStages", confirmation.twoStages},
                                  {"transitionVersion", confirmation.transitionVersion}};
  Emit(event);
  Line(std::string(device.productName) + ", MAC " + device.macAddress + ", serial " + device.serialNumber +
       ", hardware " + device.hardwareVersion + ", software " + device.softwareVersion);
  std::string plan = "upgrade to " + confirmation.targetVersion;
  if (confirmation.twoStages) plan += " through " + confirmation.transitionVersion;
  Line(plan);
}

void EventReporter::Stage(const std::string& stage) {
  // Repeats are dropped, so several Wait windows before the reboot emit "connecting" once.
  if (stage == stage_) return;
  stage_ = stage;
  Emit({{"event", "stage"}, {"device", device_}, {"stage", stage}});
  // A stage name outside these five gets its JSON event but no line.
  if (stage == "connecting") Line("connecting");
  if (stage == "fetch-wait") Line("waiting for the device to fetch the image");
  if (stage == "upload") Line("uploading the image");
  if (stage == "reboot-wait") Line("waiting for the device to reboot");
  if (stage == "verify") Line("checking the version");
}

void EventReporter::UploadBytes(uint32_t sent, uint32_t total) {
  const uint32_t now = GetClock().NowMs();
  const bool last = sent >= total;
  // An event goes out for the first block, for the last, or when 250 ms have passed. The unsigned
  // difference stays right across a wrap of the millisecond clock.
  if (!uploadEventSent_ || last || now - lastUploadEventMs_ >= kUploadEventSpacingMs) {
    uploadEventSent_ = true;
    lastUploadEventMs_ = now;
    Emit({{"event", "upload"}, {"device", device_}, {"bytesSent", sent}, {"bytesTotal", total}});
  }
  if (bar_) {
    // A redraw per block would cost more than the block.
    if (last || now - lastBarMs_ >= kBarRedrawMs || !barShown_) {
      lastBarMs_ = now;
      Bar("upload", sent, total, std::to_string(sent) + "/" + std::to_string(total) + " bytes");
    }
    return;
  }
  // Sent 600 of 1000 gives 2400/1000 = 2, so a line is printed as each quarter 1 to 4 is reached
  // and never for 0. A total of 0 counts as complete, and uint64 keeps sent*4 from overflowing.
  const int quarter = total == 0 ? 4 : static_cast<int>(uint64_t{sent} * 4 / total);
  if (quarter != lastUploadQuarter_ && quarter > 0) {
    lastUploadQuarter_ = quarter;
    Line("uploaded " + std::to_string(sent) + " of " + std::to_string(total) + " bytes");
  }
}

void EventReporter::RebootWait(uint32_t elapsedMs, uint32_t totalMs) {
  const int second = static_cast<int>(elapsedMs / 1000);
  // At most one event per whole second. The initial -1 lets second 0 through.
  if (second == lastRebootSecond_) return;
  lastRebootSecond_ = second;
  // Rounds up: 90500 ms gives 91 s.
  const int totalSeconds = static_cast<int>((totalMs + 999) / 1000);
  Emit({{"event", "reboot-wait"}, {"device", device_}, {"secondsElapsed", second}, {"secondsTotal", totalSeconds}});
  if (bar_) {
    Bar("reboot", elapsedMs, totalMs, std::to_string(second) + "/" + std::to_string(totalSeconds) + " s");
  } else if (second > 0 && second % kRebootLineSeconds == 0) {
    Line("reboot wait " + std::to_string(second) + " of " + std::to_string(totalSeconds) + " s");
  }
}

nlohmann::ordered_json EventReporter::Result(const std::string& status, int exitCode, const std::string& version,
                                             const std::string& message) {
  nlohmann::ordered_json event = {{"event", "result"},      {"device", device_},  {"status", status},
                                  {"exitStatus", exitCode}, {"version", version}, {"message", message}};
  Emit(event);
  if (exitCode == 0) {
    Line("upgraded, the device reports version " + version);
  } else {
    // A failure without a message falls back to the status word.
    Line((message.empty() ? status : message) + " (exit status " + std::to_string(exitCode) + ")");
  }
  // Returned so that Finish can also write it to the result descriptor.
  return event;
}
