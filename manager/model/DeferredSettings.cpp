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

void DeferredSettings::LoadConfiguration(const std::string& path) {
  unparsed_.reset();
  std::string bytes;
  try {
    bytes = ReadWholeFile(path);
  } catch (...) {
    Get().settingsList.Clear();
    throw;
  }
  if (LoadsWithoutError(SplitLines(bytes)) && !settings_) {
    unparsed_ = std::move(bytes);
    return;
  }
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
