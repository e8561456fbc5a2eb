// Ownership of one open file descriptor.
#pragma once

#include <utility>

// Closes the descriptor it holds when it goes. Move-only: exactly one owner
// closes it, once.
class FileDescriptor {
 public:
  FileDescriptor() = default;
  // Takes over fd; a negative fd makes an empty owner.
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept;
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor();

  bool Valid() const { return fd_ >= 0; }
  int Get() const { return fd_; }
  // Closes it now, so that the caller sees the result: 0, or the system's
  // error number. A written file's last error may only show here.
  int Close();

 private:
  int fd_ = -1;
};
