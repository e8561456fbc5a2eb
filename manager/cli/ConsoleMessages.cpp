/*
 * Writes varnel's messages to stderr as whole lines under one shared mutex. OneLine flattens the
 * line breaks first, so each message stays one line.
 */
#include "ConsoleMessages.h"

#include <cstdio>
#include <mutex>

namespace ConsoleMessages {

namespace {
std::mutex sayMutex;
}

std::string OneLine(const std::string& text) {
  std::string line;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      // CR LF counts as one break, so "a\r\nb" becomes "a: b", not "a: : b".
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      line += ": ";
    } else {
      line += text[i];
    }
  }
  return line;
}

void Say(const std::string& text) {
  const std::string line = "varnel: " + OneLine(text) + "\n";
  // The line is built before the lock, so only the write and the flush are serialized.
  const std::lock_guard lock(sayMutex);
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

}  // namespace ConsoleMessages
