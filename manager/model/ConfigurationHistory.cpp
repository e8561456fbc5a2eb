/*
 * Keeps the older versions of each configuration file in a history subfolder of the working
 * folder, with one folder per configuration name and each version named by a UTC stamp with
 * microseconds. ReplaceConfiguration is the writing path. It reads the file about to be replaced
 * and stores those bytes as a new version through Keep. It then writes the new bytes and trims the
 * oldest versions to the limit, or removes the new version through Forget when the write fails.
 * Versions and Find list the same folder oldest first, since fixed-width stamps sort by time as
 * text. The limit comes from the folder's settings file unless the constructor is given one.
 */
#include "ConfigurationHistory.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "EntryFiles.h"
#include "ProfileFile.h"
#include "VarnelError.h"
#include "WholeFile.h"

namespace {

// The length of every stamp StampOf writes for a four-digit year; MicrosecondsOf rejects any other
// length.
constexpr std::size_t kStampLength = 23;  // "YYYYMMDDTHHMMSS.uuuuuuZ"

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

long long NowMicroseconds() {
  using namespace std::chrono;
  return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

// Digits at text[at, at + count) as a number; -1 when one is not a digit.
long long DigitsAt(std::string_view text, std::size_t at, std::size_t count) {
  long long value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

// An existing folder counts as made, so callers may run it again; the 0777 mode is narrowed by the
// process umask.
bool MakeFolder(const std::string& path) { return ::mkdir(path.c_str(), 0777) == 0 || errno == EEXIST; }

// A missing key gives DefaultLimit, and a negative value is replaced by it; 0 is kept and turns
// keeping off in Keep.
int ReadLimit(const std::string& folder) {
  const ProfileFile settings(folder + "/" + std::string(kSettingsFileName));
  const int limit = settings.ReadInteger(kDefaultSection, std::string(ConfigurationHistory::LimitKey),
                                         ConfigurationHistory::DefaultLimit);
  return limit < 0 ? ConfigurationHistory::DefaultLimit : limit;
}

}  // namespace

ConfigurationHistory::ConfigurationHistory(std::string folder)
    : folder_(std::move(folder)), limit_(ReadLimit(folder_)) {}

ConfigurationHistory::ConfigurationHistory(std::string folder, int limit) : folder_(std::move(folder)), limit_(limit) {}

std::string ConfigurationHistory::FolderOf(const std::string& name) const {
  return folder_ + "/" + std::string(FolderName) + "/" + name;
}

// The whole seconds give the date and time, and the remainder gives the six-digit fraction:
// 5000042 microseconds gives seconds 5 and a stamp ending in "05.000042Z".
std::string ConfigurationHistory::StampOf(long long microseconds) {
  const std::time_t seconds = static_cast<std::time_t>(microseconds / 1000000);
  std::tm utc{};
  ::gmtime_r(&seconds, &utc);
  char text[80];
  std::snprintf(text, sizeof text, "%04d%02d%02dT%02d%02d%02d.%06lldZ", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday,
                utc.tm_hour, utc.tm_min, utc.tm_sec, microseconds % 1000000);
  return text;
}

// Returns -1 for a wrong length, a separator out of place or a non-digit field; the round trip at
// the end also rejects fields that are digits but not a real calendar time.
long long ConfigurationHistory::MicrosecondsOf(std::string_view stamp) {
  if (stamp.size() != kStampLength || stamp[8] != 'T' || stamp[15] != '.' || stamp[22] != 'Z') return -1;
  const long long fields[] = {DigitsAt(stamp, 0, 4), DigitsAt(stamp, 4, 2),  DigitsAt(stamp, 6, 2),
                              DigitsAt(stamp, 9, 2), DigitsAt(stamp, 11, 2), DigitsAt(stamp, 13, 2),
                              DigitsAt(stamp, 16, 6)};
  if (std::any_of(std::begin(fields), std::end(fields), [](long long field) { return field < 0; })) return -1;
  std::tm utc{};
  utc.tm_year = static_cast<int>(fields[0]) - 1900;
  utc.tm_mon = static_cast<int>(fields[1]) - 1;
  utc.tm_mday = static_cast<int>(fields[2]);
  utc.tm_hour = static_cast<int>(fields[3]);
  utc.tm_min = static_cast<int>(fields[4]);
  utc.tm_sec = static_cast<int>(fields[5]);
  const long long microseconds = static_cast<long long>(::timegm(&utc)) * 1000000 + fields[6];
  // Only the text StampOf writes for that time is a stamp (no 31st of
  // February, no hour 25).
  return StampOf(microseconds) == stamp ? microseconds : -1;
}

// A history folder that cannot be opened gives an empty list. Only files named as a valid stamp
// plus the configuration suffix count, so other files there are skipped.
std::vector<HistoryVersion> ConfigurationHistory::Versions(const std::string& name) const {
  std::vector<HistoryVersion> versions;
  const std::string folder = FolderOf(name);
  DIR* listing = ::opendir(folder.c_str());
  if (!listing) return versions;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string_view fileName = entry->d_name;
    if (!fileName.ends_with(kConfigurationSuffix)) continue;
    const std::string_view stamp = fileName.substr(0, fileName.size() - kConfigurationSuffix.size());
    if (MicrosecondsOf(stamp) >= 0) versions.push_back({std::string(stamp), folder + "/" + std::string(fileName)});
  }
  ::closedir(listing);
  std::sort(versions.begin(), versions.end(),
            [](const HistoryVersion& a, const HistoryVersion& b) { return a.stamp < b.stamp; });
  return versions;
}

// With five versions, "~1" is the newest and "~5" the oldest, while "~0", "~6" or more than six
// digits give the missing message. Otherwise an exact stamp is returned at once, and a shorter
// prefix must match exactly one version; an empty reference matches none.
HistoryVersion ConfigurationHistory::Find(const std::string& name, const std::string& reference) const {
  const std::vector<HistoryVersion> versions = Versions(name);
  const std::string missing = "Configuration " + Quoted(name) + " has no version " + Quoted(reference) + " (it has " +
                              std::to_string(versions.size()) + " kept versions)";
  if (reference.starts_with("~")) {
    const std::string digits = reference.substr(1);
    const long long back = digits.empty() || digits.size() > 6 ? -1 : DigitsAt(digits, 0, digits.size());
    if (back < 1 || back > static_cast<long long>(versions.size())) throw VarnelError(missing);
    return versions[versions.size() - static_cast<std::size_t>(back)];
  }
  std::vector<HistoryVersion> matches;
  for (const HistoryVersion& version : versions) {
    if (version.stamp == reference) return version;
    if (!reference.empty() && version.stamp.starts_with(reference)) matches.push_back(version);
  }
  if (matches.size() == 1) return matches.front();
  if (matches.empty()) throw VarnelError(missing);
  throw VarnelError("Version " + Quoted(reference) + " of configuration " + Quoted(name) + " names " +
                    std::to_string(matches.size()) + " versions; give more of its time");
}

void ConfigurationHistory::MakeFolderOf(const std::string& name) const {
  const std::string top = folder_ + "/" + std::string(FolderName);
  const std::string folder = FolderOf(name);
  // Another save's clean-up may take away an empty top folder between the
  // two steps; a few tries make both.
  for (int attempt = 0; attempt < 5; ++attempt) {
    if (MakeFolder(top) && MakeFolder(folder)) return;
    // Only a missing parent (ENOENT) is worth another try; any other error ends the loop and is
    // reported with errno's text.
    if (errno != ENOENT) break;
  }
  throw VarnelError("Cannot make the history folder \"" + folder + "\". " + std::strerror(errno));
}

// Returns the new version's path, or empty when nothing was kept: with a limit of 0 or below, or
// when the newest version already holds these bytes. after is the newest stamp's time, or -1 with
// no versions.
std::string ConfigurationHistory::Keep(const std::string& name, const std::string& oldBytes) const {
  if (limit_ <= 0) return {};
  const std::vector<HistoryVersion> versions = Versions(name);
  long long after = -1;
  if (!versions.empty()) {
    // A save killed after keeping its version came here before.
    const WholeFileRead newest = TryReadWholeFile(versions.back().path);
    if (newest.error == 0 && newest.bytes == oldBytes) return {};
    after = MicrosecondsOf(versions.back().stamp);
  }
  MakeFolderOf(name);
  // Holding the folder's lock, no save of ours is under way here.
  RemoveStaleTemporaryFiles(FolderOf(name));
  // Later than every kept version even when the clock went back.
  const std::string path =
      FolderOf(name) + "/" + StampOf(std::max(NowMicroseconds(), after + 1)) + std::string(kConfigurationSuffix);
  ReplaceFile(path, oldBytes);
  return path;
}

// Undoes a Keep whose replacement failed; errors from unlink and rmdir are ignored.
void ConfigurationHistory::Forget(const std::string& name, const std::string& versionPath) const {
  ::unlink(versionPath.c_str());
  // Folders made for that version only go with it; ::rmdir leaves any
  // that hold something.
  ::rmdir(FolderOf(name).c_str());
  ::rmdir((folder_ + "/" + std::string(FolderName)).c_str());
}

// Deletes the oldest versions until at most limit_ remain: with 7 versions and a limit of 5, i
// runs 0 and 1 and the two oldest go. A negative limit counts as 0.
void ConfigurationHistory::Prune(const std::string& name) const {
  const std::vector<HistoryVersion> versions = Versions(name);
  const std::size_t limit = static_cast<std::size_t>(std::max(limit_, 0));
  for (std::size_t i = 0; i + limit < versions.size(); ++i) ::unlink(versions[i].path.c_str());
}

void ConfigurationHistory::ReplaceConfiguration(const std::string& name, const std::string& path,
                                                std::string_view bytes) const {
  const WholeFileRead old = TryReadWholeFile(path);
  if (old.error != 0 && old.error != ENOENT) {
    // Replacing a file that cannot be read would lose its version.
    throw VarnelError("Cannot keep the version of \"" + path + "\" it replaces. " + std::strerror(old.error));
  }
  // A missing file is a first save and keeps nothing; identical bytes keep nothing either. The old
  // version is kept before the file is written, and pruning runs only after the write succeeded
  // and a version was kept.
  const std::string kept = old.error == 0 && old.bytes != bytes ? Keep(name, old.bytes) : std::string();
  try {
    ReplaceFile(path, bytes);
  } catch (...) {
    if (!kept.empty()) Forget(name, kept);
    throw;
  }
  if (!kept.empty()) Prune(name);
}

// When a history folder already exists under the new name, both folders are left as they are; a
// failed rename is ignored.
void ConfigurationHistory::Rename(const std::string& oldName, const std::string& newName) const {
  struct stat status {};
  if (::stat(FolderOf(newName).c_str(), &status) == 0) return;
  std::rename(FolderOf(oldName).c_str(), FolderOf(newName).c_str());
}

// Splits the path at its last "/": "a/b.Configuration" gives folder "a", "/x" gives "/", and a
// bare name gives ".". The history name is what NameFromFileName makes of the file name, and the
// limit comes from that folder's settings.
void ReplaceConfigurationFile(const std::string& path, std::string_view bytes) {
  const auto slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const std::string fileName = slash == std::string::npos ? path : path.substr(slash + 1);
  ConfigurationHistory(folder).ReplaceConfiguration(NameFromFileName(fileName), path, bytes);
}
