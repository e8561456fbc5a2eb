#include "ErrorBox.h"

#include <QMessageBox>

#include "CenterWindow.h"

namespace kivui {

const char* const kErrorTitle = "KIV Firwmare Upgrade Error";

void ShowErrorBox(const QString& text) {
  QMessageBox box(QMessageBox::NoIcon, QString::fromUtf8(kErrorTitle), text, QMessageBox::Ok);
  box.setObjectName(QStringLiteral("errorBox"));
  box.setTextFormat(Qt::PlainText);
  // Application-modal stands in for task-modal: no other window of the
  // program takes input while the box is up.
  box.setWindowModality(Qt::ApplicationModal);
  box.setWindowFlag(Qt::WindowStaysOnTopHint);
  box.adjustSize();
  CenterWindow(&box);
  box.exec();
}

}  // namespace kivui
