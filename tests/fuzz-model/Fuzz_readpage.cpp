// A device page of any bytes: the reader either succeeds with a kind and a
// usable list, or fails leaving the record as it was.
#include "Varnel.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TVarnel record;
    record.PageText.assign(reinterpret_cast<const char*>(data), size);
    try {
        record.ReadPage();
    } catch (const VarnelError&) {
        if (record.FromDevice || record.DeviceKind != 0 || record.SettingsList.Count() != 0)
            std::abort();
        return 0;
    }
    if (!record.FromDevice || (record.DeviceKind != 1 && record.DeviceKind != 2))
        std::abort();
    for (int i = 0; i < record.SettingsList.Count(); ++i)
        if (record.SettingsList.Objects(i)->FieldName != record.SettingsList.Strings(i))
            std::abort();
    if (record.SettingsList.Count() > 0)
        record.BuildUploadBody();
    return 0;
}
