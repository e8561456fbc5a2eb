// Shows one of the upgrader's windows, filled with sample values, until it is
// killed; scripts/screenshot-upgrader photographs each one under Xvfb.
//
//   upgrader_window_gallery <name>     (no name: lists the names)
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "AddressDialog.h"
#include "ConfirmDialog.h"
#include "DownloadWaitDialog.h"
#include "ErrorBox.h"
#include "PasswordDialog.h"
#include "SuccessDialog.h"
#include "UpgradeContext.h"
#include "UpgraderFont.h"
#include "UploadProgressDialog.h"
#include "WaitDialog.h"
#include "WarningDialog.h"

namespace {

void FillSampleContext(bool phone, UpgradeStage stage) {
  UpgradeContext& c = Context();
  std::strcpy(c.imageProductName, phone ? "KIV-88" : "QB5");
  c.phoneImage = phone;
  std::strcpy(c.targetVersion, "5.2.1");
  std::strcpy(c.transitionVersion, "3.1.7");
  c.SetStage(stage);
  c.localAddresses[0] = 0xC0A80114;  // 192.168.1.20
  c.localAddresses[1] = 0x0A000105;  // 10.0.1.5
  std::strcpy(c.deviceAddressText, "192.168.1.31");
  std::strcpy(c.identity.serialNumber, "FV3KC0412345");
  std::strcpy(c.identity.macAddress, "00:0E:08:3A:11:C5");
  std::strcpy(c.identity.softwareVersion, stage == UpgradeStage::Target ? "5.1.6" : "2.0.13");
  std::strcpy(c.identity.hardwareVersion, "2.1");
  std::strcpy(c.identity.productName, "QB4");
}

template <class Window>
QWidget* Progress(Window* window, int range, int position) {
  window->SetRange(range);
  window->SetPosition(position);
  return window;
}

QWidget* MakeWindow(const std::string& name) {
  using S = UpgradeStage;
  if (name == "warning") return new kivui::WarningDialog("QB5");
  if (name == "address") return new kivui::AddressDialog;
  if (name == "address-phone") {
    FillSampleContext(true, S::Target);
    return new kivui::AddressDialog;
  }
  if (name == "address-invalid") {
    auto* dialog = new kivui::AddressDialog;
    dialog->findChild<QLineEdit*>("id1000")->setText("192.168.1.310");
    QTimer::singleShot(300, dialog, [dialog] {
      auto* box = new QMessageBox(QMessageBox::NoIcon, "Error", "Invalid IP Address",
                                  QMessageBox::Ok, dialog);
      box->show();
    });
    return dialog;
  }
  if (name == "password") return new kivui::PasswordDialog;
  if (name == "confirm") return new kivui::ConfirmDialog;
  if (name == "confirm-two-stage") {
    FillSampleContext(false, S::Transition);
    return new kivui::ConfirmDialog;
  }
  if (name == "wait") {
    return Progress(new kivui::WaitDialog("Connecting with KIV@192.168.1.31"), 100, 37);
  }
  if (name == "download-wait") {
    return Progress(new kivui::DownloadWaitDialog("Waiting For Firmware Download Request From KIV"),
                    1000, 420);
  }
  if (name == "upload") {
    return Progress(new kivui::UploadProgressDialog(
                        "Uploading Target Firmware to KIV@192.168.1.31 196608/393216 Bytes"),
                    769, 385);
  }
  if (name == "reboot-wait") {
    return Progress(new kivui::UploadProgressDialog("Updating Target Firmware to KIV@192.168.1.31"),
                    937, 612);
  }
  if (name == "success") {
    std::strcpy(Context().identity.softwareVersion, "5.2.1");  // as the device now reports
    return new kivui::SuccessDialog;
  }
  if (name == "error") {
    QTimer::singleShot(0, [] {
      kivui::ShowErrorBox("Upgrade Failed: User Abort");
      QApplication::quit();
    });
    return nullptr;
  }
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  kivui::UseDialogFont();
  FillSampleContext(false, UpgradeStage::Target);
  if (argc < 2) {
    std::puts("warning address address-phone address-invalid password confirm confirm-two-stage "
              "wait download-wait upload reboot-wait success error");
    return 0;
  }
  std::unique_ptr<QWidget> window(MakeWindow(argv[1]));
  if (window) {
    window->show();
  } else if (std::strcmp(argv[1], "error") != 0) {
    std::fprintf(stderr, "unknown window %s\n", argv[1]);
    return 2;
  }
  return application.exec();
}
