#include "EntryFiles.h"

std::string PositionFileFor(const std::string& entryFileName) { return entryFileName + std::string(kPositionSuffix); }

std::string NameFromFileName(const std::string& fileName) {
  const auto dot = fileName.rfind('.');
  return dot == std::string::npos ? std::string() : fileName.substr(0, dot);
}

std::string EntryNameProblem(const std::string& name) {
  if (name.empty()) return "Please enter a name.";
  if (name == "." || name == "..") return "\"" + name + "\" cannot be used as a name.";
  for (unsigned char c : name) {
    if (c == '/' || c == '\\') return "A name cannot contain \"/\" or \"\\\".";
    if (c < 32 || c == 127) return "A name cannot contain control characters.";
  }
  return {};
}
