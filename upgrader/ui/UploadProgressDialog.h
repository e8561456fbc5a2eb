// The transfer of the image and then the device's reboot; its title carries
// the byte counts and later the "Updating" text.
#pragma once

#include "ProgressWindow.h"

namespace kivui {

extern const char* const kUploadNotice;

class UploadProgressDialog : public ProgressWindow {
  Q_OBJECT

 public:
  explicit UploadProgressDialog(const QString& title);
};

}  // namespace kivui
