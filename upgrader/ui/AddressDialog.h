// The device's address and the PC address to use. OK hands the entry to the
// accept function; exec() gives 1 once it was accepted, 0 for Cancel (nothing
// handed on).
#pragma once

#include <functional>

#include "TemplateDialog.h"
#include "UpgradeUi.h"

class QComboBox;
class QLineEdit;

namespace kivui {

extern const char* const kAdapterHelpText;
extern const char* const kPhoneHelpText;

class AddressDialog : public TemplateDialog {
  Q_OBJECT

 public:
  AddressDialog(const AddressPrompt& prompt, std::function<bool(const AddressEntry&)> accept);

 private:
  void Accept();

  std::function<bool(const AddressEntry&)> accept_;
  QLineEdit* addressEntry_;
  QComboBox* localAddressList_;
};

}  // namespace kivui
