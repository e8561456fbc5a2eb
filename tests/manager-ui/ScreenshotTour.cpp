// Shows the manager's windows one after the other on the current display
// and saves a picture of each: the main window in both modes and the four
// dialogs. Run by scripts/screenshot-manager under Xvfb, in a folder that
// already holds a few entries.
#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <cstdio>
#include <memory>

#include "AboutBox.h"
#include "ConfigurationDetailsDialog.h"
#include "DeviceDetailsDialog.h"
#include "GradientButton.h"
#include "GradientPanel.h"
#include "HelpDialog.h"
#include "MainWindow.h"
#include "VarnelApplication.h"

namespace {

bool Save(QWidget* window, const QString& file) {
  window->raise();
  window->activateWindow();
  QTest::qWait(400);
  const QRect frame = window->frameGeometry();
  const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0, frame.x(), frame.y(), frame.width(),
                                                                    frame.height());
  const bool saved = shot.save(file);
  std::printf("%s %s (%dx%d)\n", saved ? "saved" : "FAILED", qPrintable(file), shot.width(), shot.height());
  return saved;
}

bool ShowAndSave(QDialog* dialog, const QString& file) {
  dialog->show();
  const bool saved = Save(dialog, file);
  dialog->hide();
  return saved;
}

}  // namespace

int main(int argc, char** argv) {
  VarnelApplication application(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: manager_screenshot_tour DEMO_FOLDER OUTPUT_FOLDER\n");
    return 2;
  }
  const QString output = QDir(QString::fromLocal8Bit(argv[2])).absolutePath();
  QDir::setCurrent(QString::fromLocal8Bit(argv[1]));
  auto window = std::make_unique<MainWindow>();
  window->show();
  if (!QTest::qWaitForWindowExposed(window.get())) return 1;
  window->SetStatusText("Varnel \"Front Desk\" copied to configuration \"Office\"");
  bool ok = true;
  if (!window->MoveMode()) window->ToggleMode();
  ok &= Save(window.get(), output + "/manager-moving.png");
  window->ToggleMode();
  ok &= Save(window.get(), output + "/manager-dragging.png");
  window->ToggleMode();  // leave the demo folder in Moving mode

  window->ConfigurationDetails().nameEdit->setText("Office");
  ok &= ShowAndSave(&window->ConfigurationDetails(), output + "/dialog-configuration-details.png");
  window->DeviceDetails().nameEdit->setText("Front Desk");
  window->DeviceDetails().addressEdit->setText("10.0.1.1:123");
  ok &= ShowAndSave(&window->DeviceDetails(), output + "/dialog-device-details.png");
  ok &= ShowAndSave(&window->Help(), output + "/dialog-contents.png");
  ok &= ShowAndSave(&window->About(), output + "/dialog-about.png");
  return ok ? 0 : 1;
}
