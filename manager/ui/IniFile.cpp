/*
 * Reads and writes INI-style profile files through SimpleIni, keeping raw bytes. Each read loads
 * the whole file afresh; each write loads it, sets one value and replaces the file with the CR LF
 * result through a temporary file and a rename, so a failed write leaves the old file whole.
 */
#include "IniFile.h"

// Bytes are kept as they are: no character-set conversion.
#define SI_NO_CONVERSION
#include <SimpleIni.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Varnel.h"

namespace {

// A file that cannot be read (missing, a folder, no permission) reads as
// empty, so every key takes its default, as profile files always did.
std::string ReadWholeFile(const std::string& path, bool& found) {
  found = false;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  std::string bytes;
  char buffer[8192];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    // A read cut short by a signal is retried; any other error drops what was read and reports the
    // file as not found.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      ::close(fd);
      return {};
    }
    if (got == 0) break;
    bytes.append(buffer, static_cast<size_t>(got));
  }
  ::close(fd);
  found = true;
  return bytes;
}

void LoadProfile(const std::string& path, CSimpleIniA& ini) {
  // Single keys, single-line values and no spaces around the equals sign, so values are written as
  // key=value.
  ini.SetUnicode(false);
  ini.SetMultiKey(false);
  ini.SetMultiLine(false);
  ini.SetSpaces(false);
  bool found = false;
  const std::string bytes = ReadWholeFile(path, found);
  if (found) ini.LoadData(bytes.data(), bytes.size());
}

std::string WithCrLf(const std::string& text) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

std::string FolderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}

// Writes the bytes beside the file and renames them over it.
bool ReplaceFile(const std::string& path, const std::string& bytes) {
  // Kept in the target's folder so the rename stays on one file system; mkstemp replaces the X's
  // in place with a unique name and opens the file.
  std::string temporary = FolderOf(path) + "/.kivtmp-XXXXXX";
  const int fd = mkstemp(temporary.data());
  if (fd < 0) return false;
  // mkstemp creates the file for its owner only; give it the usual mode.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    written += static_cast<size_t>(n);
  }
  // Flushed to disk before the rename, so the renamed file holds every byte written.
  const bool ok = written == bytes.size() && ::fsync(fd) == 0;
  ::close(fd);
  if (ok && std::rename(temporary.c_str(), path.c_str()) == 0) return true;
  std::remove(temporary.c_str());
  return false;
}

}  // namespace

// Accepts optional spaces or tabs around an optional sign and an optional 0x prefix; a second sign
// or a space after the prefix is refused here because strtoll would accept it.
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
  // A bare "0x" has only two characters, so it stays decimal and strtoll stops at the x, failing
  // the parse.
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
  // Decimal and negative texts must fit in 32 bits: "-0x10" gives -16 but "4294967295" is refused.
  if (signedValue < INT32_MIN || signedValue > INT32_MAX) return false;
  value = static_cast<std::int32_t>(signedValue);
  return true;
}

TIniFile::TIniFile(std::string path) : path_(std::move(path)) {}

std::string TIniFile::ReadString(const std::string& section, const std::string& key,
                                 const std::string& defaultValue) const {
  CSimpleIniA ini;
  LoadProfile(path_, ini);
  const char* value = ini.GetValue(section.c_str(), key.c_str(), nullptr);
  return value ? std::string(value) : defaultValue;
}

std::int32_t TIniFile::ReadInteger(const std::string& section, const std::string& key,
                                   std::int32_t defaultValue) const {
  std::int32_t value = 0;
  // An absent key reads as the empty string, which fails to parse and so yields the default.
  return ParseProfileInteger(ReadString(section, key, ""), value) ? value : defaultValue;
}

bool TIniFile::ReadBool(const std::string& section, const std::string& key, bool defaultValue) const {
  // Any nonzero number is true; text that is not a number gives the default.
  return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void TIniFile::WriteString(const std::string& section, const std::string& key, const std::string& value) {
  CSimpleIniA ini;
  LoadProfile(path_, ini);
  std::string text;
  // Any failure of setting, serialising or replacing throws, with the file left as it was.
  if (ini.SetValue(section.c_str(), key.c_str(), value.c_str()) < 0 || ini.Save(text) < 0 ||
      !ReplaceFile(path_, WithCrLf(text)))
    throw VarnelError("Unable to write to " + path_);
}

void TIniFile::WriteInteger(const std::string& section, const std::string& key, std::int32_t value) {
  WriteString(section, key, std::to_string(value));
}

void TIniFile::WriteBool(const std::string& section, const std::string& key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}
