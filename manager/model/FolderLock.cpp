/*
 * TryLock opens or creates the lock file once, keeps it in lockFile_ and asks for a non-blocking
 * exclusive flock, held as long as this object keeps the descriptor. The winner writes "<pid>
 * <program>\n" into the file; a refused call reads that line back in ReadHolder for InUseMessage,
 * and may simply be repeated.
 */
#include "FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "VarnelError.h"

FolderLock::FolderLock(std::string folder, std::string program)
    : folder_(std::move(folder)), program_(std::move(program)) {}

bool FolderLock::TryLock() {
  if (locked_) return true;
  if (!lockFile_.Valid()) {
    const std::string path = folder_ + "/" + FileName;
    lockFile_ = FileDescriptor(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666));
    // A lock file made by another user may be read-only for us; an
    // flock needs no write access.
    if (!lockFile_.Valid() && errno == EACCES) lockFile_ = FileDescriptor(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!lockFile_.Valid())
      throw VarnelError("Cannot lock the working folder " + folder_ + ": " + std::strerror(errno));
  }
  int result;
  do result = ::flock(lockFile_.Get(), LOCK_EX | LOCK_NB);
  while (result != 0 && errno == EINTR);
  if (result != 0) {
    if (errno != EWOULDBLOCK)
      throw VarnelError("Cannot lock the working folder " + folder_ + ": " + std::strerror(errno));
    ReadHolder();
    return false;
  }
  locked_ = true;
  // Who holds it; a read-only lock file simply goes without.
  const std::string holder = std::to_string(::getpid()) + " " + program_ + "\n";
  // Truncating first leaves no tail of a longer line written by an earlier holder; a failed write
  // is ignored, since the lock is already held.
  if (::ftruncate(lockFile_.Get(), 0) == 0) {
    const ssize_t written = ::pwrite(lockFile_.Get(), holder.data(), holder.size(), 0);
    static_cast<void>(written);
  }
  return true;
}

void FolderLock::ReadHolder() {
  holderPid_ = 0;
  holderProgram_.clear();
  char buffer[256];
  const ssize_t got = ::pread(lockFile_.Get(), buffer, sizeof buffer - 1, 0);
  if (got <= 0) return;
  const std::string text(buffer, static_cast<std::size_t>(got));
  std::size_t i = 0;
  long pid = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9' && pid < 100000000) pid = pid * 10 + (text[i++] - '0');
  // No digits, no space after them or no line end leave holderPid_ at 0, and InUseMessage then
  // says "another program".
  if (i == 0 || i >= text.size() || text[i] != ' ') return;
  const auto end = text.find('\n', i + 1);
  if (end == std::string::npos) return;
  holderPid_ = pid;
  holderProgram_ = text.substr(i + 1, end - i - 1);
}

std::string FolderLock::InUseMessage() const {
  const std::string holder = holderPid_ > 0 ? (holderProgram_.empty() ? "another program" : holderProgram_) +
                                                  " (process " + std::to_string(holderPid_) + ")"
                                            : "another program";
  return "The working folder " + folder_ + " is in use by " + holder + ". Close it first, or start " + program_ +
         " in another folder.";
}
