/*
 * Lists a folder's entry files and checks entry names. Configuration files come first, then device
 * files, each kind in sorted order with one file per name, ignoring case.
 */
#include "EntryFiles.h"

#include <dirent.h>

#include <algorithm>
#include <unordered_set>

#include "AsciiCase.h"

namespace {

std::vector<std::string> SortedFileNames(const std::string& folder) {
  std::vector<std::string> names;
  DIR* listing = ::opendir(folder.c_str());
  // A folder that cannot be opened lists no files.
  if (!listing) return names;
  while (const dirent* entry = ::readdir(listing)) names.emplace_back(entry->d_name);
  ::closedir(listing);
  // Sorting by bytes decides which of two names differing only in case is kept: "Alpha" sorts
  // before "alpha", so "Alpha" wins.
  std::sort(names.begin(), names.end());
  return names;
}

// The names so far, in upper case, are kept in a set, so that listing grows
// linearly with the number of files.
void AddEntryFiles(const std::vector<std::string>& fileNames, std::string_view suffix, bool isDevice,
                   std::vector<EntryFile>& entries) {
  std::unordered_set<std::string> namesSoFar;
  for (const std::string& fileName : fileNames) {
    if (!EndsWithIgnoringCase(fileName, suffix)) continue;
    // Each call has its own set, so a configuration and a device may share a name.
    if (!namesSoFar.insert(AsciiUpperCase(NameFromFileName(fileName))).second) continue;
    entries.push_back({fileName, isDevice});
  }
}

}  // namespace

std::vector<EntryFile> ListEntryFiles(const std::string& folder) {
  const std::vector<std::string> names = SortedFileNames(folder);
  std::vector<EntryFile> entries;
  AddEntryFiles(names, kConfigurationSuffix, false, entries);
  AddEntryFiles(names, kDeviceSuffix, true, entries);
  return entries;
}

std::string PositionFileFor(const std::string& entryFileName) { return entryFileName + std::string(kPositionSuffix); }

std::string NameFromFileName(const std::string& fileName) {
  const auto dot = fileName.rfind('.');
  // Only the last suffix is removed: "a.b.c" gives "a.b", and a name without a dot gives empty
  // text.
  return dot == std::string::npos ? std::string() : fileName.substr(0, dot);
}

std::string EntryNameProblem(const std::string& name) {
  if (name.empty()) return "Please enter a name.";
  if (name == "." || name == "..") return "\"" + name + "\" cannot be used as a name.";
  for (unsigned char c : name) {
    if (c == '/' || c == '\\') return "A name cannot contain \"/\" or \"\\\".";
    if (c < 32 || c == 127) return "A name cannot contain control characters.";
  }
  return {};
}
