// Start-up of KivUpgrade: the PC's addresses, the random numbers, the carried
// images and the product they are for; and the number a version text stands for.
#pragma once

#include <cstdint>

#include "CarriedFirmware.h"
#include "UpgradeContext.h"

struct ProductRow {
  const char* identifier;
  int comparedLength;
  const char* displayName;
  bool phone;
};

// Tried in order; the first row whose identifier equals the image's first
// bytes over comparedLength, ignoring case, names the product. Shorter
// identifiers that are prefixes of longer ones come after them.
extern const ProductRow ProductTable[16];

// Fills the process state: local addresses, a zeroed AuthState, the seeded
// random numbers and the images of GetCarriedFirmware().
void StartUp();
// The same with the given images (what StartUp() does after its network part).
void LoadCarriedFirmware(const CarriedFirmware& firmware);

// The PC's own IPv4 addresses (host order) into localAddresses, and
// localAddress set to the first one (0 when there is none).
void FindLocalAddresses();

// Sets imageProductName and phoneImage from the image header's identifier.
void IdentifyProduct(const ImageHeader& header);

// Up to three groups of digits (decimal, "0x" hexadecimal or "0" octal; a
// sign is not a digit) combined as ((a * 100) + b) * 100 + c in 32 bits, each
// group after the first starting one character past where the last stopped;
// compare the results as signed 32-bit numbers. A group too large for 32 bits
// counts as 4294967295.
int32_t VersionNumber(const char* text);
