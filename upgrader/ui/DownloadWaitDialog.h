// Shown while the upgrader waits for the device's TFTP read request. When the
// image is served from another UDP port than 69 (taken, or not allowed to this
// user), a line under the text names it, so that a firewall can be opened for
// it; the window is that much taller.
#pragma once

#include <cstdint>

#include "ProgressWindow.h"

namespace kivui {

extern const char* const kDownloadWaitText;
extern const char* const kServedPortText;  // %1: the port
constexpr uint16_t kStandardTftpPort = 69;

class DownloadWaitDialog : public ProgressWindow {
  Q_OBJECT

 public:
  explicit DownloadWaitDialog(const QString& title, uint16_t servedPort = kStandardTftpPort);
};

}  // namespace kivui
