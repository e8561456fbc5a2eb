// A configuration file of any bytes: loading either succeeds or raises one
// of the model's errors; what loads is saved and loaded again unchanged
// (where no name and no option text repeats, the case in which saving is
// defined to keep everything).
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>

#include "VarnelError.h"
#include "VarnelSettings.h"

namespace {

// Saving syncs the file to disk; a memory-backed folder keeps the runs fast.
std::string FilePath(const char* role) {
  const char* folder = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  return std::string(folder) + "/fuzz-model-load-" + std::to_string(::getpid()) + "-" + role + ".Configuration";
}

struct RemovedAfterRun {
  const std::string& path;
  ~RemovedAfterRun() { ::unlink(path.c_str()); }
};

std::string Folded(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

bool HasRepeats(const VarnelSettings& record) {
  std::set<std::string> names;
  for (int i = 0; i < record.settingsList.Count(); ++i) {
    if (!names.insert(Folded(record.settingsList.At(i))).second) return true;
    const OptionList* options = record.settingsList.SettingAt(i)->options.get();
    std::set<std::string> texts;
    for (int o = 0; options && o < options->Count(); ++o)
      if (!texts.insert(Folded(options->NameAt(o))).second) return true;
  }
  return false;
}

bool SameSetting(const Setting& a, const Setting& b) {
  if (a.name != b.name || a.value != b.value) return false;
  const int countA = a.options ? a.options->Count() : 0;
  const int countB = b.options ? b.options->Count() : 0;
  if (countA != countB) return false;
  for (int o = 0; o < countA; ++o)
    if (a.options->At(o) != b.options->At(o)) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string input = FilePath("in"), output = FilePath("out");
  const RemovedAfterRun removeInput{input}, removeOutput{output};
  {
    std::ofstream file(input, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  VarnelSettings record;
  try {
    record.LoadConfiguration(input);
  } catch (const VarnelError&) {
    return 0;
  }
  if (record.fromDevice || HasRepeats(record)) return 0;

  record.fromDevice = true;
  record.SaveConfiguration(output);
  VarnelSettings again;
  again.LoadConfiguration(output);
  // The saved file starts with its own Device= line, which gives the kind
  // back whatever the file's length.
  if (again.settingsList.Count() != record.settingsList.Count() + 1 || again.deviceKind != record.deviceKind)
    std::abort();
  for (int i = 0; i < record.settingsList.Count(); ++i)
    if (!SameSetting(*record.settingsList.SettingAt(i), *again.settingsList.SettingAt(i + 1))) std::abort();
  return 0;
}
