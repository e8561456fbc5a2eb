// Letter case as the manager's files and pages know it: only the ASCII
// letters a-z and A-Z have a case; every other byte is compared as it is.
#pragma once

#include <string>
#include <string_view>

char AsciiUpper(char c);
std::string AsciiUpperCase(std::string_view text);
bool SameTextIgnoringCase(std::string_view a, std::string_view b);
bool EndsWithIgnoringCase(std::string_view text, std::string_view suffix);
