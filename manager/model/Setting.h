// One setting of a device: a field of its settings form.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "StringList.h"

// The options of one drop-down: one "text=value" line per option, in page order.
using OptionList = StringList;

class Setting : public ListObject {
 public:
  std::int32_t size = 0;  // the field's SIZE on the page; 0 when it has none
  std::string value;      // for a drop-down, the text of the selected option
  std::string name;
  std::unique_ptr<OptionList> options;  // present for a drop-down only
};
