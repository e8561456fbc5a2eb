/*
 * Moves one device's settings between a configuration file, the device's page and the upload body.
 * Loading splits the bytes into lines, takes the kind from them and turns each line into a Setting
 * owned by settingsList. ReadPage swaps in fully read results, and BuildUploadBody form-encodes
 * each setting as name=value.
 */
#include "VarnelSettings.h"

#include <vector>

#include "ConfigurationFile.h"
#include "ConfigurationHistory.h"
#include "FormEncoding.h"
#include "PageReader.h"
#include "WholeFile.h"

Setting* VarnelSettings::FindSetting(std::string_view name) const {
  const int index = settingsList.IndexOf(name);
  return index < 0 ? nullptr : settingsList.SettingAt(index);
}

void VarnelSettings::LoadConfiguration(const std::string& path) {
  // Clearing before the read leaves an empty list when the file cannot be opened.
  settingsList.Clear();
  LoadConfigurationBytes(ReadWholeFile(path));
}

void VarnelSettings::LoadConfigurationBytes(std::string_view bytes) {
  settingsList.Clear();
  const std::vector<std::string_view> lines = SplitLines(bytes);
  deviceKind = ConfigurationKind(lines, deviceKind);
  settingsList.Reserve(static_cast<int>(lines.size()));
  for (std::string_view line : lines) {
    // A line that fails throws here and keeps the lines before it in the list.
    std::unique_ptr<Setting> setting = SettingFromLine(line);
    std::string name = setting->name;
    settingsList.Add(std::move(name), std::move(setting));
  }
  // This is reached only when every line loaded, so a throw keeps the old flag.
  fromDevice = false;
}

void VarnelSettings::SaveConfiguration(const std::string& path) const {
  if (!fromDevice) return;
  ReplaceConfigurationFile(path, ConfigurationText(deviceKind, settingsList));
}

void VarnelSettings::ReadPage(std::string_view page) {
  PageReader reader(page);
  const DeviceKind kind = reader.ReadDeviceKind();
  SettingsList settings = reader.ReadSettings();
  // The members change only after both reads succeed, so a throw leaves them as they were.
  settingsList = std::move(settings);
  deviceKind = kind;
  fromDevice = true;
}

std::string VarnelSettings::BuildUploadBody() const {
  // A first setting named like the configuration file's kind line is that
  // line, loaded back; the device has no such field.
  const int start = settingsList.At(0).starts_with(kDeviceKindKey) ? 1 : 0;
  std::string body;
  for (int i = start; i < settingsList.Count(); ++i) {
    const Setting* setting = settingsList.SettingAt(i);
    if (!setting) continue;
    if (i > start) body += '&';
    body += setting->name;
    body += '=';
    // A drop-down sends the value of the option whose text is stored: option Fast=2 with value
    // Fast sends 2.
    if (setting->options)
      body += FormEncode(setting->options->ValueOf(setting->value));
    else
      body += FormEncode(setting->value);
  }
  return body;
}
