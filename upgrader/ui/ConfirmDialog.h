// The device's identity and the version it will get, before anything is
// sent to it. The short form is for a direct upgrade; the tall one carries
// the note that the upgrade takes two stages. When the device names another
// product than the image is for, a warning stands above the buttons (the
// window grows by it); the user may still upgrade. exec() gives 1 to upgrade,
// 0 to quit.
#pragma once

#include "TemplateDialog.h"
#include "UpgradeUi.h"

namespace kivui {

extern const char* const kConfirmText;
extern const char* const kTwoStageNote;
extern const char* const kProductWarning;  // %1 the image's product, %2 the device's

class ConfirmDialog : public TemplateDialog {
  Q_OBJECT

 public:
  explicit ConfirmDialog(const UpgradeConfirmation& confirmation);
};

}  // namespace kivui
