// The two transfers between a live device and a stored configuration: copying
// the device's settings page into the configuration, and posting the
// configuration back to the device. They reach the icons and the main window
// only through the two small interfaces below, so they stay free of any UI.
#pragma once

#include <string>

class VarnelSettings;

// What a transfer uses of an icon; EntryIcon implements it.
class TransferEntry {
 public:
  virtual ~TransferEntry() = default;
  virtual const std::string& EntryName() const = 0;
  virtual const std::string& Address() const = 0;  // "host" or "host:port" as typed
  virtual VarnelSettings& Settings() = 0;
  virtual bool IsDevice() const = 0;
  virtual bool IsNew() const = 0;
  virtual void SetIsNew(bool isNew) = 0;
  virtual bool Changed() const = 0;
  virtual void SetChanged(bool changed) = 0;
  // Writes what changed to the entry's files now; raises VarnelError when
  // they cannot be written.
  virtual void SaveEntry() = 0;
};

// What a transfer uses of the main window; MainWindow implements it.
class TransferWindow {
 public:
  virtual ~TransferWindow() = default;
  // Box "Confirm", question icon, Yes/No; true only for Yes.
  virtual bool Confirm(const std::string& question) = 0;
  // Box "Error", error icon, OK.
  virtual void ShowError(const std::string& text) = 0;
  virtual void SetStatusText(const std::string& text) = 0;
  // Remembers the cursor and shows the hour-glass.
  virtual void BeginBusyCursor() = 0;
  // Restores the remembered cursor.
  virtual void EndBusyCursor() = 0;
};

// A device that never answers must not hold the window for ever.
struct TransferTimeouts {
  long connectMs = 10000;
  long totalMs = 60000;
};

// Runs FetchFromDevice when the target is a configuration, else SendToDevice.
// Each shows its closing status text: the "copied" text after a success, a
// text saying the transfer failed after anything else. An error of the
// configuration itself (a page that cannot be read, no settings to send, a
// file that cannot be written) is raised on to the caller after that text.
void TransferSettings(TransferEntry& target, TransferEntry& dragged, TransferWindow& window,
                      const TransferTimeouts& timeouts = {});
// GETs the device's settings page, reads it into the configuration and
// writes the configuration's file.
void FetchFromDevice(TransferEntry& configuration, TransferEntry& device, TransferWindow& window,
                     const TransferTimeouts& timeouts = {});
// POSTs the configuration's upload body to the device's upload path.
void SendToDevice(TransferEntry& configuration, TransferEntry& device, TransferWindow& window,
                  const TransferTimeouts& timeouts = {});
