#include "ProfileFile.h"

#include <cerrno>
#include <cstdlib>
#include <optional>

#include "ProfileText.h"
#include "VarnelError.h"
#include "WholeFile.h"

namespace {

// The file's bytes; a missing file is empty. Any other failure (a folder, no
// permission) gives nothing, and the file then reads as empty, so every key
// takes its default, as it does in a file that is not there.
std::optional<std::string> ReadProfileBytes(const std::string& path) {
  WholeFileRead read = TryReadWholeFile(path);
  if (read.error == 0) return std::move(read.bytes);
  if (!read.opened && read.error == ENOENT) return std::string();
  return std::nullopt;
}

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
  if (digits.empty() || digits[0] == '-' || digits[0] == '+' || digits[0] == ' ') return false;
  errno = 0;
  char* stop = nullptr;
  const long long parsed = std::strtoll(digits.c_str(), &stop, base);
  if (errno != 0 || *stop != '\0') return false;
  const long long signedValue = negative ? -parsed : parsed;
  // Hexadecimal texts name the 32 bits, as 0xFFFFFFFF reads as -1.
  if (base == 16 && !negative && signedValue <= 0xFFFFFFFFLL) {
    value = static_cast<std::int32_t>(static_cast<std::uint32_t>(signedValue));
    return true;
  }
  if (signedValue < INT32_MIN || signedValue > INT32_MAX) return false;
  value = static_cast<std::int32_t>(signedValue);
  return true;
}

}  // namespace

ProfileFile::ProfileFile(std::string path) : path_(std::move(path)) {}

std::string ProfileFile::ReadString(const std::string& section, const std::string& key,
                                    const std::string& defaultValue) const {
  const std::optional<std::string> bytes = ReadProfileBytes(path_);
  if (!bytes) return defaultValue;
  return ProfileText(*bytes).Value(section, key).value_or(defaultValue);
}

std::int32_t ProfileFile::ReadInteger(const std::string& section, const std::string& key,
                                      std::int32_t defaultValue) const {
  std::int32_t value = 0;
  return ParseProfileInteger(ReadString(section, key, ""), value) ? value : defaultValue;
}

bool ProfileFile::ReadBool(const std::string& section, const std::string& key, bool defaultValue) const {
  return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void ProfileFile::WriteString(const std::string& section, const std::string& key, const std::string& value) {
  // A file that exists but cannot be read is never replaced by one key alone.
  std::optional<std::string> bytes = ReadProfileBytes(path_);
  if (!bytes) throw VarnelError("Unable to write to " + path_);
  ProfileText text(std::move(*bytes));
  text.SetValue(section, key, value);
  try {
    ReplaceFile(path_, text.Bytes());
  } catch (const VarnelError&) {
    throw VarnelError("Unable to write to " + path_);
  }
}

void ProfileFile::WriteInteger(const std::string& section, const std::string& key, std::int32_t value) {
  WriteString(section, key, std::to_string(value));
}

void ProfileFile::WriteBool(const std::string& section, const std::string& key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}
