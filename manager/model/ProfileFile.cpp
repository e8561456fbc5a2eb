#include "ProfileFile.h"

#include <cerrno>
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

}  // namespace

ProfileFile::ProfileFile(std::string path) : path_(std::move(path)) {}

ProfileValues ProfileFile::Read() const { return ProfileValues(ReadProfileBytes(path_)); }

std::string ProfileFile::ReadString(const std::string& section, const std::string& key,
                                    const std::string& defaultValue) const {
  return Read().ReadString(section, key, defaultValue);
}

std::int32_t ProfileFile::ReadInteger(const std::string& section, const std::string& key,
                                      std::int32_t defaultValue) const {
  return Read().ReadInteger(section, key, defaultValue);
}

bool ProfileFile::ReadBool(const std::string& section, const std::string& key, bool defaultValue) const {
  return Read().ReadBool(section, key, defaultValue);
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
