// The files of the manager's entries in the working folder. A configuration
// "<name>.Configuration" and a device "<name>.Device" each have a position
// file "<entry file>.Ini"; the folder's settings file keeps the mode. Entry
// names come from file names, and become file names unchanged.
#pragma once

#include <string>
#include <string_view>
#include <vector>

inline constexpr std::string_view kConfigurationSuffix = ".Configuration";
inline constexpr std::string_view kDeviceSuffix = ".Device";
inline constexpr std::string_view kPositionSuffix = ".Ini";
inline constexpr std::string_view kSettingsFileName = "VarnelConfig.Ini";

// The sections and keys of the profile files: a position file's
// [Location] X= and Y=, a device file's [Device] IP=, and the settings
// file's [DEFAULT] MOVE_MODE=.
inline const std::string kLocationSection = "Location";
inline const std::string kLeftKey = "X";
inline const std::string kTopKey = "Y";
inline const std::string kDeviceSection = "Device";
inline const std::string kAddressKey = "IP";
inline const std::string kDefaultSection = "DEFAULT";
inline const std::string kMoveModeKey = "MOVE_MODE";

// An entry's file within the folder, "<name>.Configuration" or
// "<name>.Device" with the suffix in the letter case found.
struct EntryFile {
  std::string fileName;
  bool isDevice = false;
};

// The entries of a folder as the window loads them: the configurations,
// then the devices, each in the order of their file names, one for each
// file whose name ends in the suffix (in any letter case) and the first of
// each name; a later file whose name differs only in letter case is left
// out. Nothing when the folder cannot be listed.
std::vector<EntryFile> ListEntryFiles(const std::string& folder);

// "<entry file>.Ini".
std::string PositionFileFor(const std::string& entryFileName);

// The text before the last "." of the file name; empty when there is none.
std::string NameFromFileName(const std::string& fileName);

// Why the name cannot be an entry name, or empty text when it can. Refused:
// the empty name, "." and "..", and names holding "/", "\", NUL or another
// control character, since each would reach outside the entry's own files.
std::string EntryNameProblem(const std::string& name);
