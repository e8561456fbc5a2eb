// The administrator's user name and password, asked for when the device
// answers with a Digest challenge. exec() gives 1 once both were entered
// (Entered() then holds them), 0 for Cancel. Every opening starts again from
// "admin" and an empty password.
#pragma once

#include "TemplateDialog.h"
#include "UpgradeUi.h"

class QLineEdit;

namespace kivui {

extern const char* const kPasswordHelpText;

class PasswordDialog : public TemplateDialog {
  Q_OBJECT

 public:
  PasswordDialog();

  const PasswordEntry& Entered() const { return entered_; }

 private:
  PasswordEntry entered_;
  QLineEdit* userEntry_;
  QLineEdit* passwordEntry_;
};

}  // namespace kivui
