// The first window: a warning against upgrading a device that a service
// provider manages. exec() gives 1 to continue, 0 to quit.
#pragma once

#include "TemplateDialog.h"

namespace kivui {

extern const char* const kWarningText;

class WarningDialog : public TemplateDialog {
  Q_OBJECT

 public:
  explicit WarningDialog(const QString& productName);
};

}  // namespace kivui
