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
#include "UpgraderFont.h"
#include "UploadProgressDialog.h"
#include "WaitDialog.h"
#include "WarningDialog.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Builds the prompt that every address window starts from. The phone flag changes both the product
// name and the phone field, so "address-phone" differs from "address" only through this argument.
AddressPrompt SampleAddressPrompt(bool phone) {
  AddressPrompt prompt;
  prompt.productName = phone ? "KIV-88" : "QB5";
  prompt.phone = phone;
  prompt.targetVersion = "5.2.1";
  prompt.localAddresses = {"192.168.1.20", "10.0.1.5"};
  return prompt;
}

// Copies a fixed device identity into the identity's character arrays with strcpy. With twoStages
// the device reports an older software version and a transition version is also set, which gives
// the dialog a two-step path to the target version.
UpgradeConfirmation SampleConfirmation(bool twoStages) {
  UpgradeConfirmation confirmation;
  DeviceIdentity& device = confirmation.device;
  std::strcpy(device.serialNumber, "FV3KC0412345");
  std::strcpy(device.macAddress, "00:0E:08:3A:11:C5");
  std::strcpy(device.softwareVersion, twoStages ? "2.0.13" : "5.1.6");
  std::strcpy(device.hardwareVersion, "2.1");
  std::strcpy(device.productName, "QB4");
  confirmation.targetVersion = "5.2.1";
  confirmation.twoStages = twoStages;
  if (twoStages) confirmation.transitionVersion = "3.1.7";
  return confirmation;
}

// Validator passed to every AddressDialog here. It accepts any entry, so the validator itself
// never turns a sample value away.
bool AcceptAny(const AddressEntry&) { return true; }

// Sets the range before the position on any window type that has SetRange and SetPosition, then
// returns the window as a plain QWidget. For example, range 100 and position 37 leave the bar a
// little over a third full.
template <class Window>
QWidget* Progress(Window* window, int range, int position) {
  window->SetRange(range);
  window->SetPosition(position);
  return window;
}

// Maps a window name to a new top-level widget that has not yet been shown. It returns nullptr for
// an unknown name, and also for "error", which opens its own box.
QWidget* MakeWindow(const std::string& name) {
  if (name == "warning") return new kivui::WarningDialog(u"QB5"_s);
  if (name == "address") return new kivui::AddressDialog(SampleAddressPrompt(false), AcceptAny);
  if (name == "address-phone") {
    return new kivui::AddressDialog(SampleAddressPrompt(true), AcceptAny);
  }
  if (name == "address-invalid") {
    auto* dialog = new kivui::AddressDialog(SampleAddressPrompt(false), AcceptAny);
    // Finds the address field by its object name and puts an address with an octet above 255 into
    // it. findChild returns nullptr when no child has that name.
    dialog->findChild<QLineEdit*>(u"id1000"_s)->setText(u"192.168.1.310"_s);
    // The error box opens 300 ms later and is parented to the dialog, so the filled-in dialog is
    // already on screen beneath it.
    QTimer::singleShot(300, dialog, [dialog] {
      auto* box = new QMessageBox(QMessageBox::NoIcon, u"Error"_s, u"Invalid IP Address"_s, QMessageBox::Ok, dialog);
      box->show();
    });
    return dialog;
  }
  if (name == "address-remembered") {
    AddressPrompt prompt = SampleAddressPrompt(false);
    prompt.offeredAddress = "192.168.1.31";
    return new kivui::AddressDialog(prompt, AcceptAny);
  }
  if (name == "password") return new kivui::PasswordDialog;
  // Passing true as the first field of PasswordPrompt selects the refused variant of the password
  // window.
  if (name == "password-refused") return new kivui::PasswordDialog(PasswordPrompt{true});
  if (name == "confirm") return new kivui::ConfirmDialog(SampleConfirmation(false));
  if (name == "confirm-two-stage") return new kivui::ConfirmDialog(SampleConfirmation(true));
  if (name == "confirm-other-product") {
    UpgradeConfirmation confirmation = SampleConfirmation(false);
    // The device is given another product name while the image names its own product and
    // productMismatch is set. This shows the confirmation for an image meant for a different
    // product.
    std::strcpy(confirmation.device.productName, "KIV-800");
    confirmation.imageProductName = "QB5";
    confirmation.productMismatch = true;
    return new kivui::ConfirmDialog(confirmation);
  }
  if (name == "wait") {
    return Progress(new kivui::WaitDialog(u"Connecting with KIV@192.168.1.31"_s), 100, 37);
  }
  if (name == "download-wait") {
    return Progress(new kivui::DownloadWaitDialog(u"Waiting For Firmware Download Request From KIV"_s), 1000, 420);
  }
  if (name == "download-wait-port") {
    return Progress(new kivui::DownloadWaitDialog(u"Waiting For Firmware Download Request From KIV"_s, 47123), 1000,
                    420);
  }
  if (name == "upload") {
    // Position 385 of 769 fills the bar to about half, which matches the 196608 of 393216 bytes
    // given in the label.
    return Progress(
        new kivui::UploadProgressDialog(u"Uploading Target Firmware to KIV@192.168.1.31 196608/393216 Bytes"_s), 769,
        385);
  }
  if (name == "reboot-wait") {
    return Progress(new kivui::UploadProgressDialog(u"Updating Target Firmware to KIV@192.168.1.31"_s), 937, 612);
  }
  if (name == "success") return new kivui::SuccessDialog("192.168.1.31", "5.2.1");
  if (name == "error") {
    // The lambda runs once the event loop has started. After ShowErrorBox returns, the application
    // quits, and exec in main then returns.
    QTimer::singleShot(0, [] {
      kivui::ShowErrorBox(u"Upgrade Failed: User Abort"_s);
      QApplication::quit();
    });
    // Returns null so that main shows no second window. main recognises "error" by its name and
    // still starts the event loop.
    return nullptr;
  }
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  // Created first, because Qt widgets need a QApplication to exist.
  QApplication application(argc, argv);
  // Called before MakeWindow, so every window is built after the dialog font has been set.
  kivui::UseDialogFont();
  if (argc < 2) {
    // Prints the names MakeWindow accepts. A new window needs an entry both here and in
    // MakeWindow.
    std::puts(
        "warning address address-phone address-invalid address-remembered password "
        "password-refused confirm confirm-two-stage confirm-other-product wait "
        "download-wait download-wait-port upload reboot-wait success error");
    return 0;
  }
  // The unique_ptr owns the top-level window and deletes it when main returns after exec.
  std::unique_ptr<QWidget> window(MakeWindow(argv[1]));
  if (window) {
    window->show();
  } else if (std::strcmp(argv[1], "error") != 0) {
    std::fprintf(stderr, "unknown window %s\n", argv[1]);
    return 2;
  }
  // Runs until the process is killed or, for "error", until the quit that follows the box.
  return application.exec();
}
