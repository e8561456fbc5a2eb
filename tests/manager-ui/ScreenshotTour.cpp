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

#include "About.h"
#include "Contents.h"
#include "EditConfigurationDetails.h"
#include "EditDeviceDetails.h"
#include "Test1.h"
#include "VarnelApplication.h"
#include "XiControls.h"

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
  TVarnelApplication application(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: manager_screenshot_tour DEMO_FOLDER OUTPUT_FOLDER\n");
    return 2;
  }
  const QString output = QDir(QString::fromLocal8Bit(argv[2])).absolutePath();
  QDir::setCurrent(QString::fromLocal8Bit(argv[1]));
  auto form = std::make_unique<TForm1>();
  form->show();
  if (!QTest::qWaitForWindowExposed(form.get())) return 1;
  form->SetStatusText("Varnel \"Front Desk\" copied to configuration \"Office\"");
  bool ok = true;
  if (!form->MoveMode()) form->MoveButtonClick();
  ok &= Save(form.get(), output + "/manager-moving.png");
  form->MoveButtonClick();
  ok &= Save(form.get(), output + "/manager-dragging.png");
  form->MoveButtonClick();  // leave the demo folder in Moving mode

  form->EditConfiguration_->Configuration_Name->setText("Office");
  ok &= ShowAndSave(form->EditConfiguration_.get(), output + "/dialog-configuration-details.png");
  form->EditDevice_->Device_Name->setText("Front Desk");
  form->EditDevice_->DeviceAddress->setText("10.0.1.1:123");
  ok &= ShowAndSave(form->EditDevice_.get(), output + "/dialog-device-details.png");
  ok &= ShowAndSave(form->ContentsForm.get(), output + "/dialog-contents.png");
  ok &= ShowAndSave(form->AboutBox.get(), output + "/dialog-about.png");
  return ok ? 0 : 1;
}
