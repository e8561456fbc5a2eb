/*
 * Adapts the upgrade flow's dialogs and progress callbacks to an unattended console run for one
 * device. Each callback takes mutex_, records the first outcome through SetOutcome and passes
 * stages and progress on to the EventReporter. Finish reads that outcome, has the reporter build
 * the result object, also writes it to the optional result descriptor, and exits with the status's
 * code. afterReboot_ and rebootRange_ let the same upload window be read as the reboot wait once
 * RebootWaitBegun has run.
 */
#include "ConsoleUpgradeUi.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <iostream>

#include "FinishStage.h"

namespace {

// It is atomic and shared by the whole process, so that two threads racing into Finish let exactly
// one through without touching mutex_.
std::atomic<bool> finishing{false};

}  // namespace

ConsoleUpgradeUi::ConsoleUpgradeUi(const UpgradeOptions& options, std::string device, bool bar, int resultFd)
    : options_(options), device_(device), resultFd_(resultFd), reporter_(device, options.json, bar) {}

void ConsoleUpgradeUi::SetOutcome(ExitStatus status, const std::string& message) {
  // The caller must hold mutex_. A later outcome is dropped: after Cancel, the flow's "Upgrade
  // Failed: User Abort" error still leaves Cancelled and the signal's name.
  if (outcome_) return;
  outcome_ = status;
  message_ = message;
}

void ConsoleUpgradeUi::Cancel(const std::string& why) {
  std::lock_guard<std::mutex> lock(mutex_);
  SetOutcome(ExitStatus::Cancelled, "Upgrade Failed: User Abort (" + why + ")");
}

void ConsoleUpgradeUi::Finish() {
  // exchange returns the earlier flag, so every caller after the first sees true and waits in
  // pause while the first one reports and exits.
  if (finishing.exchange(true)) {
    for (;;) pause();  // the first caller ends the process
  }
  std::lock_guard<std::mutex> lock(mutex_);
  // With no outcome recorded, the status falls back to Failed with a generic message.
  const ExitStatus status = outcome_.value_or(ExitStatus::Failed);
  const std::string message = outcome_ ? message_ : std::string("the upgrade ended without a result");
  const nlohmann::ordered_json result = reporter_.Result(StatusName(status), ExitCode(status), version_, message);
  if (resultFd_ >= 0) {
    const std::string line = result.dump() + "\n";
    if (write(resultFd_, line.data(), line.size()) < 0) {
      // The parent has gone; the exit status still tells.
    }
  }
  // _exit does not flush stdio buffers, so they are flushed by hand first.
  std::fflush(nullptr);
  // _exit runs no atexit handlers or static destructors, so the static ui and the flow's state
  // stay intact for any thread still using them.
  _exit(ExitCode(status));
}

// The warning is accepted at once and its text is never shown.
int ConsoleUpgradeUi::WarningDialog(const std::string&) { return 1; }

int ConsoleUpgradeUi::AddressDialog(const AddressPrompt&, const std::function<bool(const AddressEntry&)>& accept) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Any address of this PC may be named, also one the address list leaves out
  // (a loopback address).
  AddressEntry entry;
  entry.deviceAddress = device_;
  entry.localAddress = options_.localAddress;
  // Whenever accept refuses the entry, the outcome is Usage with the device string in the message.
  if (accept(entry)) return 1;
  SetOutcome(ExitStatus::Usage, "not an IPv4 address: " + device_);
  return 0;
}

std::optional<PasswordEntry> ConsoleUpgradeUi::PasswordDialog() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (options_.password.empty()) {
    SetOutcome(ExitStatus::PasswordRefused,
               "the device asks for a password: give it with --password-file or --password-env");
    return std::nullopt;
  }
  // The flow asks again only after the device refused the password twice
  // (once more with a fresh nonce): asking again would loop for ever.
  if (++passwordsOffered_ > 1) {
    SetOutcome(ExitStatus::PasswordRefused, "the device refused the password");
    return std::nullopt;
  }
  return PasswordEntry{options_.userName, options_.password};
}

bool ConsoleUpgradeUi::AskOnTerminal(const UpgradeConfirmation& confirmation) {
  std::cerr << "Forcing a firmware upgrade without the approval of the device's service "
               "provider may interrupt its service.\n"
            << "Upgrade KIV@" << device_ << " from " << confirmation.device.softwareVersion << " to "
            << confirmation.targetVersion << "? [y/N] " << std::flush;
  std::string answer;
  // End of input or a read error on stdin counts as "no".
  if (!std::getline(std::cin, answer)) return false;
  // Only these four exact answers confirm. "Yes" or " y" do not.
  return answer == "y" || answer == "Y" || answer == "yes" || answer == "YES";
}

int ConsoleUpgradeUi::ConfirmDialog(const UpgradeConfirmation& confirmation) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    reporter_.Identity(confirmation);
    // With options_.yes set, the identity event still goes out, but the terminal is never read.
    if (options_.yes) return 1;
  }
  // Not under the lock: a signal must be able to cancel while the user thinks.
  const bool confirmed = AskOnTerminal(confirmation);
  std::lock_guard<std::mutex> lock(mutex_);
  // A Cancel that arrived during the question keeps its outcome, because SetOutcome drops the
  // later one.
  if (confirmed) return 1;
  SetOutcome(ExitStatus::Cancelled, "Upgrade Failed: User Abort (not confirmed)");
  return 0;
}

void ConsoleUpgradeUi::SuccessDialog(const std::string&, const std::string& version) {
  std::lock_guard<std::mutex> lock(mutex_);
  version_ = version;
  // An empty message makes Result print the version line instead of a failure text.
  SetOutcome(ExitStatus::Upgraded, "");
}

void ConsoleUpgradeUi::ShowUpgradeError(const std::string& text) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The flow's text is kept as the message and mapped to its status, e.g. "Upgrade Failed: No
  // Response From KIV" gives NoAnswer.
  SetOutcome(StatusForError(text), text);
}

void ConsoleUpgradeUi::OpenProgress(Progress window, const std::string&, int) {
  std::lock_guard<std::mutex> lock(mutex_);
  switch (window) {
    case Progress::Wait:
      // Before the reboot the Wait window means connecting. After RebootWaitBegun it is the
      // version check.
      reporter_.Stage(afterReboot_ ? "verify" : "connecting");
      break;
    case Progress::DownloadWait:
      // A new download or upload resets the reboot state and drops any reported version, so a
      // later Wait reads as connecting until the next reboot wait.
      afterReboot_ = false;
      version_.clear();
      reporter_.Stage("fetch-wait");
      break;
    case Progress::UploadProgress:
      afterReboot_ = false;
      version_.clear();
      reporter_.Stage("upload");
      break;
  }
}

void ConsoleUpgradeUi::SetProgressRange(Progress window, int rangeMax) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Only the upload window's range is kept, because that window later counts the reboot ticks.
  if (window == Progress::UploadProgress) rebootRange_ = rangeMax;
}

void ConsoleUpgradeUi::SetProgressPosition(Progress window, int position) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Upload positions before the reboot wait are ignored here; the bytes come through
  // UploadAcknowledged.
  if (window != Progress::UploadProgress || !afterReboot_ || position < 0) return;
  // Position and range are in ticks and are multiplied by kRebootTickMs into milliseconds for the
  // reporter.
  reporter_.RebootWait(static_cast<uint32_t>(position) * kRebootTickMs,
                       static_cast<uint32_t>(rebootRange_) * kRebootTickMs);
}

void ConsoleUpgradeUi::SetProgressTitle(Progress, const std::string&) {}

void ConsoleUpgradeUi::CloseProgress(Progress) {}

void ConsoleUpgradeUi::UploadAcknowledged(uint32_t bytes, uint32_t imageSize) {
  std::lock_guard<std::mutex> lock(mutex_);
  reporter_.UploadBytes(bytes, imageSize);
}

void ConsoleUpgradeUi::RebootWaitBegun() {
  std::lock_guard<std::mutex> lock(mutex_);
  afterReboot_ = true;
  reporter_.Stage("reboot-wait");
}

void ConsoleUpgradeUi::VersionAfterReboot(const std::string& version) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Only recorded here. Finish puts it in the result object.
  version_ = version;
}
