/*
 * Stores each setting as a StringList entry's object and casts it back on lookup.
 */
#include "SettingsList.h"

int SettingsList::Add(std::string name, std::unique_ptr<Setting> setting) {
  return StringList::AddObject(std::move(name), std::move(setting));
}

Setting* SettingsList::SettingAt(int index) const { return static_cast<Setting*>(ObjectAt(index)); }
