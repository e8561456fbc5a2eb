// "Connecting with KIV@...": shown around every HTTP request to the device,
// its bar moving until the answer comes.
#pragma once

#include "ProgressWindow.h"

namespace kivui {

class WaitDialog : public ProgressWindow {
  Q_OBJECT

 public:
  explicit WaitDialog(const QString& title);
};

}  // namespace kivui
