/*
 * Reads a profile file's keys once as a ProfileText and answers typed lookups from that one copy.
 * ReadString asks the text for the trimmed value, ReadInteger parses that string, and ReadBool
 * reads an integer. Each falls back to the caller's default when the file was unreadable, the key
 * is missing or the text does not parse.
 */
#include "ProfileValues.h"

#include <cerrno>
#include <cstdlib>

namespace {

// Whole-text integer in decimal or "0x" hexadecimal, with an optional sign;
// false when the text is anything else or does not fit in 32 bits.
bool ParseProfileInteger(const std::string& text, std::int32_t& value) {
  size_t start = text.find_first_not_of(" \t");
  size_t end = text.find_last_not_of(" \t");
  if (start == std::string::npos) return false;
  std::string digits = text.substr(start, end - start + 1);
  bool negative = false;
  if (digits[0] == '-' || digits[0] == '+') {
    negative = digits[0] == '-';
    digits.erase(0, 1);
  }
  int base = 10;
  if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
    base = 16;
    digits.erase(0, 2);
  }
  // A second sign or a space after the prefix is refused here, because strtoll would accept it:
  // "+-5" and "0x -1" both fail.
  if (digits.empty() || digits[0] == '-' || digits[0] == '+' || digits[0] == ' ') return false;
  errno = 0;
  char* stop = nullptr;
  const long long parsed = std::strtoll(digits.c_str(), &stop, base);
  if (errno != 0 || *stop != '\0') return false;
  const long long signedValue = negative ? -parsed : parsed;
  // Hexadecimal texts name the 32 bits, as 0xFFFFFFFF reads as -1.
  if (base == 16 && !negative && signedValue <= 0xFFFFFFFFLL) {
    // Example: "0xFFFFFFFF" parses to 4294967295, which is taken as its 32 bits and gives -1; the
    // same number in decimal fails the range check below.
    value = static_cast<std::int32_t>(static_cast<std::uint32_t>(signedValue));
    return true;
  }
  if (signedValue < INT32_MIN || signedValue > INT32_MAX) return false;
  value = static_cast<std::int32_t>(signedValue);
  return true;
}

}  // namespace

ProfileValues::ProfileValues(std::optional<std::string> bytes) {
  if (bytes) text_.emplace(std::move(*bytes));
}

std::string ProfileValues::ReadString(const std::string& section, const std::string& key,
                                      const std::string& defaultValue) const {
  // An unreadable file answers every key with the default.
  if (!text_) return defaultValue;
  return text_->Value(section, key).value_or(defaultValue);
}

std::int32_t ProfileValues::ReadInteger(const std::string& section, const std::string& key,
                                        std::int32_t defaultValue) const {
  std::int32_t value = 0;
  return ParseProfileInteger(ReadString(section, key, ""), value) ? value : defaultValue;
}

bool ProfileValues::ReadBool(const std::string& section, const std::string& key, bool defaultValue) const {
  return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}
