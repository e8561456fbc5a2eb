/*
 * Reads one entry's files into an EntryContent, position first. Any exception stops the reading
 * and its text goes to error, so a failed position file leaves placed false and nothing else read.
 */
#include "EntryContent.h"

#include <exception>

#include "EntryFiles.h"
#include "ProfileFile.h"

EntryContent ReadEntryContent(const std::string& entryFile, bool isDevice) {
  EntryContent content;
  try {
    const ProfileValues position = ProfileFile(PositionFileFor(entryFile)).Read();
    content.left = position.ReadInteger(kLocationSection, kLeftKey, 0);
    content.top = position.ReadInteger(kLocationSection, kTopKey, 0);
    content.placed = true;
    if (isDevice)
      content.address = ProfileFile(entryFile).ReadString(kDeviceSection, kAddressKey, "");
    else
      content.settings.LoadConfiguration(entryFile);
  } catch (const std::exception& error) {
    content.error = error.what();
  }
  return content;
}
