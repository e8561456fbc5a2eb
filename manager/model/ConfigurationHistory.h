// The earlier versions of the configurations of one working folder.
//
// Whenever a configuration file is replaced, by the window or by the command
// line, the version it replaces is kept as a plain file:
//
//   <folder>/history/<configuration name>/<UTC time>.Configuration
//
// where <UTC time> reads "YYYYMMDDTHHMMSS.uuuuuuZ" (microseconds), so that
// the names sort as the versions were made. A version is written like every
// other file, through a temporary file and a rename, before the configuration
// file is replaced: a kill at any moment leaves the old or the new file and a
// history of whole files. A save that changes nothing keeps nothing, and a
// version equal to the newest one kept is not kept twice.
//
// At most Limit() versions are kept per configuration, the oldest dropped
// first: the key HISTORY_VERSIONS of the [DEFAULT] section of the folder's
// settings file, 50 when it is missing; 0 keeps no versions. Deleting a
// configuration leaves its history; renaming one takes its history along.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct HistoryVersion {
  std::string stamp;  // "YYYYMMDDTHHMMSS.uuuuuuZ"
  std::string path;   // the version's file
};

class ConfigurationHistory {
 public:
  static constexpr std::string_view FolderName = "history";
  static constexpr std::string_view LimitKey = "HISTORY_VERSIONS";
  static constexpr int DefaultLimit = 50;

  // folder: the working folder. The limit is read from its settings file.
  explicit ConfigurationHistory(std::string folder);
  ConfigurationHistory(std::string folder, int limit);

  int Limit() const { return limit_; }
  // The folder of the configuration's versions.
  std::string FolderOf(const std::string& name) const;
  // The configuration's kept versions, oldest first.
  std::vector<HistoryVersion> Versions(const std::string& name) const;
  // The version a reference names: a whole stamp, the start of exactly one
  // stamp, or "~N" for the N-th newest (~1 the newest). Raises VarnelError
  // naming the configuration when there is no such version.
  HistoryVersion Find(const std::string& name, const std::string& reference) const;

  // Replaces the configuration's file path with bytes, keeping the version
  // it replaces. On failure the file, and the history, stay as they were,
  // and a VarnelError names the file.
  void ReplaceConfiguration(const std::string& name, const std::string& path, std::string_view bytes) const;
  // Takes the history of a configuration along when it is renamed (when the
  // new name has none yet).
  void Rename(const std::string& oldName, const std::string& newName) const;

  // A stamp for a time in microseconds since 1970 (UTC), and back; -1 for
  // text that is not a stamp.
  static std::string StampOf(long long microseconds);
  static long long MicrosecondsOf(std::string_view stamp);

 private:
  // The version kept for oldBytes; empty when none had to be.
  std::string Keep(const std::string& name, const std::string& oldBytes) const;
  void Forget(const std::string& name, const std::string& versionPath) const;
  void Prune(const std::string& name) const;
  void MakeFolderOf(const std::string& name) const;

  std::string folder_;
  int limit_;
};

// Replaces the configuration file at path (named "<name>.Configuration"),
// keeping the version it replaces in the history of the file's folder.
void ReplaceConfigurationFile(const std::string& path, std::string_view bytes);
