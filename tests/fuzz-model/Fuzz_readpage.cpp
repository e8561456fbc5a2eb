// A device page of any bytes: the reader either succeeds with a kind and a
// usable list, or fails leaving the record as it was.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "VarnelError.h"
#include "VarnelSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  VarnelSettings record;
  try {
    record.ReadPage(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const VarnelError&) {
    if (record.fromDevice || record.deviceKind != DeviceKind::Unknown || record.settingsList.Count() != 0) std::abort();
    return 0;
  }
  if (!record.fromDevice || (record.deviceKind != DeviceKind::Kiv800 && record.deviceKind != DeviceKind::Qb4))
    std::abort();
  for (int i = 0; i < record.settingsList.Count(); ++i)
    if (record.settingsList.SettingAt(i)->name != record.settingsList.At(i)) std::abort();
  if (record.settingsList.Count() > 0) record.BuildUploadBody();
  return 0;
}
