// history, show and revert: the kept versions of a configuration.
#include <nlohmann/json.hpp>

#include "CommandFailure.h"
#include "Commands.h"
#include "ConsoleMessages.h"
#include "SettingsComparison.h"
#include "VarnelError.h"
#include "VarnelFolder.h"
#include "WholeFile.h"

namespace {

// A configuration name, with an optional version taken from "NAME@VERSION".
struct VersionOperand {
  std::string configuration;
  std::string version;  // empty: the configuration's file
};

// "NAME@VERSION" at its last "@", unless the whole names a configuration.
VersionOperand SplitOperand(const VarnelFolder& folder, const std::string& operand) {
  // The split is at the last "@": "a@b@3" gives configuration "a@b" and version "3". A
  // configuration that exists under the whole operand, such as one named "x@y", is taken whole
  // with no version.
  const auto at = operand.rfind('@');
  if (at == std::string::npos || folder.FindConfiguration(operand)) return {operand, {}};
  return {operand.substr(0, at), operand.substr(at + 1)};
}

// Null settings are skipped, as is a first entry named "Device"; PrintSettings and ShowCommand
// print the device kind separately. For a drop-down, "sends" is the value of the selected option,
// and "options" lists every text with its value.
nlohmann::json SettingsJson(const VarnelSettings& settings) {
  nlohmann::json list = nlohmann::json::array();
  const SettingsList& settingsList = settings.settingsList;
  for (int i = 0; i < settingsList.Count(); ++i) {
    const Setting* setting = settingsList.SettingAt(i);
    if (!setting || (i == 0 && settingsList.At(0) == "Device")) continue;
    nlohmann::json item = {{"name", setting->name}, {"value", setting->value}};
    if (setting->options) {
      item["sends"] = setting->options->ValueOf(setting->value);
      item["options"] = nlohmann::json::array();
      for (int o = 0; o < setting->options->Count(); ++o)
        item["options"].push_back({{"text", setting->options->NameAt(o)}, {"value", setting->options->ValueAt(o)}});
    }
    list.push_back(std::move(item));
  }
  return list;
}

// Built on SettingsJson, so the text output lists the same settings as the JSON.
void PrintSettings(const VarnelSettings& settings) {
  std::printf("Device: %s\n", SettingsComparison::KindText(settings.deviceKind).c_str());
  for (const nlohmann::json& item : SettingsJson(settings)) {
    std::string line = item["name"].get<std::string>() + " = " + Quoted(item["value"].get<std::string>());
    if (item.contains("sends")) line += " (sends " + item["sends"].get<std::string>() + ")";
    std::printf("%s\n", line.c_str());
  }
}

}  // namespace

int HistoryCommand(const CommandOptions& options, const std::string& configuration) {
  const VarnelFolder folder(options.folder);
  const std::string name = folder.HistoryName(configuration);
  const ConfigurationHistory history = folder.History();
  const std::vector<HistoryVersion> versions = history.Versions(name);
  // A configuration without older versions is not an error. The command fails only when neither a
  // file nor any version exists.
  if (versions.empty() && !folder.FindConfiguration(name))
    throw CommandFailure("There is no configuration " + Quoted(name) + " in " + options.folder +
                         ", nor any version of one");
  nlohmann::json document = {
      {"configuration", name}, {"limit", history.Limit()}, {"versions", nlohmann::json::array()}};
  // Newest first, each with the "~N" that names it.
  for (std::size_t back = 1; back <= versions.size(); ++back) {
    // back counts from the newest: with three versions, ~1 is versions[2] and ~3 is versions[0].
    const HistoryVersion& version = versions[versions.size() - back];
    // The size is found by reading the whole file.
    const std::size_t bytes = ReadWholeFile(version.path).size();
    document["versions"].push_back(
        {{"version", version.stamp}, {"back", "~" + std::to_string(back)}, {"file", version.path}, {"bytes", bytes}});
    if (!options.json) std::printf("~%-3zu %s  %zu bytes\n", back, version.stamp.c_str(), bytes);
  }
  // With json, the document goes to stdout. Without it, an empty history gets a note on stderr
  // instead of silence.
  if (options.json)
    std::printf("%s\n", document.dump(2).c_str());
  else if (versions.empty())
    ConsoleMessages::Say("Configuration " + Quoted(name) + " has no older versions");
  return 0;
}

int ShowCommand(const CommandOptions& options, const std::string& operand) {
  const VarnelFolder folder(options.folder);
  const VersionOperand split = SplitOperand(folder, operand);
  NamedSettings named;
  // No version means the configuration's current file, loaded as the window would load it.
  // Otherwise the named version is loaded from the history.
  if (split.version.empty()) {
    const FolderEntry configuration = folder.Configuration(split.configuration);
    named.settings = std::move(folder.LoadedConfiguration(configuration)->Settings());
    named.configuration = configuration.name;
  } else {
    named = folder.Version(split.configuration, split.version);
  }
  if (options.json) {
    const nlohmann::json document = {
        {"configuration", named.configuration},
        {"version", named.version.empty() ? nlohmann::json(nullptr) : nlohmann::json(named.version)},
        {"device", SettingsComparison::KindText(named.settings.deviceKind)},
        {"settings", SettingsJson(named.settings)}};
    std::printf("%s\n", document.dump(2).c_str());
  } else {
    PrintSettings(named.settings);
  }
  return 0;
}

int RevertCommand(const CommandOptions& options, const std::string& operand) {
  VarnelFolder folder(options.folder);
  const VersionOperand split = SplitOperand(folder, operand);
  // Reverting needs a version; a bare name is refused before the folder is locked.
  if (split.version.empty())
    throw CommandFailure("Say which version to revert to: " + operand + "@VERSION (see varnel history " + operand +
                         ")");
  // The lock is taken before the version is loaded, so nothing else writes to the folder between
  // loading and replacing.
  folder.LockForWriting();
  // The version must load, as the window would have to load it.
  const NamedSettings version = folder.Version(split.configuration, split.version);
  const std::optional<FolderEntry> existing = folder.FindConfiguration(version.configuration);
  // An existing configuration keeps its own file name; otherwise a new file is named after the
  // configuration with the ".Configuration" suffix.
  const std::string fileName = existing ? existing->fileName : version.configuration + ".Configuration";
  const std::string path = options.folder + "/" + fileName;
  try {
    const std::string versionPath = folder.History().Find(version.configuration, version.version).path;
    // A VarnelError from finding the version or from replacing the file becomes a CommandFailure
    // that names the configuration.
    folder.History().ReplaceConfiguration(version.configuration, path, ReadWholeFile(versionPath));
  } catch (const VarnelError& error) {
    throw CommandFailure("Configuration " + Quoted(version.configuration) + " not reverted: " + error.what());
  }
  const std::string message = "Configuration " + Quoted(version.configuration) + " reverted to version " +
                              version.version + "; the version it replaced is kept";
  ConsoleMessages::Say(message);
  // The JSON document follows the stderr message; it is printed only after the replacement
  // succeeded.
  if (options.json) {
    const nlohmann::json document = {
        {"configuration", version.configuration}, {"version", version.version}, {"reverted", true}};
    std::printf("%s\n", document.dump(2).c_str());
  }
  return 0;
}
