#include "ProgramInstalled.h"

#include <unistd.h>

#include <cstdlib>
#include <sstream>

bool ProgramInstalled(const std::string& name) {
  if (name.find('/') != std::string::npos) return access(name.c_str(), X_OK) == 0;
  const char* path = std::getenv("PATH");
  std::istringstream folders(path ? path : "/usr/bin:/bin");
  for (std::string folder; std::getline(folders, folder, ':');) {
    // Appended piece by piece: g++ 12 takes `folder + "/" + name` for an
    // overlapping copy (-Wrestrict) at -O2.
    std::string candidate = folder.empty() ? std::string(".") : folder;
    candidate += '/';
    candidate += name;
    if (access(candidate.c_str(), X_OK) == 0) return true;
  }
  return false;
}
