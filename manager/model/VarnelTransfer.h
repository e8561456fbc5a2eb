// The two transfers between a live device and a stored configuration: copying
// the device's settings page into the configuration, and posting the
// configuration back to the device. They reach the icons and the main window
// only through two small interfaces, TransferEntry and TransferWindow, so
// they stay free of any UI.
#pragma once

#include <string>

#include "TransferEntry.h"
#include "TransferWindow.h"

// A device that never answers must not hold the window for ever.
struct TransferTimeouts {
  long connectMs = 10000;
  long totalMs = 60000;
};

// Each transfer gives true when it was done, false when the user said no or
// it failed.
//
// Runs FetchFromDevice when the target is a configuration, else SendToDevice.
// Each shows its closing status text: the "copied" text after a success, a
// text saying the transfer failed after anything else. An error of the
// configuration itself (a page that cannot be read, no settings to send, a
// file that cannot be written) is raised on to the caller after that text.
bool TransferSettings(TransferEntry& target, TransferEntry& dragged, TransferWindow& window,
                      const TransferTimeouts& timeouts = {});
// GETs the device's settings page, reads it into the configuration and
// writes the configuration's file.
bool FetchFromDevice(TransferEntry& configuration, TransferEntry& device, TransferWindow& window,
                     const TransferTimeouts& timeouts = {});
// GETs the device's settings page, as FetchFromDevice does, and reads it into
// settings, leaving every file alone. A failure of the exchange is shown as
// an error and gives false; a page that cannot be read raises its error.
bool ReadDeviceSettings(const TransferEntry& device, VarnelSettings& settings, TransferWindow& window,
                        const TransferTimeouts& timeouts = {});
// POSTs the configuration's upload body to the device's upload path.
bool SendToDevice(TransferEntry& configuration, TransferEntry& device, TransferWindow& window,
                  const TransferTimeouts& timeouts = {});
