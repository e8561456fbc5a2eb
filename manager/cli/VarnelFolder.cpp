/*
 * Resolves names and operands from the command line to folder entries, loaded configurations,
 * device pages read through the transfer code, or kept versions from the history. Each lookup
 * turns a missing name, or a VarnelError from the model, into a CommandFailure whose text names
 * the entry and the folder. Resolve is the one entry point for operands. It tries an explicit
 * prefix first, then an exact configuration or device name, and only then a NAME@VERSION split.
 * LockForWriting keeps the lock object in lock_, alive as long as this folder object.
 */
#include "VarnelFolder.h"

#include "CommandFailure.h"
#include "ConsoleTransferWindow.h"
#include "VarnelError.h"
#include "WholeFile.h"

namespace {

const std::string kDevicePrefix = "device:";
const std::string kConfigurationPrefix = "configuration:";

}  // namespace

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

VarnelFolder::VarnelFolder(std::string folder) : folder_(std::move(folder)), entries_(folder_) {}

// The lock is taken before stale temporary files are removed, so files of a save still under way
// by another holder are not taken for stale ones. A held folder raises the lock's in-use message,
// and a lock error raises its own text; both come out as CommandFailure.
void VarnelFolder::LockForWriting() {
  lock_ = std::make_unique<FolderLock>(folder_, "varnel");
  try {
    if (!lock_->TryLock()) throw CommandFailure(lock_->InUseMessage());
  } catch (const VarnelError& error) {
    throw CommandFailure(error.what());
  }
  RemoveStaleTemporaryFiles(folder_);
}

FolderEntry VarnelFolder::Device(const std::string& name) const {
  // Find's second argument chooses devices (true) here and configurations (false) in
  // FindConfiguration; the error text names the .Device file the name would need.
  if (std::optional<FolderEntry> device = entries_.Find(name, true)) return *device;
  throw CommandFailure("There is no Varnel " + Quoted(name) + " in " + folder_ + " (no file " + name + ".Device)");
}

std::optional<FolderEntry> VarnelFolder::FindConfiguration(const std::string& name) const {
  return entries_.Find(name, false);
}

FolderEntry VarnelFolder::Configuration(const std::string& name) const {
  if (std::optional<FolderEntry> configuration = FindConfiguration(name)) return *configuration;
  throw CommandFailure("There is no configuration " + Quoted(name) + " in " + folder_ + " (no file " + name +
                       ".Configuration)");
}

std::unique_ptr<FileEntry> VarnelFolder::DeviceEntry(const FolderEntry& device) const {
  return std::make_unique<FileEntry>(device.name, entries_.PathOf(device), true, entries_.DeviceAddress(device));
}

// The settings are loaded from the entry's own path and nothing here writes that file, which is
// why a failed load can say the file is left as it is.
std::unique_ptr<FileEntry> VarnelFolder::LoadedConfiguration(const FolderEntry& configuration) const {
  auto entry = std::make_unique<FileEntry>(configuration.name, entries_.PathOf(configuration), false);
  try {
    entry->Settings().LoadConfiguration(entry->Path());
  } catch (const VarnelError& error) {
    throw CommandFailure("Configuration " + Quoted(configuration.name) + " could not be loaded from " +
                         configuration.fileName + ": " + error.what() + "; the file is left as it is");
  }
  return entry;
}

std::string VarnelFolder::HistoryName(const std::string& name) const {
  const std::optional<FolderEntry> configuration = FindConfiguration(name);
  return configuration ? configuration->name : name;
}

NamedSettings VarnelFolder::FromConfiguration(const FolderEntry& configuration) const {
  NamedSettings named;
  named.label = "configuration " + Quoted(configuration.name);
  named.configuration = configuration.name;
  // The loaded FileEntry is a temporary; its settings are moved out before it is destroyed at the
  // end of the statement.
  named.settings = std::move(LoadedConfiguration(configuration)->Settings());
  return named;
}

NamedSettings VarnelFolder::FromDevice(const FolderEntry& device, const TransferTimeouts& timeouts) const {
  const std::unique_ptr<FileEntry> entry = DeviceEntry(device);
  NamedSettings named;
  named.label = "Varnel " + Quoted(device.name) + " (" + entry->Address() + ")";
  // The window is made with true, the value restore passes for --yes. A read that returns false
  // without throwing fails with the window's first error.
  ConsoleTransferWindow window(true);
  bool read = false;
  try {
    read = ReadDeviceSettings(*entry, named.settings, window, timeouts);
  } catch (const VarnelError& error) {
    throw CommandFailure("The page of Varnel " + Quoted(device.name) + " at " + entry->Address() +
                         " could not be read: " + error.what());
  }
  if (!read) throw CommandFailure(window.FirstError());
  return named;
}

// An unknown or ambiguous reference from the history becomes a CommandFailure with the history's
// text. The label and version carry the full stamp even when the reference was a prefix or ~N.
NamedSettings VarnelFolder::Version(const std::string& name, const std::string& reference) const {
  const std::string historyName = HistoryName(name);
  HistoryVersion version;
  try {
    version = History().Find(historyName, reference);
  } catch (const VarnelError& error) {
    throw CommandFailure(error.what());
  }
  NamedSettings named;
  named.label = "configuration " + Quoted(historyName) + " version " + version.stamp;
  named.configuration = historyName;
  named.version = version.stamp;
  try {
    named.settings.LoadConfiguration(version.path);
  } catch (const VarnelError& error) {
    throw CommandFailure("Version " + version.stamp + " of configuration " + Quoted(historyName) +
                         " could not be loaded: " + error.what());
  }
  return named;
}

NamedSettings VarnelFolder::Resolve(const std::string& operand, const TransferTimeouts& timeouts) const {
  // A device: prefix skips the configuration lookup entirely, and Device throws for an unknown
  // name.
  if (operand.starts_with(kDevicePrefix)) return FromDevice(Device(operand.substr(kDevicePrefix.size())), timeouts);
  const bool saysConfiguration = operand.starts_with(kConfigurationPrefix);
  const std::string name = saysConfiguration ? operand.substr(kConfigurationPrefix.size()) : operand;
  const std::optional<FolderEntry> configuration = FindConfiguration(name);
  // With configuration: only configurations are looked up, which is how a name held by both is
  // settled.
  const std::optional<FolderEntry> device = saysConfiguration ? std::nullopt : entries_.Find(name, true);
  if (configuration && device) {
    throw CommandFailure(Quoted(name) + " names both a configuration and a Varnel; write configuration:" + name +
                         " or device:" + name);
  }
  if (configuration) return FromConfiguration(*configuration);
  if (device) return FromDevice(*device, timeouts);
  // A name holding "@" is that configuration's when there is one.
  const auto at = name.rfind('@');
  // rfind splits at the last "@", so "a@b@~1" gives name "a@b" and reference "~1". A configuration
  // whose own name holds "@" already matched above.
  if (at != std::string::npos) return Version(name.substr(0, at), name.substr(at + 1));
  throw CommandFailure("There is no configuration or Varnel " + Quoted(name) + " in " + folder_);
}
