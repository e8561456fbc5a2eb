// The end of a successful upgrade: the version the device now reports.
// OK, Escape and the close box all just close it.
#pragma once

#include <string>

#include "TemplateDialog.h"

namespace kivui {

extern const char* const kSuccessText;
extern const char* const kMakerAddress;

class SuccessDialog : public TemplateDialog {
  Q_OBJECT

 public:
  // version: what the device reports after the upgrade.
  SuccessDialog(const std::string& deviceAddress, const std::string& version);
};

}  // namespace kivui
