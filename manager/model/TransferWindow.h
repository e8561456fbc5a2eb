// What a transfer between a device and a configuration uses of the window
// that started it.
#pragma once

#include <functional>
#include <string>

class TransferControl;

// The manager's main window implements it; tests use stand-ins.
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
  // Runs the device exchange of a transfer and returns once it has ended.
  // exchange throws nothing and touches nothing of the window or the
  // entries, so a window may run it on another thread and keep answering
  // meanwhile; it stops early once control is asked to cancel. By default
  // it runs here and now.
  virtual void RunExchange(const std::function<void()>& exchange, TransferControl& control) {
    static_cast<void>(control);
    exchange();
  }
};
