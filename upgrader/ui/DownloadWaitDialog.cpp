/*
 * Builds the waiting window with the fixed download text, a progress bar and a Cancel button. When
 * the served port is not 69, a wrapped line naming that port goes below the text, and the window
 * height, the bar and Cancel all move down by 20 units.
 */
#include "DownloadWaitDialog.h"

#include <QLabel>

namespace kivui {

const char* const kDownloadWaitText =
    "Firmware upload will begin when the KIV is idle, where the KIV will request to download "
    "the firmware from this PC using TFTP at the first available UDP port starting at port "
    "number 69.\r\n"
    "\r\n"
    "If firmware download does not start, please check that you have done the following: "
    "a) Hangup properly all the phones attached to the KIV, b) Disable any firewall software "
    "(such as Internet Connection Firewall) on this PC, and c) Make sure that this PC and the "
    "KIV are on the same LAN subnet; it will not work for example if this PC is behind a "
    "router while the KIV is in front of it.";

const char* const kServedPortText =
    "This PC serves the firmware from UDP port %1, not 69: let the KIV reach that port "
    "through any firewall on this PC.";

namespace {

constexpr int kPortLineHeight = 18;  // dialog units: two lines of text
// The line's 18 units plus 2 of gap: port 1069 gives a 161-unit window, the bar at 120 and Cancel
// at 139.
constexpr int kPortLineGrowth = kPortLineHeight + 2;

int Growth(uint16_t servedPort) { return servedPort == kStandardTftpPort ? 0 : kPortLineGrowth; }

}  // namespace

DownloadWaitDialog::DownloadWaitDialog(const QString& title, uint16_t servedPort)
    : ProgressWindow(270, 141 + Growth(servedPort), title) {
  const int growth = Growth(servedPort);
  AddTextBox(1022, 10, 8, 250, 86, kDownloadWaitText);
  if (growth > 0) {
    QLabel* line = AddLabel(10, 97, 250, kPortLineHeight,
                            QString::fromUtf8(kServedPortText).arg(static_cast<unsigned>(servedPort)), Qt::AlignLeft);
    line->setObjectName(QStringLiteral("servedPort"));
    // Word wrap lets the text take its two lines within the 250-unit width.
    line->setWordWrap(true);
  }
  PlaceBar(10, 100 + growth, 250, 12);
  PlaceCancel(110, 119 + growth, 50, 14);
}

}  // namespace kivui
