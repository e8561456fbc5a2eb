// The device's identity as its administrator page shows it: each value is the
// text after its label, behind the markup that follows the label.
#pragma once

#include <cstddef>

// Finds label in text and copies the value behind it (at most maxChars
// characters, then a zero byte) into destination; destination has room for
// maxChars + 1 bytes. On failure the destination is left untouched.
bool FindLabelledValue(const char* text, const char* label, char* destination, size_t maxChars);

// Refreshes the five identity fields of the process state from a reply; a
// label the reply lacks leaves its field as it was.
void ReadDeviceIdentity(const char* reply);
