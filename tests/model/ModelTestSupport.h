#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "TemporaryFolder.h"
#include "VarnelError.h"
#include "VarnelSettings.h"

// Failures show a device kind as its number.
inline void PrintTo(DeviceKind kind, std::ostream* os) { *os << "DeviceKind " << static_cast<int>(kind); }

// One line per setting: "name=value", followed by " [opt|opt...]" for a drop-down.
std::string Describe(const SettingsList& settings);

// Appends a setting the way the page reader would.
Setting& AddSetting(VarnelSettings& record, const std::string& name, const std::string& value);
Setting& AddDropDown(VarnelSettings& record, const std::string& name, const std::string& value,
                     std::initializer_list<std::string> options);

std::string ReadBytes(const std::filesystem::path& path);
void WriteBytes(const std::filesystem::path& path, const std::string& bytes);

// Runs write in a child process whose file size limit (in bytes) kills it in
// the middle of its write, as a crash or a kill would. The child's process
// id once the limit has killed it; -1 when it ended any other way.
pid_t WriterKilledByFileSizeLimit(long limit, const std::function<void()>& write);

// While it lives, files this process writes stop at `limit` bytes: the write
// that would pass it fails with EFBIG, as on a full disk, instead of killing
// the process. The limit and the signal's handling are given back at the end
// of the scope, also when an assertion leaves it early.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t limit);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  void (*savedHandler_)(int) = SIG_DFL;
};
