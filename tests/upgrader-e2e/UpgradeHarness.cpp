/*
 * Runs whole upgrades in a child process, because the flow ends its own process; the parent only
 * waits and reads back what the child logged. The child installs a clock that skips the reboot
 * wait's sleeps and a scripted window set fed from UpgradeScript, then copies UpgradeTarget's port
 * and bounds into the context before RunUpgrader(). Every line, from the scripted windows, FlowUi
 * and the end-of-process hook, is appended to one event file in a temporary folder. RunUpgrade
 * then reads that file into an UpgradeOutcome, which Has, Count and Lines search.
 */
#include "UpgradeHarness.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "ChildProcess.h"
#include "Clock.h"
#include "HostOrderAddress.h"
#include "MainFlow.h"
#include "Platform.h"
#include "ScriptedUi.h"
#include "SkipSleepClock.h"
#include "TemporaryFolder.h"
#include "UpgradeContext.h"

namespace {

// Each line is opened, appended and closed on its own, so nothing sits in a buffer when the flow
// ends the process. A file that cannot be opened drops the line silently, and the write's result
// is ignored.
void AppendLine(const std::string& file, const std::string& line) {
  int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  if (fd < 0) return;
  std::string text = line + "\n";
  (void)!::write(fd, text.data(), text.size());
  ::close(fd);
}

// The scripted windows, on a PC whose only address is the test's.
class FlowUi final : public ScriptedUi {
 public:
  // Handing the same file to ScriptedUi puts its lines and FlowUi's in one log, in the order they
  // happened.
  FlowUi(uint32_t pcAddress, std::string eventFile) : pcAddress_(pcAddress), eventFile_(std::move(eventFile)) {
    SetEventFile(eventFile_);
  }

  // The warning window comes before the address window, so the address list is reset here: every
  // entry is zeroed, then the first and the chosen address are both set to the test's PC address.
  int WarningDialog(const std::string& productName) override {
    UpgradeContext& context = Context();
    std::fill(std::begin(context.localAddresses), std::end(context.localAddresses), 0u);
    context.localAddresses[0] = pcAddress_;
    context.localAddress = pcAddress_;
    return ScriptedUi::WarningDialog(productName);
  }

  int AddressDialog(const AddressPrompt& prompt, const std::function<bool(const AddressEntry&)>& accept) override {
    std::string line =
        "address shows|" + prompt.productName + "|" + (prompt.phone ? "phone" : "adapter") + "|" + prompt.targetVersion;
    for (const std::string& address : prompt.localAddresses) line += "|" + address;
    AppendLine(eventFile_, line);
    return ScriptedUi::AddressDialog(prompt, accept);
  }

  // Both lines are written before the scripted answer, so they are logged even when the script
  // cancels the confirmation.
  int ConfirmDialog(const UpgradeConfirmation& confirmation) override {
    AppendLine(eventFile_,
               std::string("form|") + (confirmation.twoStages ? "304|" : "103|") + Context().tftpFileName.Get());
    AppendLine(eventFile_, "confirm shows|" + std::string(confirmation.device.softwareVersion) + "|" +
                               confirmation.targetVersion + "|" + confirmation.transitionVersion);
    return ScriptedUi::ConfirmDialog(confirmation);
  }

 private:
  uint32_t pcAddress_;
  std::string eventFile_;
};

// The child must never return into the lambda. EndProcess ends it, and the clock and windows are
// static so they stay valid for the whole flow.
[[noreturn]] void RunChild(const UpgradeTarget& target, const UpgradeScript& script, const std::string& eventFile) {
  // The reboot wait's 32 ms sleeps pass at once, in 1 ms of real time each: the
  // wait's 937 ticks take about a second instead of thirty. Shorter sleeps
  // (the request worker, the main flow) and the waits on the TFTP socket stay
  // real.
  static SkipSleepClock clock(32, 1);
  SetClock(&clock);
  static FlowUi ui(HostOrderAddress(target.pcAddress), eventFile);
  ui.warningAnswers = script.warningAnswers;
  ui.confirmAnswers = script.confirmAnswers;
  ui.addressEntries = script.addressEntries;
  // With no scripted entries, the address window gets the device's own address.
  if (ui.addressEntries.empty()) ui.addressEntries.push_back(target.deviceAddress);
  ui.passwordEntries = script.passwordEntries;
  for (const auto& [window, occurrence] : script.cancelAt) ui.CancelProgressAt(window, occurrence);
  if (!script.cancelOn.empty()) ui.CancelFromAnotherThreadOn(script.cancelOn);
  ui.SetErrorBoxMs(script.errorBoxMs);
  SetUi(&ui);
  // KIV_E2E_TRACE=1 shows the upgrader's trace lines when a case needs looking into.
  if (std::getenv("KIV_E2E_TRACE")) {
    SetTraceSink([](const std::string& line) { std::fprintf(stderr, "trace %s", line.c_str()); });
  }
  // The hook copies the path, so "process ended" can still be written wherever the flow ends the
  // process.
  SetEndProcessHook([eventFile] { AppendLine(eventFile, "process ended"); });
  Context().devicePort = target.devicePort;
  Context().firstTftpPort = target.firstTftpPort;
  Context().httpTimeouts = target.httpTimeouts;
  // A zero in the target keeps the product's bound in the context.
  if (target.fetchWaitMs) Context().fetchWaitMs = target.fetchWaitMs;
  if (target.fetchWaitAfterRefusalMs) {
    Context().fetchWaitAfterRefusalMs = target.fetchWaitAfterRefusalMs;
  }
  RunUpgrader();
  // This line appears only if RunUpgrader() returned instead of ending the process itself.
  AppendLine(eventFile, "flow returned");
  EndProcess();
}

}  // namespace

// Whole-line equality, unlike Count and Lines, which match prefixes.
bool UpgradeOutcome::Has(const std::string& line) const {
  for (const std::string& e : events) {
    if (e == line) return true;
  }
  return false;
}

int UpgradeOutcome::Count(const std::string& prefix) const { return static_cast<int>(Lines(prefix).size()); }

std::vector<std::string> UpgradeOutcome::Lines(const std::string& prefix) const {
  std::vector<std::string> lines;
  for (const std::string& e : events) {
    if (e.rfind(prefix, 0) == 0) lines.push_back(e);
  }
  return lines;
}

std::string UpgradeOutcome::Text() const {
  std::string text;
  for (const std::string& e : events) text += "  " + e + "\n";
  return text;
}

// If the time limit runs out, exited stays false, but the lines written up to then are still read.
// The folder is removed only after the file has been read.
UpgradeOutcome RunUpgrade(const UpgradeTarget& target, const UpgradeScript& script, int timeLimitSeconds) {
  TemporaryFolder folder("kiv-e2e-events");
  const std::string eventFile = (folder / "events").string();
  UpgradeOutcome outcome;
  ChildProcess child([&]() -> int { RunChild(target, script, eventFile); });
  const ChildProcess::Ending ending = child.Wait(std::chrono::seconds(timeLimitSeconds));
  outcome.exited = ending.ended;
  outcome.exitCode = ending.exitCode;
  std::ifstream in(eventFile);
  for (std::string line; std::getline(in, line);) outcome.events.push_back(line);
  return outcome;
}

// The first line of a sim request, or the whole request if it has no CRLF.
std::string RequestLine(const std::string& request) { return request.substr(0, request.find("\r\n")); }

// Only a Digest Authorization header that starts a line after a CRLF counts.
bool HasAuthorization(const std::string& request) {
  return request.find("\r\nAuthorization: Digest ") != std::string::npos;
}
