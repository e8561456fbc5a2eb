// A private folder for one test, removed with everything in it when the
// object ends.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

class TemporaryFolder {
 public:
  // prefix: the start of the folder's name, to tell whose folder a leftover is.
  explicit TemporaryFolder(const std::string& prefix = "kiv-test");
  ~TemporaryFolder();
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
  // Writes a file of the folder with these bytes; its full path.
  std::string Write(const std::string& name, const std::string& bytes) const;
  int FileCount() const;
  // The names in the folder, sorted.
  std::vector<std::string> Listing() const;

 private:
  std::filesystem::path path_;
};
