// Shown while the upgrader waits for the device's TFTP read request.
#pragma once

#include "ProgressWindow.h"

namespace kivui {

extern const char* const kDownloadWaitText;

class DownloadWaitDialog : public ProgressWindow {
  Q_OBJECT

 public:
  explicit DownloadWaitDialog(const QString& title);
};

}  // namespace kivui
