// A file in the profile format ("[Section]" lines followed by "Key=Value"
// lines): the position files, the device files and the settings file.
// Section and key names match without regard to letter case; whatever is
// missing reads as the caller's default, and a key that appears twice reads
// as its first appearance. Every write changes that one key's line, keeps
// every other byte of the file, and replaces the file at once through a
// temporary file in the same folder, so a crash never leaves half a file
// behind.
#pragma once

#include <cstdint>
#include <string>

#include "ProfileValues.h"

class ProfileFile {
 public:
  explicit ProfileFile(std::string path);

  // Every key as the file holds it now, read once: for reading several keys.
  ProfileValues Read() const;

  std::string ReadString(const std::string& section, const std::string& key, const std::string& defaultValue) const;
  // Decimal, or hexadecimal after "0x"; anything else gives the default.
  std::int32_t ReadInteger(const std::string& section, const std::string& key, std::int32_t defaultValue) const;
  // An integer other than 0 is true.
  bool ReadBool(const std::string& section, const std::string& key, bool defaultValue) const;

  // Raises VarnelError "Unable to write to <file>" when the file cannot be replaced.
  void WriteString(const std::string& section, const std::string& key, const std::string& value);
  void WriteInteger(const std::string& section, const std::string& key, std::int32_t value);
  void WriteBool(const std::string& section, const std::string& key, bool value);

 private:
  std::string path_;
};
