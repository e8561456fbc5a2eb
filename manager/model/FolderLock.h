// One writer per working folder. Whoever writes a folder's entries (the
// manager's window, the command line) holds an flock on a lock file in it;
// the system drops the lock when the holder ends, a crash included, so a
// lock is never left behind. The holder writes its process id and program
// name into the file so that a second start can say who has the folder.
#pragma once

#include <string>

#include "FileDescriptor.h"

class FolderLock {
 public:
  static constexpr const char* FileName = ".varnel.lock";

  // program: the name a second start shows for this holder.
  FolderLock(std::string folder, std::string program);
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  // Takes the lock when nobody holds it; false when another process (or
  // another FolderLock of this one) does. A lock file that cannot be opened
  // raises a VarnelError naming the folder.
  bool TryLock();
  bool Locked() const { return locked_; }

  // After a refused TryLock: who holds the folder, as its holder wrote it.
  long HolderPid() const { return holderPid_; }
  const std::string& HolderProgram() const { return holderProgram_; }
  // After a refused TryLock: "The working folder <folder> is in use by
  // <program> (process <pid>). ..." for the user.
  std::string InUseMessage() const;

 private:
  void ReadHolder();

  std::string folder_;
  std::string program_;
  FileDescriptor lockFile_;  // closing it drops the lock
  bool locked_ = false;
  long holderPid_ = 0;
  std::string holderProgram_;
};
