#include "WholeFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "AsciiCase.h"
#include "EntryFiles.h"
#include "FileDescriptor.h"
#include "VarnelError.h"

namespace {

const std::string_view kTemporaryMark = ".tmp-";

[[noreturn]] void RaiseFileError(const char* action, const std::string& path, int error) {
  throw VarnelError(std::string("Cannot ") + action + " file \"" + path + "\". " + std::strerror(error));
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t put = ::write(fd, bytes.data(), bytes.size());
    if (put < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
  return true;
}

// Opens a new file beside path, so that the final rename stays within one
// file system; the usual umask applies to it as to any created file. An
// empty owner, with errno set, when none can be made.
FileDescriptor CreateTemporaryBeside(const std::string& path, std::string& temporaryPath) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporaryPath = path + std::string(kTemporaryMark) + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    FileDescriptor file(::open(temporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (file.Valid() || errno != EEXIST) return file;
  }
  errno = EEXIST;
  return FileDescriptor();
}

// Reads from fd to its end, appending to bytes; 0 or the system's error number.
int ReadToEnd(int fd, std::string& bytes) {
  // Reading straight into a buffer of the file's size spares a chain of
  // ever larger copies for big files.
  struct stat status {};
  const bool sized = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0;
  const std::size_t size = sized ? static_cast<std::size_t>(status.st_size) : 0;
  if (sized) bytes.resize(size + 1);  // room to see the end
  std::size_t filled = 0;
  for (;;) {
    if (filled == bytes.size()) bytes.resize(bytes.size() + 65536);
    const ssize_t got = ::read(fd, bytes.data() + filled, bytes.size() - filled);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      const int error = got < 0 ? errno : 0;
      bytes.resize(filled);
      return error;
    }
    filled += static_cast<std::size_t>(got);
    // A plain file that gave the size it had when opened is read whole:
    // no further call to hear its end (start-up reads thousands of small
    // files). One that gave more has grown and is read on to its end.
    if (sized && filled == size) {
      bytes.resize(filled);
      return 0;
    }
  }
}

// A decimal number of 1 to 9 digits; -1 for anything else.
long SmallNumber(std::string_view digits) {
  if (digits.empty() || digits.size() > 9) return -1;
  long value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

bool ProcessRuns(long pid) {
  // EPERM: it runs, under another user.
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

}  // namespace

WholeFileRead TryReadWholeFile(const std::string& path) {
  WholeFileRead read;
  const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file.Valid()) {
    read.error = errno;
    return read;
  }
  read.opened = true;
  read.error = ReadToEnd(file.Get(), read.bytes);
  if (read.error != 0) read.bytes.clear();
  return read;
}

std::string ReadWholeFile(const std::string& path) {
  WholeFileRead read = TryReadWholeFile(path);
  if (read.error != 0) RaiseFileError(read.opened ? "read" : "open", path, read.error);
  return std::move(read.bytes);
}

void ReplaceFile(const std::string& path, std::string_view bytes) {
  std::string temporaryPath;
  FileDescriptor file = CreateTemporaryBeside(path, temporaryPath);
  if (!file.Valid()) RaiseFileError("create", path, errno);
  int error = WriteAll(file.Get(), bytes) && ::fsync(file.Get()) == 0 ? 0 : errno;
  const int closeError = file.Close();
  if (error == 0) error = closeError;
  if (error == 0 && ::rename(temporaryPath.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(temporaryPath.c_str());
    RaiseFileError("write", path, error);
  }
}

long TemporaryFileWriter(std::string_view fileName) {
  const auto mark = fileName.rfind(kTemporaryMark);
  if (mark == std::string_view::npos) return 0;
  const std::string_view file = fileName.substr(0, mark);
  if (!EndsWithIgnoringCase(file, kConfigurationSuffix) && !EndsWithIgnoringCase(file, kDeviceSuffix) &&
      !EndsWithIgnoringCase(file, kPositionSuffix))
    return 0;
  const std::string_view rest = fileName.substr(mark + kTemporaryMark.size());
  const auto dash = rest.find('-');
  if (dash == std::string_view::npos || SmallNumber(rest.substr(dash + 1)) < 0) return 0;
  // Process ids 0 and 1 never write here (and 0 would name a process group).
  const long pid = SmallNumber(rest.substr(0, dash));
  return pid > 1 ? pid : 0;
}

std::vector<std::string> RemoveStaleTemporaryFiles(const std::string& folder) {
  std::vector<std::string> removed;
  DIR* listing = ::opendir(folder.c_str());
  if (!listing) return removed;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string name = entry->d_name;
    const long writer = TemporaryFileWriter(name);
    if (writer == 0 || ProcessRuns(writer)) continue;
    const std::string path = folder + "/" + name;
    struct stat status {};
    if (::lstat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && ::unlink(path.c_str()) == 0)
      removed.push_back(name);
  }
  ::closedir(listing);
  return removed;
}
