// The working folder as varnel uses it: its entries, its lock (taken by the
// commands that write, so that varnel and the window never write the folder
// at the same time), its configurations and their history, and the
// settings a diff or show names.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "ConfigurationHistory.h"
#include "FileEntry.h"
#include "FolderEntries.h"
#include "FolderLock.h"
#include "VarnelSettings.h"
#include "VarnelTransfer.h"

// Settings to compare or show, and how to name them to the user.
struct NamedSettings {
  std::string label;          // e.g. configuration "office", Varnel "office" (10.0.0.7)
  std::string configuration;  // the configuration's name, when it is one
  std::string version;        // the version's stamp, when it is one
  VarnelSettings settings;
};

class VarnelFolder {
 public:
  explicit VarnelFolder(std::string folder);

  const std::string& Path() const { return folder_; }
  const FolderEntries& Entries() const { return entries_; }
  ConfigurationHistory History() const { return ConfigurationHistory(folder_); }

  // Takes the folder's lock and removes what killed saves left; a folder
  // held by the window or another varnel fails with the holder's name.
  void LockForWriting();

  FolderEntry Device(const std::string& name) const;
  FolderEntry Configuration(const std::string& name) const;
  std::optional<FolderEntry> FindConfiguration(const std::string& name) const;
  // The transfers' view of a device, with its address.
  std::unique_ptr<FileEntry> DeviceEntry(const FolderEntry& device) const;
  // A configuration loaded from its file; one that fails to load fails
  // the command and is never written.
  std::unique_ptr<FileEntry> LoadedConfiguration(const FolderEntry& configuration) const;
  // The name the history of a configuration goes by: the entry's own
  // spelling when it exists, else the name as given.
  std::string HistoryName(const std::string& name) const;

  // What an operand of diff or show names: "device:NAME" (the device's page,
  // read now), "configuration:NAME", "NAME@VERSION" (a kept version), or a
  // plain NAME of one configuration or one device.
  NamedSettings Resolve(const std::string& operand, const TransferTimeouts& timeouts) const;
  NamedSettings Version(const std::string& name, const std::string& reference) const;

 private:
  NamedSettings FromConfiguration(const FolderEntry& configuration) const;
  NamedSettings FromDevice(const FolderEntry& device, const TransferTimeouts& timeouts) const;

  std::string folder_;
  FolderEntries entries_;
  std::unique_ptr<FolderLock> lock_;
};

std::string Quoted(const std::string& text);
