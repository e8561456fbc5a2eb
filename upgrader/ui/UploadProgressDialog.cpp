/*
 * Lays out the upload window with ProgressWindow's helpers: a centered notice line, the bar below
 * it, then a centered Cancel button.
 */
#include "UploadProgressDialog.h"

#include <QLabel>

namespace kivui {

const char* const kUploadNotice = "Please do not unplug the power of your KIV until the Status Light stops blinking";

UploadProgressDialog::UploadProgressDialog(const QString& title) : ProgressWindow(303, 77, title) {
  // The name "notice" lets findChild reach this label.
  AddLabel(10, 8, 283, 10, QString::fromUtf8(kUploadNotice), Qt::AlignHCenter)->setObjectName(QStringLiteral("notice"));
  PlaceBar(10, 26, 283, 14);
  PlaceCancel(126, 52, 50, 14);
}

}  // namespace kivui
