// The transfers' window on a console: the first error and the last status
// text are kept for the command to report, and a question is answered
// by --yes or asked on the terminal. Without a terminal and without --yes
// the answer is no, and the command says why.
#pragma once

#include <string>

#include "TransferWindow.h"

class ConsoleTransferWindow final : public TransferWindow {
 public:
  explicit ConsoleTransferWindow(bool assumeYes) : assumeYes_(assumeYes) {}

  bool Confirm(const std::string& question) override;
  void ShowError(const std::string& text) override;
  void SetStatusText(const std::string& text) override { status_ = text; }
  void BeginBusyCursor() override {}
  void EndBusyCursor() override {}

  const std::string& Status() const { return status_; }
  // The first error shown, on one line; empty when none was.
  const std::string& FirstError() const { return firstError_; }

 private:
  bool assumeYes_;
  std::string status_;
  std::string firstError_;
};
