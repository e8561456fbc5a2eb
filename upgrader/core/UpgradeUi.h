// Every window of KivUpgrade, as the flow and protocol code reach it.
//
// The core calls these from its own threads (the main flow, the TFTP listener,
// request workers never). The Qt implementation marshals each call to the GUI
// thread; modal calls block the calling thread until the window closes. The
// scripted implementation of the tests answers from a script and records what
// was shown; a console front end asks on the terminal. Each call hands in what
// the window shows and hands back what the user entered; the windows never
// read the process state. The fixed texts of each window belong to the window.
//
// Cancel (also Escape and the close box) in any progress window and in the
// password window does not come back to the caller: the implementation calls
// UserAbort(), which shows "Upgrade Failed: User Abort" and ends the process.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "UpgradeContext.h"

// What the address window shows.
struct AddressPrompt {
  std::string productName;                  // of the carried image, in the title
  bool phone = false;                       // the image is for a phone: its help text and picture
  std::string targetVersion;                // the version the device will get
  std::vector<std::string> localAddresses;  // the PC's addresses, dotted; the first is chosen
  // What the address entry starts with, selected so that typing replaces it;
  // empty: nothing. A front end that remembers the last address puts it here.
  std::string offeredAddress;
};

// What the user entered in the address window.
struct AddressEntry {
  static constexpr int kMaxChars = 31;  // of the address; longer entries are cut
  std::string deviceAddress;            // as typed
  int localAddressIndex = -1;           // the PC address chosen, into localAddresses; -1: none
  // With no index: an address of this PC, dotted, that the list may leave out
  // (a loopback address); empty: the one in use stays.
  std::string localAddress{};
};

// What the user entered in the password window.
struct PasswordEntry {
  static constexpr int kMaxChars = 126;  // of each; longer entries are cut
  std::string userName;
  std::string password;  // memory only: never traced, logged or written anywhere
};

// What the password window shows beyond its fixed texts.
struct PasswordPrompt {
  // The device has refused the user name and password last given (it asked
  // again after a request that carried them): the window says so.
  bool refused = false;
};

// What the confirm window shows before anything is sent to the device.
struct UpgradeConfirmation {
  DeviceIdentity device;  // as the device's page reported it
  std::string targetVersion;
  // Through the transition image first: the window's note names its version.
  bool twoStages = false;
  std::string transitionVersion;
  // The product the carried image is for, and whether the device's product
  // name differs from it (ProductsMatch): the window then warns, and the user
  // may still go on.
  std::string imageProductName;
  bool productMismatch = false;
};

class UpgradeUi {
 public:
  virtual ~UpgradeUi() = default;

  // Modal windows; 1 = go on, 0 = stop.
  virtual int WarningDialog(const std::string& productName) = 0;
  // On OK the window hands the entry to accept; when that refuses, it shows
  // "Invalid IP Address" and stays open. 1 once an entry was accepted.
  virtual int AddressDialog(const AddressPrompt& prompt, const std::function<bool(const AddressEntry&)>& accept) = 0;
  // Cancel ends the process through UserAbort() and does not come back. A
  // front end with no entry to give returns none: the upgrade then ends as
  // cancelled. The flow calls the form with the prompt; a front end that shows
  // nothing of it may override the form without (and should then say `using
  // UpgradeUi::PasswordDialog;`).
  virtual std::optional<PasswordEntry> PasswordDialog(const PasswordPrompt& prompt) {
    (void)prompt;
    return PasswordDialog();
  }
  virtual std::optional<PasswordEntry> PasswordDialog() { return std::nullopt; }
  virtual int ConfirmDialog(const UpgradeConfirmation& confirmation) = 0;
  // version: what the device reports after the upgrade.
  virtual void SuccessDialog(const std::string& deviceAddress, const std::string& version) = 0;
  // The task-modal error box titled "KIV Firwmare Upgrade Error"; returns when
  // the user has closed it.
  virtual void ShowUpgradeError(const std::string& text) = 0;

  // Modeless windows with a progress bar and a Cancel button.
  enum class Progress {
    Wait,            // "Connecting with KIV@..." around one HTTP request
    DownloadWait,    // waiting for the device's TFTP read request
    UploadProgress,  // the transfer, then the reboot wait
  };
  virtual void OpenProgress(Progress window, const std::string& title, int rangeMax) = 0;
  // The DownloadWait window, told the UDP port the image is served from: it
  // names the port when it is not the standard 69, so that a firewall can be
  // opened for it. By default the plain window.
  virtual void OpenDownloadWait(const std::string& title, int rangeMax, uint16_t servedPort) {
    (void)servedPort;
    OpenProgress(Progress::DownloadWait, title, rangeMax);
  }
  // The window moves its bar on its own until the next call about that
  // window: whenever its bar could show a new step, it shows positionAt(now)
  // for the clock's now (GetClock().NowMs(); a negative position leaves the
  // bar where it is). positionAt moves on every msPerStep at most. Returns
  // false when this front end does not do that: the caller then sets the
  // positions itself as time passes. A front end that does lets the caller
  // sleep until something happens instead of waking for the bar.
  virtual bool AnimateProgress(Progress window, std::function<int(uint32_t nowMs)> positionAt, uint32_t msPerStep) {
    (void)window;
    (void)positionAt;
    (void)msPerStep;
    return false;
  }
  virtual void SetProgressRange(Progress window, int rangeMax) = 0;
  virtual void SetProgressPosition(Progress window, int position) = 0;
  virtual void SetProgressTitle(Progress window, const std::string& title) = 0;
  virtual void CloseProgress(Progress window) = 0;

  // What the upload window's title and the result say, as figures, for a front
  // end that reports them in its own words: the bytes the device has
  // acknowledged, the start of the reboot wait (the upload window then counts
  // it down), and the version the device reports after its reboot (empty:
  // none), before it is checked. The windows show all of it already.
  virtual void UploadAcknowledged(uint32_t bytes, uint32_t imageSize) {
    (void)bytes;
    (void)imageSize;
  }
  virtual void RebootWaitBegun() {}
  virtual void VersionAfterReboot(const std::string& version) { (void)version; }
};

UpgradeUi& Ui();
void SetUi(UpgradeUi* ui);

// Stops everything from leaving the program (SendGate.h), shows "Upgrade
// Failed: User Abort" and ends the process (exit code 0).
[[noreturn]] void UserAbort();
