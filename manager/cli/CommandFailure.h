// A command that cannot go on: the message names the entry and the device,
// and is said on stderr before varnel ends with a failure status.
#pragma once

#include <stdexcept>

class CommandFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
