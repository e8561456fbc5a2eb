// The administrator's user name and password, asked for when the device
// answers with a Digest challenge. exec() gives 1 once both are stored in the
// context's AuthState, 0 for Cancel (AuthState untouched). Every opening
// starts again from "admin" and an empty password.
#pragma once

#include "TemplateDialog.h"

class QLineEdit;

namespace kivui {

extern const char* const kPasswordHelpText;

class PasswordDialog : public TemplateDialog {
  Q_OBJECT

 public:
  PasswordDialog();

 private:
  QLineEdit* userEntry_;
  QLineEdit* passwordEntry_;
};

}  // namespace kivui
