// A configuration's settings, parsed when first asked for. Loading a file
// whose every line loads keeps only its bytes, so that a window of thousands
// of configurations parses none of them at start; any other file is parsed
// at once, and its error raised by the load as before.
#pragma once

#include <memory>
#include <optional>
#include <string>

class VarnelSettings;

class DeferredSettings {
 public:
  DeferredSettings();
  ~DeferredSettings();
  DeferredSettings(DeferredSettings&&) noexcept;
  DeferredSettings& operator=(DeferredSettings&&) noexcept;

  // As VarnelSettings::LoadConfiguration: raises "Cannot open file ..." or
  // the error of the first line that does not load, keeping the settings
  // before that line.
  void LoadConfiguration(const std::string& path);
  // The settings, parsed from the kept bytes the first time.
  VarnelSettings& Get();
  // As VarnelSettings::SaveConfiguration; settings never asked for were
  // not read from a device either, and write nothing.
  void SaveConfiguration(const std::string& path) const;

 private:
  std::unique_ptr<VarnelSettings> settings_;
  std::optional<std::string> unparsed_;
};
