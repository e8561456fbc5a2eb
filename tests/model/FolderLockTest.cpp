// The working folder's lock: one holder at a time, named to whoever is
// refused, and dropped by the system when the holder dies.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <stdexcept>

#include "ChildProcess.h"
#include "FolderLock.h"
#include "ModelTestSupport.h"

namespace {

// A child process that takes the folder's lock and then waits to be killed;
// stopped by its PID when the test ends, also on failure.
class LockingChild {
 public:
  // The lambda runs in a separate process. It writes "y" or "n" on the captured output, then
  // sleeps up to 600 seconds while holding the lock until the test kills it.
  explicit LockingChild(const std::string& folder)
      : process_(
            [folder] {
              FolderLock lock(folder, "child");
              const char* answer = lock.TryLock() ? "y\n" : "n\n";
              // A failed write exits with 2, so no "y" line arrives and Locked() stays false.
              if (::write(STDOUT_FILENO, answer, 2) != 2) return 2;
              for (int i = 0; i < 600; ++i)  // killed long before
                ::sleep(1);
              return 0;
            },
            ChildProcess::Options::CapturingOutput()),
        pid_(process_.Pid()) {
    // Any std::runtime_error from this read, which waits at most 10 seconds, is taken as not
    // locked.
    try {
      locked_ = process_.ReadOutputLine(std::chrono::seconds(10)) == "y";
    } catch (const std::runtime_error&) {
      locked_ = false;
    }
  }
  void Kill() { process_.Kill(); }
  pid_t Pid() const { return pid_; }
  bool Locked() const { return locked_; }

 private:
  ChildProcess process_;
  pid_t pid_;
  bool locked_ = false;
};

TEST(FolderLock, SecondHolderIsRefusedAndToldWhoHasTheFolder) {
  TemporaryFolder folder;
  const std::string path = folder.Path().string();
  auto first = std::make_unique<FolderLock>(path, "VarnelManager");
  ASSERT_TRUE(first->TryLock());
  // The lock file holds the holder's PID and program name on one line. A refused lock reads both
  // back from it.
  EXPECT_EQ(ReadBytes(folder / ".varnel.lock"), std::to_string(::getpid()) + " VarnelManager\n");

  FolderLock second(path, "varnel");
  EXPECT_FALSE(second.TryLock());
  EXPECT_FALSE(second.Locked());
  EXPECT_EQ(second.HolderPid(), ::getpid());
  EXPECT_EQ(second.HolderProgram(), "VarnelManager");
  EXPECT_EQ(second.InUseMessage(), "The working folder " + path + " is in use by VarnelManager (process " +
                                       std::to_string(::getpid()) +
                                       "). Close it first, or start varnel in another folder.");

  // Destroying the first FolderLock lets go of the lock, so the object that was refused can take
  // it and rewrite the file with its own name.
  first.reset();
  EXPECT_TRUE(second.TryLock()) << "free again once the holder lets go";
  EXPECT_EQ(ReadBytes(folder / ".varnel.lock"), std::to_string(::getpid()) + " varnel\n");
}

TEST(FolderLock, AKilledHolderLeavesNoLockBehind) {
  TemporaryFolder folder;
  const std::string path = folder.Path().string();
  LockingChild child(path);
  ASSERT_GT(child.Pid(), 0);
  ASSERT_TRUE(child.Locked());

  FolderLock lock(path, "VarnelManager");
  // The refusal names the child's PID and the program name the child gave, both read from the file
  // it wrote.
  EXPECT_FALSE(lock.TryLock());
  EXPECT_EQ(lock.HolderPid(), child.Pid());
  EXPECT_EQ(lock.HolderProgram(), "child");

  child.Kill();
  EXPECT_TRUE(lock.TryLock()) << "the system dropped the dead holder's lock";
}

TEST(FolderLock, HolderThatWroteNothingIsAnotherProgram) {
  TemporaryFolder folder;
  LockingChild child(folder.Path().string());
  ASSERT_TRUE(child.Locked());
  // The file is overwritten while the child still holds the lock, so it names no PID. The holder
  // is reported as 0 and the message speaks of another program, with the refused program's own
  // name in the advice.
  WriteBytes(folder / ".varnel.lock", "garbage");
  FolderLock lock(folder.Path().string(), "VarnelManager");
  EXPECT_FALSE(lock.TryLock());
  EXPECT_EQ(lock.HolderPid(), 0);
  EXPECT_EQ(lock.InUseMessage(), "The working folder " + folder.Path().string() +
                                     " is in use by another program. Close it first, or start VarnelManager in "
                                     "another folder.");
}

TEST(FolderLock, FolderThatCannotHoldTheLockFileIsAnError) {
  TemporaryFolder folder;
  const std::string missing = (folder / "missing").string();
  FolderLock lock(missing, "VarnelManager");
  try {
    lock.TryLock();
    ADD_FAILURE() << "no error";
  } catch (const VarnelError& error) {
    // The error carries the folder path followed by the system's text for the failure.
    EXPECT_EQ(std::string(error.what()), "Cannot lock the working folder " + missing + ": No such file or directory");
  }
}

}  // namespace
