// The owner of a descriptor closes it exactly once, wherever it was moved:
// a second close could hit a file opened since under the same number.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>

#include "FileDescriptor.h"

namespace {

bool IsOpen(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

TEST(FileDescriptor, ClosesOnceWhereverItWasMoved) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  const int readEnd = ends[0];
  const int writeEnd = ends[1];
  {
    FileDescriptor first(readEnd);
    FileDescriptor second(std::move(first));
    EXPECT_FALSE(first.Valid());
    EXPECT_EQ(second.Get(), readEnd);
    FileDescriptor third(writeEnd);
    third = std::move(second);  // closes what it held
    EXPECT_FALSE(IsOpen(writeEnd));
    EXPECT_TRUE(IsOpen(readEnd));
    EXPECT_EQ(third.Get(), readEnd);
    EXPECT_EQ(first.Close(), 0) << "an empty owner closes nothing";
  }
  EXPECT_FALSE(IsOpen(readEnd));
}

TEST(FileDescriptor, CloseGivesTheSystemsErrorOnce) {
  const int number = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(number, 0);
  ASSERT_EQ(::close(number), 0);
  FileDescriptor stale(number);
  EXPECT_EQ(stale.Close(), EBADF);
  EXPECT_FALSE(stale.Valid());
  EXPECT_EQ(stale.Close(), 0);
}

}  // namespace
