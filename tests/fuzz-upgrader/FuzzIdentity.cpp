// Pages of any shape through the identity reader.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "DeviceIdentity.h"
#include "UpgradeContext.h"

namespace {

// Aborts when the fixed 128-byte field has no terminating NUL anywhere in it, so a page that
// overfills a field fails the run.
void ExpectShortText(const char (&field)[128]) {
  if (std::memchr(field, '\0', sizeof field) == nullptr) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string page(reinterpret_cast<const char*>(data), size);
  // The return value is ignored; the fields are checked in Context().identity, which is read after
  // each input.
  ReadDeviceIdentity(page.c_str());
  const DeviceIdentity& identity = Context().identity;
  ExpectShortText(identity.productName);
  ExpectShortText(identity.macAddress);
  ExpectShortText(identity.softwareVersion);
  ExpectShortText(identity.hardwareVersion);
  ExpectShortText(identity.serialNumber);
  return 0;
}
