// The one exception type of the manager's model.
#pragma once

#include <stdexcept>
#include <string>

// Every failure of the model is a VarnelError; what() is the message the user
// sees, exactly.
class VarnelError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws VarnelError with "<text> (<unit>, line <line>)".
[[noreturn]] void RaiseAssertion(const std::string& text, const std::string& unit, int line);
