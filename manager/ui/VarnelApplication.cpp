#include "VarnelApplication.h"

#include <QIcon>
#include <QMessageBox>
#include <exception>

#include "DialogSupport.h"
#include "Latin1Text.h"

using namespace Qt::Literals::StringLiterals;

VarnelApplication::VarnelApplication(int& argc, char** argv) : QApplication(argc, argv) {
  setApplicationName(u"VarnelManager"_s);
  setApplicationVersion(QStringLiteral("2.0"));
  // The desktop entry VarnelManager.desktop names the same icon.
  setDesktopFileName(QStringLiteral("VarnelManager"));
  setWindowIcon(QIcon(QStringLiteral(":/pictures/VarnelManager.png")));
}

bool VarnelApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& error) {
    ShowApplicationError(error.what());
  } catch (...) {
    ShowApplicationError("Unknown error");
  }
  return false;
}

void ShowApplicationError(const std::string& message) {
  QString title = QCoreApplication::applicationName();
  if (title.isEmpty()) title = u"VarnelManager"_s;
  ExecMessageBox(QMessageBox::Critical, title, TextFromBytes(message), QMessageBox::Ok, QApplication::activeWindow());
}
