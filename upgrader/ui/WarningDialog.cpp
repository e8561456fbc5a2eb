/*
 * Shows the fixed warning in a text box above Continue and Cancel buttons, and each button ends
 * the modal dialog with its own result code.
 */
#include "WarningDialog.h"

#include <QPushButton>

namespace kivui {

// The explicit CR LF pairs set where each line of the warning breaks inside the box.
const char* const kWarningText =
    "WARNING: Forcing a firmware upgrade on your KIV\r\n"
    "without prior approval from your service provider or\r\n"
    "network administrator may cause interruption to your\r\n"
    "service.  If your KIV is managed by a service\r\n"
    "provider who retains administrative control of the\r\n"
    "device, please contact the service provider for\r\n"
    "authorization before proceeding.  In such cases, the\r\n"
    "most current, approved for service firmware is\r\n"
    "automatically provided by your service provider without\r\n"
    "any onus on the end user to upgrade manually.";

WarningDialog::WarningDialog(const QString& productName)
    : TemplateDialog(204, 143, QStringLiteral("%1 Firmware Upgrade").arg(productName)) {
  AddTextBox(1021, 12, 13, 189, 95, kWarningText);
  QPushButton* proceed = AddButton(1, 41, 116, 50, 14, QStringLiteral("Continue"));
  QPushButton* cancel = AddButton(2, 109, 116, 50, 14, QStringLiteral("Cancel"));
  // Stopping is the safe answer: Enter alone must not start an upgrade.
  SetDefaultButton(cancel);
  // Focus starts on Cancel too, so pressing Space at once also stops rather than proceeds.
  cancel->setFocus();
  // done() closes the dialog and makes exec() return the given value: 1 here, 0 for Cancel.
  connect(proceed, &QPushButton::clicked, this, [this] { done(1); });
  connect(cancel, &QPushButton::clicked, this, [this] { done(0); });
}

}  // namespace kivui
