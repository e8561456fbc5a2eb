// The kinds of Varnel device the manager knows. A configuration file's first
// line stores the kind as its number ("Device=1", "Device=2"); the line may
// hold any number, whose low byte is kept as it is, and a value that names
// no kind below has no upload path.
#pragma once

#include <cstdint>

enum class DeviceKind : std::uint8_t {
  Unknown = 0,  // not read from a device yet
  Kiv800 = 1,   // its page has a bare <BODY> tag
  Qb4 = 2,      // its page's <BODY> tag has attributes
};
