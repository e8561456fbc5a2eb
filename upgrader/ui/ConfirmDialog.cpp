/*
 * Lays out the confirmation window from one of two fixed layouts in dialog units. The tall layout
 * is used when the upgrade takes two stages, and its text then carries the note with the
 * transition version. Five read-only rows show the device identity, each value read as Latin-1. On
 * a product mismatch the window and the buttons move down by kWarningGrowth, and the warning takes
 * the buttons' old place. Upgrade is the default and focused button, so Enter upgrades: it closes
 * with 1, Cancel with 0.
 */
#include "ConfirmDialog.h"

#include <QPushButton>

namespace kivui {

const char* const kConfirmText =
    "The following information was extracted\r\n"
    "from your KIV. Please click \"Upgrade\"\r\n"
    "if you would like to proceed. If you would\r\n"
    "like to quit click \"Cancel\".";

// %1 the confirmation text, %2 the transition image's version.
const char* const kTwoStageNote =
    "%1\r\n"
    "\r\n"
    "Note: Since your current firmware version\r\n"
    "is older than %2, this upgrade procedure\r\n"
    "requires additional steps and will be\r\n"
    "slightly longer.\r\n";

const char* const kProductWarning = "Warning: this firmware is for the %1, but this KIV says it is a %2.";

namespace {

// The warning's place, from the buttons' row up, and what it adds below.
constexpr int kWarningRise = 6;
constexpr int kWarningHeight = 27;  // dialog units: up to three lines
// The warning starts 6 units above the old buttons' row and is 27 high, so the buttons move down
// by 27 - 6 + 5 = 26 to keep a 5-unit gap below it.
constexpr int kWarningGrowth = kWarningHeight - kWarningRise + 5;

struct Layout {
  int width, height;
  int textX, textY, textHeight;
  int labelX, boxX;
  int rowLabelY[5];
  int rowBoxY[5];
  int buttonsY, upgradeX, cancelX;
};

// Fields in Layout order: size, text box, label and box x, five label rows and five box rows, then
// the buttons' row and the two buttons' x.
constexpr Layout kDirect{172, 166, 12, 6, 37, 4, 82, {52, 70, 87, 103, 121}, {49, 66, 84, 100, 118}, 143, 33, 87};
constexpr Layout kTwoStage{186, 198, 23, 7, 77, 14, 92, {89, 106, 124, 140, 158}, {86, 103, 121, 137, 154},
                           179, 42,  96};

const Layout& LayoutFor(const UpgradeConfirmation& confirmation) {
  return confirmation.twoStages ? kTwoStage : kDirect;
}

// Without a mismatch the growth is 0 and the window keeps the layout's height.
int Growth(const UpgradeConfirmation& confirmation) { return confirmation.productMismatch ? kWarningGrowth : 0; }

QString Caption(const UpgradeConfirmation& confirmation) {
  return QStringLiteral("Confirm Upgrade to Ver. %1").arg(QString::fromStdString(confirmation.targetVersion));
}

QString Text(const UpgradeConfirmation& confirmation) {
  if (!confirmation.twoStages) return QString::fromUtf8(kConfirmText);
  return QString::fromUtf8(kTwoStageNote)
      .arg(QString::fromUtf8(kConfirmText), QString::fromStdString(confirmation.transitionVersion));
}

}  // namespace

ConfirmDialog::ConfirmDialog(const UpgradeConfirmation& confirmation)
    : TemplateDialog(LayoutFor(confirmation).width, LayoutFor(confirmation).height + Growth(confirmation),
                     Caption(confirmation)) {
  const Layout& layout = LayoutFor(confirmation);
  // For the direct layout with a mismatch: the warning runs from 137 to 164, the buttons sit at
  // 143 + 26 = 169, and the window is 166 + 26 = 192 high.
  const int buttonsY = layout.buttonsY + Growth(confirmation);
  const DeviceIdentity& identity = confirmation.device;
  AddTextBox(1007, layout.textX, layout.textY, 142, layout.textHeight, Text(confirmation));
  const struct {
    const char* label;
    int id;
    const char* value;
  } rows[5] = {
      {"Serial Number", 1002, identity.serialNumber},       {"MAC Address", 1003, identity.macAddress},
      {"Software Version", 1004, identity.softwareVersion}, {"Hardware Version", 1005, identity.hardwareVersion},
      {"Product Name", 1006, identity.productName},
  };
  for (int row = 0; row < 5; ++row) {
    AddLabel(layout.labelX, layout.rowLabelY[row], 72, 8, QString::fromUtf8(rows[row].label), Qt::AlignRight);
    AddReadOnlyLine(rows[row].id, layout.boxX, layout.rowBoxY[row], 67, 14, QString::fromLatin1(rows[row].value), true);
  }
  if (confirmation.productMismatch) {
    AddWarning(
        QStringLiteral("productWarning"), 8, layout.buttonsY - kWarningRise, layout.width - 16, kWarningHeight,
        QString::fromUtf8(kProductWarning)
            .arg(QString::fromStdString(confirmation.imageProductName), QString::fromLatin1(identity.productName)));
  }
  QPushButton* upgrade = AddButton(1, layout.upgradeX, buttonsY, 50, 14, QStringLiteral("Upgrade"));
  QPushButton* cancel = AddButton(2, layout.cancelX, buttonsY, 50, 14, QStringLiteral("Cancel"));
  SetDefaultButton(upgrade);
  upgrade->setFocus();
  connect(upgrade, &QPushButton::clicked, this, [this] { done(1); });
  connect(cancel, &QPushButton::clicked, this, [this] { done(0); });
}

}  // namespace kivui
