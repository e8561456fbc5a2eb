/*
 * Turns file names into entry names and checks candidate names: NameFromFileName cuts at the last
 * dot, EntryNameProblem returns the refusal text, and the case-blind comparisons fold only ASCII a
 * to z, so every other byte must match exactly.
 */
#include "VarnelSupport.h"

#include <algorithm>

namespace {
char FoldCase(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
}  // namespace

std::string NameFromFileName(const std::string& fileName) {
  // Cuts at the last dot, so "A.B.Configuration" gives "A.B", and a name with no dot gives empty
  // text.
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

bool SameTextIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return FoldCase(x) == FoldCase(y); });
}

bool EndsWithIgnoringCase(const std::string& fileName, const std::string& suffix) {
  // The size check comes first, so substr never starts before the beginning of a name shorter than
  // the suffix.
  return fileName.size() >= suffix.size() &&
         SameTextIgnoringCase(fileName.substr(fileName.size() - suffix.size()), suffix);
}
