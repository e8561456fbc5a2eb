/*
 * Finds and enters the folder the manager works in. DefaultPath takes an environment variable only
 * when it holds an absolute path. Enter may first make the folder and its parents, then makes it
 * the current directory and checks that files can be made there. Any refusal raises VarnelError
 * naming the folder and the system's reason.
 */
#include "WorkingFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "VarnelError.h"

namespace {

std::string AbsoluteFromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || value[0] != '/') return {};
  return value;
}

[[noreturn]] void Refuse(const std::string& what, const std::string& folder, int error) {
  throw VarnelError(what + " \"" + folder + "\": " + std::strerror(error));
}

// mkdir -p; an existing folder is fine.
void MakeFolders(const std::string& folder) {
  // The search starts at 1 so that a leading slash gives no empty first part. For "/a/b" the loop
  // makes "/a", then "/a/b" once find gives npos and substr takes the whole path.
  for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
    const std::string part = folder.substr(0, slash);
    if (!part.empty() && ::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
      Refuse("Cannot make the folder", part, errno);
    if (slash == std::string::npos) return;
  }
}

}  // namespace

std::string WorkingFolder::DefaultPath() {
  std::string data = AbsoluteFromEnvironment("XDG_DATA_HOME");
  if (data.empty()) {
    const std::string home = AbsoluteFromEnvironment("HOME");
    if (home.empty()) return {};
    data = home + "/.local/share";
  }
  return data + "/varnel";
}

void WorkingFolder::Enter(const std::string& folder, bool create) {
  if (folder.empty()) throw VarnelError("No folder to work in: neither XDG_DATA_HOME nor HOME is set");
  if (create) MakeFolders(folder);
  if (::chdir(folder.c_str()) != 0) Refuse("Cannot work in the folder", folder, errno);
  // This checks ".", so it has to come after chdir.
  CheckWritable(folder);
}

// Entries, positions and the lock are files made in the folder: it must take
// new files, whatever the files in it allow.
void WorkingFolder::CheckWritable(const std::string& shownAs) {
  if (::faccessat(AT_FDCWD, ".", W_OK | X_OK, AT_EACCESS) != 0) Refuse("Cannot write to the folder", shownAs, errno);
}
