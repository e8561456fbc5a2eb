/*
 * Confirm falls back on ShowError when it cannot ask. The refused question then becomes the first
 * error, which the command reports.
 */
#include "ConsoleTransferWindow.h"

#include <unistd.h>

#include <cstdio>
#include <iostream>

#include "ConsoleMessages.h"

bool ConsoleTransferWindow::Confirm(const std::string& question) {
  if (assumeYes_) return true;
  // The question goes to stderr and the answer is read from stdin, so both must be terminals.
  if (!::isatty(STDIN_FILENO) || !::isatty(STDERR_FILENO)) {
    ShowError(question + "?\nNot asked, as there is no terminal; give --yes to answer yes");
    return false;
  }
  std::fprintf(stderr, "%s? [y/N] ", question.c_str());
  std::fflush(stderr);
  std::string answer;
  // End of input counts as no.
  if (!std::getline(std::cin, answer)) return false;
  return answer == "y" || answer == "Y" || answer == "yes" || answer == "Yes" || answer == "YES";
}

void ConsoleTransferWindow::ShowError(const std::string& text) {
  // Later errors are dropped, so FirstError keeps the first one only.
  if (firstError_.empty()) firstError_ = ConsoleMessages::OneLine(text);
}
