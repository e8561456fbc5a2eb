// A configuration file of any bytes: loading either succeeds or raises one
// of the model's errors; what loads is saved and loaded again unchanged
// (where no name and no option text repeats, the case in which saving is
// defined to keep everything).
#include "Varnel.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <unistd.h>

namespace {

// Saving syncs the file to disk; a memory-backed folder keeps the runs fast.
std::string FilePath(const char* role)
{
    const char* folder = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    return std::string(folder) + "/fuzz-model-load-" + std::to_string(::getpid()) + "-" + role + ".Configuration";
}

struct RemovedAfterRun {
    const std::string& path;
    ~RemovedAfterRun() { ::unlink(path.c_str()); }
};

std::string Folded(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

bool HasRepeats(const TVarnel& record)
{
    std::set<std::string> names;
    for (int i = 0; i < record.SettingsList.Count(); ++i) {
        if (!names.insert(Folded(record.SettingsList.Strings(i))).second)
            return true;
        const TVarnelEnum* options = record.SettingsList.Objects(i)->Options.get();
        std::set<std::string> texts;
        for (int o = 0; options && o < options->Count(); ++o)
            if (!texts.insert(Folded(options->Names(o))).second)
                return true;
    }
    return false;
}

bool SameSetting(const TVarnelProperty& a, const TVarnelProperty& b)
{
    if (a.FieldName != b.FieldName || a.FieldValue != b.FieldValue)
        return false;
    const int countA = a.Options ? a.Options->Count() : 0;
    const int countB = b.Options ? b.Options->Count() : 0;
    if (countA != countB)
        return false;
    for (int o = 0; o < countA; ++o)
        if (a.Options->Strings(o) != b.Options->Strings(o))
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string input = FilePath("in"), output = FilePath("out");
    const RemovedAfterRun removeInput{input}, removeOutput{output};
    {
        std::ofstream file(input, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    TVarnel record;
    try {
        record.LoadConfiguration(input);
    } catch (const VarnelError&) {
        return 0;
    }
    if (record.FromDevice || HasRepeats(record))
        return 0;

    record.FromDevice = true;
    record.SaveConfiguration(output);
    TVarnel again;
    again.LoadConfiguration(output);
    // The saved file starts with its own Device= line, which gives the kind
    // back whatever the file's length.
    if (again.SettingsList.Count() != record.SettingsList.Count() + 1 || again.DeviceKind != record.DeviceKind)
        std::abort();
    for (int i = 0; i < record.SettingsList.Count(); ++i)
        if (!SameSetting(*record.SettingsList.Objects(i), *again.SettingsList.Objects(i + 1)))
            std::abort();
    return 0;
}
