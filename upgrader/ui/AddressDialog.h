// The device's address and the PC address to use. exec() gives 1 once an
// address was accepted (the context then holds it, with a fresh TFTP file
// name and the chosen PC address), 0 for Cancel (nothing set).
#pragma once

#include "TemplateDialog.h"

class QComboBox;
class QLineEdit;

namespace kivui {

extern const char* const kAdapterHelpText;
extern const char* const kPhoneHelpText;

class AddressDialog : public TemplateDialog {
  Q_OBJECT

 public:
  // Reads imageProductName, phoneImage, targetVersion and localAddresses.
  AddressDialog();

 private:
  void Accept();

  QLineEdit* addressEntry_;
  QComboBox* localAddressList_;
};

}  // namespace kivui
