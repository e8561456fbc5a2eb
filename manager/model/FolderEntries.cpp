/*
 * Reads the listing once, at construction, sorts it by byte value and takes it in two passes,
 * configurations then devices. A file counts when its name ends in the suffix in any letter case
 * with text before it, names a regular file, and its name is not already taken for that kind,
 * which Find checks.
 */
#include "FolderEntries.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "AsciiCase.h"
#include "EntryFiles.h"
#include "ProfileFile.h"
#include "VarnelError.h"

namespace {

// stat follows links, so a link to a regular file counts; a folder, a broken link or any stat
// failure does not.
bool IsPlainFile(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace

FolderEntries::FolderEntries(std::string folder) : folder_(std::move(folder)) {
  DIR* listing = ::opendir(folder_.c_str());
  if (!listing) throw VarnelError("Cannot read the working folder " + folder_ + ": " + std::strerror(errno));
  std::vector<std::string> fileNames;
  while (const dirent* entry = ::readdir(listing)) fileNames.emplace_back(entry->d_name);
  ::closedir(listing);
  std::sort(fileNames.begin(), fileNames.end());

  for (const bool isDevice : {false, true}) {
    const std::string_view suffix = isDevice ? kDeviceSuffix : kConfigurationSuffix;
    for (const std::string& fileName : fileNames) {
      if (!EndsWithIgnoringCase(fileName, suffix) || fileName.size() == suffix.size()) continue;
      const std::string name = fileName.substr(0, fileName.size() - suffix.size());
      // The duplicate test comes before the file type, so when "A.Device" is a folder, a later
      // "a.Device" that is a regular file is still taken.
      if (Find(name, isDevice) || !IsPlainFile(folder_ + "/" + fileName)) continue;
      entries_.push_back({name, fileName, isDevice});
    }
  }
}

std::vector<FolderEntry> FolderEntries::Devices() const {
  std::vector<FolderEntry> devices;
  std::copy_if(entries_.begin(), entries_.end(), std::back_inserter(devices),
               [](const FolderEntry& entry) { return entry.isDevice; });
  return devices;
}

std::optional<FolderEntry> FolderEntries::Find(const std::string& name, bool isDevice) const {
  for (const FolderEntry& entry : entries_)
    if (entry.isDevice == isDevice && SameTextIgnoringCase(entry.name, name)) return entry;
  return std::nullopt;
}

std::string FolderEntries::DeviceAddress(const FolderEntry& device) const {
  return ProfileFile(PathOf(device)).ReadString(kDeviceSection, kAddressKey, "");
}
