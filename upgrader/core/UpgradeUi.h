// Every window of KivUpgrade, as the flow and protocol code reach it.
//
// The core calls these from its own threads (the main flow, the TFTP listener,
// request workers never). The Qt implementation marshals each call to the GUI
// thread; modal calls block the calling thread until the window closes. The
// scripted implementation of the tests answers from a script and records what
// was shown. Texts that depend on the state (titles with addresses, byte
// counts) are composed by the core and handed in; the fixed texts of each
// window belong to the window.
//
// Cancel (also Escape and the close box) in any progress window and in the
// password window does not come back to the caller: the implementation calls
// UserAbort(), which shows "Upgrade Failed: User Abort" and ends the process.
#pragma once

#include <string>

class UpgradeUi {
 public:
  virtual ~UpgradeUi() = default;

  // Modal windows; 1 = go on, 0 = stop.
  virtual int WarningDialog() = 0;
  // On OK the window passes what the user entered to AcceptDeviceAddress();
  // when that refuses, it shows "Invalid IP Address" and stays open.
  virtual int AddressDialog() = 0;
  // On OK the window passes user name and password to StorePasswordEntry().
  // Cancel ends the process through UserAbort().
  virtual int PasswordDialog() = 0;
  virtual int ConfirmDialog() = 0;
  virtual void SuccessDialog() = 0;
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
  virtual void SetProgressRange(Progress window, int rangeMax) = 0;
  virtual void SetProgressPosition(Progress window, int position) = 0;
  virtual void SetProgressTitle(Progress window, const std::string& title) = 0;
  virtual void CloseProgress(Progress window) = 0;
};

UpgradeUi& Ui();
void SetUi(UpgradeUi* ui);

// Stops everything from leaving the program (SendGate.h), shows "Upgrade
// Failed: User Abort" and ends the process (exit code 0).
[[noreturn]] void UserAbort();
