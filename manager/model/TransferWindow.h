// What a transfer between a device and a configuration uses of the window
// that started it.
#pragma once

#include <string>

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
};
