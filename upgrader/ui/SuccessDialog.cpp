/*
 * Builds the window for a finished upgrade: the fixed text, the reported version centred in a
 * bordered read-only line, an OK button that ends exec() with 1, and a centred label showing
 * kMakerAddress. The caption carries the device address.
 */
#include "SuccessDialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace kivui {

const char* const kSuccessText =
    "Your KIV has been successfully\r\n"
    "upgraded to the version shown\r\n"
    "below.";

const char* const kMakerAddress = "www.varnel.example";

SuccessDialog::SuccessDialog(const std::string& deviceAddress, const std::string& version)
    : TemplateDialog(
          171, 126,
          QStringLiteral("KIV@%1 Upgrade Successful!")
              .arg(QString::fromLatin1(deviceAddress.data(), static_cast<qsizetype>(deviceAddress.size())))) {
  AddTextBox(1007, 20, 10, 131, 30, kSuccessText);
  AddReadOnlyLine(1004, 20, 46, 131, 14, QString::fromLatin1(version.data(), static_cast<qsizetype>(version.size())),
                  true)
      ->setAlignment(Qt::AlignCenter);
  QPushButton* ok = AddButton(1, 60, 70, 50, 14, QStringLiteral("OK"));
  SetDefaultButton(ok);
  // Focus starts on OK, so Enter closes the window at once.
  ok->setFocus();
  AddLabel(10, 100, 151, 10, QString::fromUtf8(kMakerAddress), Qt::AlignHCenter);
  connect(ok, &QPushButton::clicked, this, [this] { done(1); });
}

}  // namespace kivui
