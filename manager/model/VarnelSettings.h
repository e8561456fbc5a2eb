// The settings of one Varnel device, as read from its administrator page or
// kept in a configuration file, and the body that writes them back.
#pragma once

#include <string>
#include <string_view>

#include "DeviceKind.h"
#include "Setting.h"
#include "SettingsList.h"

class VarnelSettings {
 public:
  bool fromDevice = false;  // read from a device since the last load
  DeviceKind deviceKind = DeviceKind::Unknown;
  SettingsList settingsList;

  // The first setting whose name equals name, ignoring case; nullptr when none.
  Setting* FindSetting(std::string_view name) const;
  // Replaces the settings by the file's and clears fromDevice; the kind as
  // ConfigurationKind gives it. Raises "Cannot open file ..." or the
  // error of the first line that does not load; the settings before that
  // line are kept.
  void LoadConfiguration(const std::string& path);
  // The same from the file's bytes.
  void LoadConfigurationBytes(std::string_view bytes);
  // Writes only when fromDevice is true. CR, LF and zero bytes in a text
  // are written escaped (%0D, %0A, %00) so that every line loads back. The
  // file is replaced atomically, and the version it replaces is kept in the
  // folder's history (see ConfigurationHistory); on failure the old file
  // and the history stay as they were.
  void SaveConfiguration(const std::string& path) const;
  // Rebuilds settingsList and deviceKind from the page (see PageReader) and
  // sets fromDevice; on failure the settings, kind and fromDevice stay as
  // they were.
  void ReadPage(std::string_view page);
  // Body of the settings POST; "List index out of bounds (0)" for an empty list.
  std::string BuildUploadBody() const;
};
