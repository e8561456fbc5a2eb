#include "DeferredSettings.h"

#include <string_view>
#include <utility>
#include <vector>

#include "ConfigurationFile.h"
#include "StringList.h"
#include "VarnelSettings.h"
#include "WholeFile.h"

DeferredSettings::DeferredSettings() = default;
DeferredSettings::~DeferredSettings() = default;
DeferredSettings::DeferredSettings(DeferredSettings&&) noexcept = default;
DeferredSettings& DeferredSettings::operator=(DeferredSettings&&) noexcept = default;

// A reload keeps to the eager load: the kind a short file gives depends on
// the settings before it. A fresh load that fails to read leaves no
// settings, which read as the empty list.
void DeferredSettings::LoadConfiguration(const std::string& path) {
  if (settings_ || unparsed_) {
    Get().LoadConfiguration(path);
    return;
  }
  std::string bytes = ReadWholeFile(path);
  if (LoadsWithoutError(SplitLines(bytes)))
    unparsed_ = std::move(bytes);
  else
    Get().LoadConfigurationBytes(bytes);
}

VarnelSettings& DeferredSettings::Get() {
  if (!settings_) settings_ = std::make_unique<VarnelSettings>();
  if (unparsed_) {
    const std::string bytes = std::move(*unparsed_);
    unparsed_.reset();
    settings_->LoadConfigurationBytes(bytes);
  }
  return *settings_;
}

void DeferredSettings::SaveConfiguration(const std::string& path) const {
  if (settings_ && !unparsed_) settings_->SaveConfiguration(path);
}
