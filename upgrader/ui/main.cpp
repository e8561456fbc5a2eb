// KivUpgrade: the windows live on the GUI thread (this one); the upgrade
// itself runs on a thread of its own and reaches the windows through
// QtUpgradeUi. The process ends when the flow returns, or earlier from the
// flow, the TFTP listener or a Cancel, always with exit code 0. --help,
// --version and a missing display are answered on the terminal first: a
// QApplication without a display would abort.
#include <QApplication>
#include <QIcon>
#include <cstdio>
#include <thread>

#include "CommandLine.h"
#include "MainFlow.h"
#include "Platform.h"
#include "QtUpgradeUi.h"
#include "UpgraderFont.h"

int main(int argc, char** argv) {
  if (const auto answer = AnswerCommandLine(argc, argv, CurrentEnvironment())) {
    std::fputs(answer->out.c_str(), stdout);
    std::fputs(answer->err.c_str(), stderr);
    return answer->exitCode;
  }
  // The windows are small and move a bar many times a second. With the X
  // server's shared-memory images, Qt asks the server for a round trip before
  // it paints over pixels the server may still be reading, which each bar
  // move does: two more wake-ups of the program per move. A few kilobytes
  // sent on the connection cost less and never wait. A user's own setting
  // stands.
  if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) qputenv("QT_XCB_NO_MITSHM", "1");
  QApplication application(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/pictures/KivUpgrade.png")));
  kivui::UseDialogFont();

  kivui::QtUpgradeUi ui;
  SetUi(&ui);
  std::thread flow([] {
    RunUpgrader();
    EndProcess();
  });
  flow.detach();
  application.exec();
  EndProcess();
}
