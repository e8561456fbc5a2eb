// The upgrade flow's windows on the console, for one device: the address and
// password come from the command line, the confirmation from the terminal (or
// --yes), progress goes to an EventReporter. It also keeps the outcome, which
// the flow only shows as text, so that the end of the process can report it
// and exit with its status.
#pragma once

#include <mutex>
#include <optional>
#include <string>

#include "EventReporter.h"
#include "ExitStatus.h"
#include "UpgradeOptions.h"
#include "UpgradeUi.h"

class ConsoleUpgradeUi final : public UpgradeUi {
 public:
  // resultFd: where the result object also goes, one line (-1: nowhere).
  ConsoleUpgradeUi(const UpgradeOptions& options, std::string device, bool bar, int resultFd);

  // A signal asked to stop: the outcome is "cancelled" whatever the flow shows
  // next. The caller then ends the upgrade with UserAbort().
  void Cancel(const std::string& why);

  // Reports the outcome and ends the process with its exit status. The flow's
  // end of the process comes here (SetEndProcessHook); only the first caller
  // gets through, any other thread waits here for the end.
  [[noreturn]] void Finish();

  int WarningDialog(const std::string& productName) override;
  int AddressDialog(const AddressPrompt& prompt, const std::function<bool(const AddressEntry&)>& accept) override;
  std::optional<PasswordEntry> PasswordDialog() override;
  int ConfirmDialog(const UpgradeConfirmation& confirmation) override;
  void SuccessDialog(const std::string& deviceAddress, const std::string& version) override;
  void ShowUpgradeError(const std::string& text) override;

  void OpenProgress(Progress window, const std::string& title, int rangeMax) override;
  void SetProgressRange(Progress window, int rangeMax) override;
  void SetProgressPosition(Progress window, int position) override;
  void SetProgressTitle(Progress window, const std::string& title) override;
  void CloseProgress(Progress window) override;
  void UploadAcknowledged(uint32_t bytes, uint32_t imageSize) override;
  void RebootWaitBegun() override;
  void VersionAfterReboot(const std::string& version) override;

 private:
  // The first outcome stands: a refused password or a signal comes before the
  // "User Abort" the flow shows for it.
  void SetOutcome(ExitStatus status, const std::string& message);
  bool AskOnTerminal(const UpgradeConfirmation& confirmation);

  const UpgradeOptions& options_;
  std::string device_;
  int resultFd_;
  std::mutex mutex_;
  EventReporter reporter_;
  std::optional<ExitStatus> outcome_;
  std::string message_;
  std::string version_;
  int passwordsOffered_ = 0;
  bool afterReboot_ = false;  // the upload window shows the reboot wait, or did
  int rebootRange_ = 0;
};
