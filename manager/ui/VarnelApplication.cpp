#include "VarnelApplication.h"

#include <QIcon>
#include <QMessageBox>
#include <exception>

#include "DialogSupport.h"
#include "Latin1Text.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Qt's own event loop rather than GLib's: every widget made posts an event,
// and GLib's loop writes to its wake-up descriptor for each one (thousands
// at the start with a large folder) where Qt's writes once until the loop
// runs. The manager uses no GLib-based dialogs and starts no programs. A
// QT_NO_GLIB of the user's own is kept. Runs before the application object
// is built.
int& ChooseEventLoop(int& argc) {
  if (!qEnvironmentVariableIsSet("QT_NO_GLIB")) qputenv("QT_NO_GLIB", "1");
  return argc;
}

}  // namespace

VarnelApplication::VarnelApplication(int& argc, char** argv) : QApplication(ChooseEventLoop(argc), argv) {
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
