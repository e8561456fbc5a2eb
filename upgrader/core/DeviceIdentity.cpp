/*
 * Pulls the device's identity out of its administrator page reply. FindLabelledValue finds a
 * label, skips the tag closing it and any tags opening right after, then copies text up to the
 * next '<'. ReadDeviceIdentity applies it to five labels in the shared context.
 */
#include "DeviceIdentity.h"

#include <cstring>

#include "UpgradeContext.h"

bool FindLabelledValue(const char* text, const char* label, char* destination, size_t maxChars) {
  const char* p = std::strstr(text, label);
  if (!p) return false;
  // Skip the tag that closes the label and every tag that opens at once after it.
  do {
    p = std::strchr(p, '>');
    if (!p) return false;
    ++p;
  } while (*p == '<');
  // For "Serial Number:</td><td>A12</td>", copying starts at 'A' and stops before '<', giving
  // "A12".
  size_t n = 0;
  while (n < maxChars && p[n] != '\0' && p[n] != '<') {
    destination[n] = p[n];
    ++n;
  }
  destination[n] = '\0';
  return true;
}

void ReadDeviceIdentity(const char* reply) {
  DeviceIdentity& identity = Context().identity;
  constexpr size_t kMaxChars = sizeof identity.productName - 1;
  FindLabelledValue(reply, "Product Name:", identity.productName, kMaxChars);
  FindLabelledValue(reply, "MAC Address:", identity.macAddress, kMaxChars);
  FindLabelledValue(reply, "Software Version:", identity.softwareVersion, kMaxChars);
  FindLabelledValue(reply, "Hardware Version:", identity.hardwareVersion, kMaxChars);
  FindLabelledValue(reply, "Serial Number:", identity.serialNumber, kMaxChars);
}
