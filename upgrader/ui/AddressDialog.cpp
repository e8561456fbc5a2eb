/*
 * Builds the window that asks for the device's IP address and for the local address to use. Its
 * size, help text and picture depend on whether the prompt is for a phone or an adapter. The
 * address field starts with the offered address, selected, and the combo box lists the prompt's
 * local addresses. OK hands the entry text and the combo's current index to the accept function:
 * true closes the window with 1, while false shows an error box and keeps it open. Cancel closes
 * with 0 without calling that function.
 */
#include "AddressDialog.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <mutex>

#include "DialogUnits.h"

// The pictures live in this library's resources, which a static library must
// register itself.
static void LoadPictures() {
  // call_once registers the resources for the first dialog only; LoadPictures sits outside kivui
  // because Q_INIT_RESOURCE cannot be used inside a namespace.
  static std::once_flag once;
  std::call_once(once, [] { Q_INIT_RESOURCE(pictures); });
}

namespace kivui {

const char* const kAdapterHelpText =
    "To proceed, please provide the IP address\r\n"
    "of your KIV. To find out the IP address\r\n"
    "of your KIV, using a telephone handset,\r\n"
    "enter * * * *, option 110#, and write down\r\n"
    "the value. For example, 10.1.0.123\r\n"
    "\r\n"
    "Please enter IP address of your KIV:";

const char* const kPhoneHelpText =
    "To proceed, please provide the IP address\r\n"
    "of your KIV. To find out the IP address of\r\n"
    "your KIV, press the I button on the phone,\r\n"
    "select \"Network\" option, and check the\r\n"
    "value of \"Current IP\". For example, 10.1.0.13\r\n"
    "\r\n"
    "Please enter IP address of your KIV:";

namespace {

const char* const kIntroText = "This program will upgrade your KIV\r\nfirmware to:";

QString Caption(const AddressPrompt& prompt) {
  return QStringLiteral("%1 Firmware Upgrade").arg(QString::fromStdString(prompt.productName));
}

}  // namespace

AddressDialog::AddressDialog(const AddressPrompt& prompt, std::function<bool(const AddressEntry&)> accept)
    : TemplateDialog(prompt.phone ? 164 : 165, prompt.phone ? 178 : 181, Caption(prompt)), accept_(std::move(accept)) {
  AddTextBox(1007, 13, 6, 139, 16, kIntroText);
  AddReadOnlyLine(1015, 37, 28, 89, 14, QStringLiteral("Version %1").arg(QString::fromStdString(prompt.targetVersion)),
                  false);

  LoadPictures();
  auto* picture = new QLabel(this);
  picture->setObjectName(QStringLiteral("picture"));
  picture->setGeometry(DialogRect(119, 18, 20, 20));
  // The picture is scaled to the label's 20 by 20 unit box, keeping its proportions.
  picture->setPixmap(
      QPixmap(prompt.phone ? QStringLiteral(":/pictures/phone.png") : QStringLiteral(":/pictures/adapter.png"))
          .scaled(picture->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));

  AddTextBox(1008, 13, 42, 148, 56, prompt.phone ? kPhoneHelpText : kAdapterHelpText);
  addressEntry_ = AddEntry(1000, 26, 103, 109, 15, QString());
  // The same AddressEntry::kMaxChars limit that AcceptDeviceAddress cuts the stored text to.
  addressEntry_->setMaxLength(AddressEntry::kMaxChars);
  addressEntry_->setText(QString::fromStdString(prompt.offeredAddress));
  // Selected, so that typing replaces the offered address.
  addressEntry_->selectAll();
  QPushButton* ok = AddButton(1, 26, 126, 50, 14, QStringLiteral("OK"));
  QPushButton* cancel = AddButton(2, 86, 126, 50, 14, QStringLiteral("Cancel"));
  SetDefaultButton(ok);
  AddLabel(9, 156, 52, 8, QStringLiteral("Your IP Address"), Qt::AlignLeft);

  localAddressList_ = new QComboBox(this);
  localAddressList_->setObjectName(ControlName(1017));
  // The list's 80 units are its dropped-down height; closed it is one line.
  localAddressList_->setGeometry(DialogRect(63, 153, 79, 12));
  for (const std::string& address : prompt.localAddresses) {
    localAddressList_->addItem(QString::fromStdString(address));
  }
  // With no local addresses the index stays -1, which AcceptDeviceAddress takes as keeping the
  // current local address.
  if (localAddressList_->count() > 0) localAddressList_->setCurrentIndex(0);

  addressEntry_->setFocus();
  connect(ok, &QPushButton::clicked, this, &AddressDialog::Accept);
  connect(cancel, &QPushButton::clicked, this, [this] { done(0); });
}

void AddressDialog::Accept() {
  if (accept_({addressEntry_->text().toStdString(), localAddressList_->currentIndex()})) {
    done(1);
    return;
  }
  QMessageBox refusal(QMessageBox::NoIcon, QStringLiteral("Error"), QStringLiteral("Invalid IP Address"),
                      QMessageBox::Ok, this);
  refusal.setTextFormat(Qt::PlainText);
  refusal.exec();
  // The dialog stays open, with the focus back on the address for another try.
  addressEntry_->setFocus();
}

}  // namespace kivui
