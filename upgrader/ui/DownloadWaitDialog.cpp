#include "DownloadWaitDialog.h"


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

DownloadWaitDialog::DownloadWaitDialog(const QString& title) : ProgressWindow(270, 141, title) {
  AddTextBox(1022, 10, 8, 250, 86, kDownloadWaitText);
  PlaceBar(10, 100, 250, 12);
  PlaceCancel(110, 119, 50, 14);
}

}  // namespace kivui
