/*
 * Builds a fixed-size Device Details dialog from TXi controls, with a name box and an address box.
 * Each show centres the dialog and focuses the name. Ok closes the dialog only when the trimmed
 * address is empty or DeviceAddressProblem returns no problem text; otherwise the problem is shown
 * and the address is selected.
 */
#include "EditDeviceDetails.h"

#include <QLineEdit>
#include <QMessageBox>

#include "DeviceAddress.h"
#include "DialogSupport.h"
#include "XiControls.h"

TEditDevice::TEditDevice(QWidget* parent) : QDialog(parent) {
  setObjectName("EditDevice");
  setWindowTitle("Device Details");
  setFixedSize(315, 165);

  XiPanel1 = new TXiPanel(TColorScheme::csDesert, this);
  // The panel is placed once at the fixed size, so the dialog needs no resize handling.
  XiPanel1->setGeometry(0, 0, 315, 165);
  PlaceLabel("Name", XiPanel1, 48, 37, 28, 13);
  PlaceLabel("Address", XiPanel1, 48, 70, 38, 13);
  Device_Name = new QLineEdit(XiPanel1);
  Device_Name->setObjectName("Device_Name");
  PlaceControl(Device_Name, 128, 32, 121, 21);
  DeviceAddress = new QLineEdit(XiPanel1);
  DeviceAddress->setObjectName("DeviceAddress");
  PlaceControl(DeviceAddress, 128, 64, 121, 21);
  XiButton1 = new TXiButton("&Ok", TColorScheme::csNeoDesert, XiPanel1);
  PlaceControl(XiButton1, 112, 120, 75, 25);
  XiButton1->setDefault(true);
  XiButton2 = new TXiButton("C&ancel", TColorScheme::csNeoDesert, XiPanel1);
  PlaceControl(XiButton2, 216, 120, 75, 25);
  connect(XiButton1, &QPushButton::clicked, this, &QDialog::accept);
  connect(XiButton2, &QPushButton::clicked, this, &QDialog::reject);

  // Tab moves from the name to the address, then to Ok and then to Cancel.
  setTabOrder(Device_Name, DeviceAddress);
  setTabOrder(DeviceAddress, XiButton1);
  setTabOrder(XiButton1, XiButton2);
}

void TEditDevice::showEvent(QShowEvent* event) {
  // Runs on every show, so a dialog shown again is centred again and starts at the name box.
  CentreOnScreen(this);
  Device_Name->setFocus();
  QDialog::showEvent(event);
}

void TEditDevice::accept() {
  // The trimmed text is written back before the check, so the caller reads exactly the address
  // that was checked.
  DeviceAddress->setText(DeviceAddress->text().trimmed());
  // An empty address is a device that has none yet. A usable address is
  // plain ASCII, so any other character fails the check as it should.
  const QString address = DeviceAddress->text();
  const std::string problem = address.isEmpty() ? std::string() : DeviceAddressProblem(address.toStdString());
  if (problem.empty()) {
    QDialog::accept();
    return;
  }
  // The problem text is shown as plain text, never read as markup.
  QMessageBox box(QMessageBox::Warning, "Invalid Address", QString::fromStdString(problem), QMessageBox::Ok, this);
  box.setTextFormat(Qt::PlainText);
  box.exec();
  DeviceAddress->setFocus();
  // The address is selected so that the user can retype it at once.
  DeviceAddress->selectAll();
}
