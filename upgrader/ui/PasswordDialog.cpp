/*
 * Builds the password window with a long help text, a user field filled with "admin" and a masked
 * password field. Both fields are limited to PasswordEntry::kMaxChars. When the prompt says the
 * device refused the last entry, a warning line sits in the gap above the buttons. OK copies both
 * fields into entered_, empties the password field and closes with 1; Cancel closes with 0 and
 * leaves entered_ as it was.
 */
#include "PasswordDialog.h"

#include <QLineEdit>
#include <QPushButton>

namespace kivui {

const char* const kPasswordHelpText =
    "This KIV requires a password in order to be\r\n"
    "upgraded. If you do not have administrator's\r\n"
    "privileges for this unit, please contact your\r\n"
    "Service Provider or network administrator,\r\n"
    "before proceeding.\r\n"
    "\r\n"
    "You must provide the KIV administrator's\r\n"
    "password to upgrade. If you are the administrator\r\n"
    "and forgot the password, you may perform a\r\n"
    "factory reset by entering * * * *, option 51629#,\r\n"
    "and value 1 from a telephone connected to the\r\n"
    "unit to be upgraded.\r\n"
    "\r\n"
    "* * * * * * * * * * *  Warning  * * * * * * * * * * *\r\n"
    "All settings will revert to default values\r\n"
    "after factory reset!  You may not be able to\r\n"
    "reestablish service after completing this upgrade\r\n"
    "without first reentering service configuration\r\n"
    "information.";

const char* const kPasswordRefusedText = "The KIV refused the user name or password.";

PasswordDialog::PasswordDialog(const PasswordPrompt& prompt)
    : TemplateDialog(191, 236, QStringLiteral("Enter Password Information")) {
  AddTextBox(1007, 15, 9, 165, 152, kPasswordHelpText);
  AddLabel(18, 170, 44, 8, QStringLiteral("User"), Qt::AlignRight);
  userEntry_ = AddEntry(1003, 68, 168, 85, 14, QStringLiteral("admin"));
  // The same limit that StorePasswordEntry cuts each field to in AuthState.
  userEntry_->setMaxLength(PasswordEntry::kMaxChars);
  AddLabel(18, 191, 44, 8, QStringLiteral("Password"), Qt::AlignRight);
  passwordEntry_ = AddEntry(1005, 68, 186, 85, 14, QString());
  passwordEntry_->setEchoMode(QLineEdit::Password);
  passwordEntry_->setMaxLength(PasswordEntry::kMaxChars);
  if (prompt.refused) {
    // In the gap between the fields and the buttons, so the window keeps its size.
    AddWarning(QStringLiteral("refused"), 15, 201, 165, 9, QString::fromUtf8(kPasswordRefusedText));
  }
  QPushButton* ok = AddButton(1, 32, 210, 50, 14, QStringLiteral("OK"));
  QPushButton* cancel = AddButton(2, 104, 210, 50, 14, QStringLiteral("Cancel"));
  SetDefaultButton(ok);
  // The focus starts on the password, since the user field already holds "admin".
  passwordEntry_->setFocus();
  connect(ok, &QPushButton::clicked, this, [this] {
    entered_ = {userEntry_->text().toStdString(), passwordEntry_->text().toStdString()};
    // Once copied into entered_, the password no longer stays in the widget.
    passwordEntry_->clear();
    done(1);
  });
  connect(cancel, &QPushButton::clicked, this, [this] { done(0); });
}

}  // namespace kivui
