// File-name helpers of the manager: entry names come from file names, and
// entry names become file names unchanged.
#pragma once

#include <string>

// The text before the last "." of the file name; empty when there is none.
std::string NameFromFileName(const std::string& fileName);

// Why the name cannot be an entry name, or empty text when it can. Refused:
// the empty name, "." and "..", and names holding "/", "\", NUL or another
// control character, since each would reach outside the entry's own files.
std::string EntryNameProblem(const std::string& name);

// ASCII letters compared without regard to case.
bool SameTextIgnoringCase(const std::string& a, const std::string& b);

// Whether fileName ends in suffix, letter case not counted.
bool EndsWithIgnoringCase(const std::string& fileName, const std::string& suffix);
