// A stand-in for the upgrader's windows in tests: modal windows answer from a
// script, and every window shown, every title and every error is recorded as
// one line ("open Wait|Connecting with KIV@10.1.0.13|100", "error|Upgrade
// Failed: No Response From KIV", ...). Lines can also be appended to a file at
// once, so that a test running the flow in a child process still sees them
// after the child has ended itself.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "UpgradeUi.h"

class ScriptedUi : public UpgradeUi {
 public:
  // Answers, taken in order. An empty queue gives the default shown.
  std::deque<int> warningAnswers;  // default 1
  std::deque<int> confirmAnswers;  // default 1
  // Each AddressDialog tries these texts in turn until one is accepted; an
  // empty text, or running out, is Cancel. (local index -1: none chosen)
  std::deque<std::string> addressEntries;
  int localAddressIndex = 0;
  // Each PasswordDialog takes one pair; none left means Cancel (User Abort).
  std::deque<std::pair<std::string, std::string>> passwordEntries;

  // Presses Cancel in a progress window when it opens for the n-th time
  // (1-based), which ends the process through UserAbort().
  void CancelProgressAt(Progress window, int occurrence);

  // Presses Cancel from a thread of its own, as the window system would, the
  // first time a line beginning with linePrefix is recorded ("cancel" is
  // recorded, then UserAbort() runs there). The thread that recorded the line
  // is held until the press is complete (the error box shows), so the moment
  // is exact: it then goes on as a core thread would after a real press. For
  // a ScriptedUi that lives until the process ends.
  void CancelFromAnotherThreadOn(const std::string& linePrefix);
  // How long each error box stays open before the user closes it (real time).
  void SetErrorBoxMs(int ms);

  // Appends every recorded line to this file as it happens.
  void SetEventFile(const std::string& path);

  std::vector<std::string> Events() const;
  int CountEvents(const std::string& prefix) const;
  int LastPosition(Progress window) const;
  int Range(Progress window) const;
  bool IsOpen(Progress window) const;

  static const char* Name(Progress window);

  // With animate set, the windows take AnimateProgress (recorded as
  // "animate <window>|<ms per step>"); Animation() gives the last function.
  bool animate = false;
  std::function<int(uint32_t)> Animation(Progress window) const;

  int WarningDialog(const std::string& productName) override;
  int AddressDialog(const AddressPrompt& prompt, const std::function<bool(const AddressEntry&)>& accept) override;
  using UpgradeUi::PasswordDialog;
  // Recorded as "password|<user>", or "password|refused|<user>" after a refusal.
  std::optional<PasswordEntry> PasswordDialog(const PasswordPrompt& prompt) override;
  int ConfirmDialog(const UpgradeConfirmation& confirmation) override;
  void SuccessDialog(const std::string& deviceAddress, const std::string& version) override;
  void ShowUpgradeError(const std::string& text) override;
  void OpenProgress(Progress window, const std::string& title, int rangeMax) override;
  // Recorded as the OpenProgress line followed by "|port <servedPort>".
  void OpenDownloadWait(const std::string& title, int rangeMax, uint16_t servedPort) override;
  bool AnimateProgress(Progress window, std::function<int(uint32_t)> positionAt, uint32_t msPerStep) override;
  void SetProgressRange(Progress window, int rangeMax) override;
  void SetProgressPosition(Progress window, int position) override;
  void SetProgressTitle(Progress window, const std::string& title) override;
  void CloseProgress(Progress window) override;

 private:
  void Record(const std::string& line);
  void Open(Progress window, const std::string& title, int rangeMax, const std::string& more);
  void PressCancelFromAnotherThread();
  int TakeAnswer(std::deque<int>& answers, int fallback);

  mutable std::mutex mutex_;
  std::vector<std::string> events_;
  std::string eventFile_;
  std::map<Progress, int> opened_, cancelAt_, position_, range_;
  std::map<Progress, bool> open_;
  std::map<Progress, std::function<int(uint32_t)>> animation_;
  std::string cancelOn_;
  bool cancelPressed_ = false;
  bool errorShown_ = false;
  std::condition_variable errorShownChanged_;
  int errorBoxMs_ = 0;
};
