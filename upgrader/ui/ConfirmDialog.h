// The device's identity and the version it will get, before anything is
// sent to it. The short form is for a direct upgrade; the tall one carries
// the note that the upgrade takes two stages. exec() gives 1 to upgrade,
// 0 to quit.
#pragma once

#include "TemplateDialog.h"
#include "UpgradeUi.h"

namespace kivui {

extern const char* const kConfirmText;
extern const char* const kTwoStageNote;

class ConfirmDialog : public TemplateDialog {
  Q_OBJECT

 public:
  explicit ConfirmDialog(const UpgradeConfirmation& confirmation);
};

}  // namespace kivui
