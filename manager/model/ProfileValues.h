// The keys of a profile file as one reading of it found them, so that several
// keys cost one reading. A missing key, and every key of a file that could not
// be read, gives the caller's default.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "ProfileText.h"

class ProfileValues {
 public:
  // Nothing: the file could not be read.
  explicit ProfileValues(std::optional<std::string> bytes);

  std::string ReadString(const std::string& section, const std::string& key, const std::string& defaultValue) const;
  // Decimal, or hexadecimal after "0x"; anything else gives the default.
  std::int32_t ReadInteger(const std::string& section, const std::string& key, std::int32_t defaultValue) const;
  // An integer other than 0 is true.
  bool ReadBool(const std::string& section, const std::string& key, bool defaultValue) const;

 private:
  std::optional<ProfileText> text_;
};
