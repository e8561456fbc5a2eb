/*
 * Builds the fixed-size Device Details dialog with a name box and an address box. Each time it is
 * shown it centres itself and focuses the name. accept trims the address and lets an empty one
 * through. Any other address goes to DeviceAddressProblem; a non-empty answer is shown as a
 * warning, and the dialog stays open with the address selected.
 */
#include "DeviceDetailsDialog.h"

#include <QLineEdit>
#include <QMessageBox>

#include "DeviceAddress.h"
#include "DialogSupport.h"
#include "GradientButton.h"
#include "GradientPanel.h"

using namespace Qt::Literals::StringLiterals;

DeviceDetailsDialog::DeviceDetailsDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(u"DeviceDetailsDialog"_s);
  setWindowTitle(u"Device Details"_s);
  // The size is fixed, so the panel is placed once below and the dialog needs no resize handling.
  setFixedSize(315, 165);

  background_ = new GradientPanel(ColorScheme::Desert, this);
  background_->setGeometry(0, 0, 315, 165);
  PlaceLabel(u"Name"_s, background_, 48, 37, 28, 13);
  PlaceLabel(u"Address"_s, background_, 48, 70, 38, 13);
  nameEdit = new QLineEdit(background_);
  nameEdit->setObjectName(u"nameEdit"_s);
  PlaceControl(nameEdit, 128, 32, 121, 21);
  addressEdit = new QLineEdit(background_);
  addressEdit->setObjectName(u"addressEdit"_s);
  PlaceControl(addressEdit, 128, 64, 121, 21);
  okButton = new GradientButton(u"&Ok"_s, ColorScheme::NeoDesert, background_);
  PlaceControl(okButton, 112, 120, 75, 25);
  okButton->setDefault(true);
  cancelButton = new GradientButton(u"C&ancel"_s, ColorScheme::NeoDesert, background_);
  PlaceControl(cancelButton, 216, 120, 75, 25);
  connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

  setTabOrder(nameEdit, addressEdit);
  setTabOrder(addressEdit, okButton);
  setTabOrder(okButton, cancelButton);
}

void DeviceDetailsDialog::showEvent(QShowEvent* event) {
  // Runs on every show, so a dialog shown again is centred again and starts at the name box.
  CentreOnScreen(this);
  nameEdit->setFocus();
  QDialog::showEvent(event);
}

void DeviceDetailsDialog::accept() {
  // The trimmed text is written back, so a caller reading addressEdit after OK sees it without
  // surrounding spaces.
  addressEdit->setText(addressEdit->text().trimmed());
  // An empty address is a device that has none yet. A usable address is
  // plain ASCII, so any other character fails the check as it should.
  const QString address = addressEdit->text();
  const std::string problem = address.isEmpty() ? std::string() : DeviceAddressProblem(address.toStdString());
  if (problem.empty()) {
    QDialog::accept();
    return;
  }
  // Shown as plain text, so nothing in the problem text is read as markup.
  QMessageBox box(QMessageBox::Warning, u"Invalid Address"_s, QString::fromStdString(problem), QMessageBox::Ok, this);
  box.setTextFormat(Qt::PlainText);
  box.exec();
  addressEdit->setFocus();
  // Once the warning closes, the whole address is selected, so typing replaces it.
  addressEdit->selectAll();
}
