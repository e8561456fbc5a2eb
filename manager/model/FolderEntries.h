// The entries of a working folder as its files give them: one configuration
// per "<name>.Configuration" file and one device per "<name>.Device" file
// (the suffix in any letter case), the first file of each name in the order
// of the names, as the window loads them. Names match whatever their letter
// case.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct FolderEntry {
  std::string name;
  std::string fileName;  // within the folder
  bool isDevice = false;
};

class FolderEntries {
 public:
  // Reads the folder's listing; an unreadable folder raises VarnelError.
  explicit FolderEntries(std::string folder);

  const std::string& Folder() const { return folder_; }
  std::string PathOf(const FolderEntry& entry) const { return folder_ + "/" + entry.fileName; }
  // Configurations, then devices, each sorted by name.
  const std::vector<FolderEntry>& Entries() const { return entries_; }
  std::vector<FolderEntry> Devices() const;
  std::optional<FolderEntry> Find(const std::string& name, bool isDevice) const;

  // A device's address, from its file's [Device] IP= key.
  std::string DeviceAddress(const FolderEntry& device) const;

 private:
  std::string folder_;
  std::vector<FolderEntry> entries_;
};
