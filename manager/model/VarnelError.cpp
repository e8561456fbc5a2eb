/*
 * Builds the message of a failed check, with unit and line, and throws it.
 */
#include "VarnelError.h"

void RaiseAssertion(const std::string& text, const std::string& unit, int line) {
  throw VarnelError(text + " (" + unit + ", line " + std::to_string(line) + ")");
}
