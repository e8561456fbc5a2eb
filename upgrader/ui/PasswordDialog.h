// The administrator's user name and password, asked for when the device
// answers with a Digest challenge. exec() gives 1 once both were entered
// (Entered() then holds them), 0 for Cancel. Every opening starts again from
// "admin" and an empty password. After a refusal a line below the fields
// says that the device refused them.
#pragma once

#include "TemplateDialog.h"
#include "UpgradeUi.h"

class QLineEdit;

namespace kivui {

extern const char* const kPasswordHelpText;
extern const char* const kPasswordRefusedText;

class PasswordDialog : public TemplateDialog {
  Q_OBJECT

 public:
  explicit PasswordDialog(const PasswordPrompt& prompt = {});

  const PasswordEntry& Entered() const { return entered_; }

 private:
  PasswordEntry entered_;
  QLineEdit* userEntry_;
  QLineEdit* passwordEntry_;
};

}  // namespace kivui
