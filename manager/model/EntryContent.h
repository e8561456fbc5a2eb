// What an entry's files hold when the window starts: the icon's place from
// the position file, and a device's address or a configuration's settings.
// Reading them needs no window, so the files of many entries can be read on
// another thread while the window builds their icons.
#pragma once

#include <optional>
#include <string>

#include "DeferredSettings.h"

struct EntryContent {
  bool placed = false;  // the position file was read
  int left = 0;
  int top = 0;
  std::string address;               // a device's, once its file was read
  DeferredSettings settings;         // a configuration's, as far as they loaded
  std::optional<std::string> error;  // why the files did not load
};

// Reads the position file of entryFile, then a device's address from it or
// a configuration's settings; stops at the first failure and tells it.
EntryContent ReadEntryContent(const std::string& entryFile, bool isDevice);
