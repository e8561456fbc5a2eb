// The settings of one device, in page order.
#pragma once

#include <memory>
#include <string>

#include "Setting.h"
#include "StringList.h"

// Each entry's text is the setting's name, its object the setting itself
// (owned by the list).
class SettingsList : public StringList {
 public:
  int Add(std::string name, std::unique_ptr<Setting> setting);
  // Every entry has its setting.
  int Add(std::string text) = delete;
  // The setting of entry i; "List index out of bounds (i)" when i is not an index.
  Setting* SettingAt(int index) const;
};
