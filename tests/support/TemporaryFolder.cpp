/*
 * Creates a uniquely named folder under the system temp directory and removes it recursively on
 * destruction; Write, FileCount and Listing act on the entries directly inside it.
 */
#include "TemporaryFolder.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

TemporaryFolder::TemporaryFolder(const std::string& prefix) {
  std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
  // mkdtemp replaces the XXXXXX in place within the string's buffer, so pattern then holds the
  // created name.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a temporary folder");
  path_ = pattern;
}

TemporaryFolder::~TemporaryFolder() {
  std::error_code ignored;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path_, ignored);
}

std::string TemporaryFolder::Write(const std::string& name, const std::string& bytes) const {
  const std::string path = (path_ / name).string();
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Checked after writing, so a file that could not be opened also throws.
  if (!file) throw std::runtime_error("cannot write " + path);
  return path;
}

int TemporaryFolder::FileCount() const {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(path_)) ++count;
  return count;
}

std::vector<std::string> TemporaryFolder::Listing() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path_))
    names.push_back(entry.path().filename().string());
  // Sorted because the directory iteration order is unspecified.
  std::sort(names.begin(), names.end());
  return names;
}
