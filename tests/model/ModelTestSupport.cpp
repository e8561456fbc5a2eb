/*
 * Shared helpers for the model tests. They build settings records and print them as text, read and
 * write whole files as raw bytes, and impose a file size limit in one of two ways. In a forked
 * child the limit kills a write partway through, as a crash would. In this process the limit lasts
 * one scope, and writes past it fail instead of killing the process. AddSetting and AddDropDown
 * build records, and Describe turns a settings list into text, so tests can compare expected lists
 * as strings. FileSizeLimit saves the previous limit and signal handler and restores both in its
 * destructor.
 */
#include "ModelTestSupport.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "ChildProcess.h"

std::string Describe(const SettingsList& settings) {
  std::string text;
  for (int i = 0; i < settings.Count(); ++i) {
    const Setting* setting = settings.SettingAt(i);
    text += settings.At(i) + "=" + setting->value;
    if (setting->options) {
      text += " [";
      // The separator is left out only for the first option (o is 0), so the options "No=0" and
      // "Yes=1" give "No=0|Yes=1".
      for (int o = 0; o < setting->options->Count(); ++o) text += (o ? "|" : "") + setting->options->At(o);
      text += "]";
    }
    text += "\n";
  }
  return text;
}

Setting& AddSetting(VarnelSettings& record, const std::string& name, const std::string& value) {
  auto setting = std::make_unique<Setting>();
  setting->name = name;
  setting->value = value;
  // The reference is taken before the move; the Setting lives on the heap, so moving the
  // unique_ptr into the list does not move the object it refers to.
  Setting& result = *setting;
  record.settingsList.Add(name, std::move(setting));
  return result;
}

Setting& AddDropDown(VarnelSettings& record, const std::string& name, const std::string& value,
                     std::initializer_list<std::string> options) {
  Setting& setting = AddSetting(record, name, value);
  setting.options = std::make_unique<OptionList>();
  for (const std::string& option : options) setting.options->Add(option);
  return setting;
}

std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  // Reads up to end of file; an empty file gives an empty string.
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  // The file was truncated on open, so no old bytes remain past a shorter write. The stream state
  // is checked once, after the write, so an open failure and a write failure both throw.
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

pid_t WriterKilledByFileSizeLimit(long limit, const std::function<void()>& write) {
  ChildProcess child([&] {
    // Core dumps are turned off, because the default action for SIGXFSZ also writes a core file.
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    const rlimit small{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
    ::setrlimit(RLIMIT_FSIZE, &small);
    // With the default action restored, passing the limit kills the child instead of making its
    // write fail with EFBIG.
    std::signal(SIGXFSZ, SIG_DFL);
    write();
    return 0;
  });
  const pid_t pid = child.Pid();
  // The pid is taken before waiting; any ending other than death by SIGXFSZ gives -1.
  return child.Wait(std::chrono::seconds(30)).signal == SIGXFSZ ? pid : -1;
}

FileSizeLimit::FileSizeLimit(rlim_t limit) {
  if (getrlimit(RLIMIT_FSIZE, &saved_) != 0) throw std::runtime_error("getrlimit failed");
  // Ignoring SIGXFSZ makes a write past the limit fail with EFBIG instead of ending the test
  // process; the previous handler is kept for the destructor.
  savedHandler_ = std::signal(SIGXFSZ, SIG_IGN);
  // Only the soft limit is lowered and the hard limit stays, so the destructor can raise the soft
  // limit again.
  rlimit small = saved_;
  small.rlim_cur = limit;
  if (setrlimit(RLIMIT_FSIZE, &small) != 0) {
    // The handler is put back before throwing, because a constructor that throws gets no
    // destructor call.
    std::signal(SIGXFSZ, savedHandler_);
    throw std::runtime_error("setrlimit failed");
  }
}

FileSizeLimit::~FileSizeLimit() {
  setrlimit(RLIMIT_FSIZE, &saved_);
  std::signal(SIGXFSZ, savedHandler_);
}
