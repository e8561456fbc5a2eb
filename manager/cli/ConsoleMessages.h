// What varnel tells the user goes to stderr, one whole line at a time, so
// that the lines of transfers running side by side never mix.
#pragma once

#include <string>

namespace ConsoleMessages {

// "varnel: <text>", the text on one line (its line breaks become ": ").
void Say(const std::string& text);
// The text with every CR LF, CR or LF made ": ".
std::string OneLine(const std::string& text);

}  // namespace ConsoleMessages
