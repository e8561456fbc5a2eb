// Whole files read back as they were written, whatever their size or kind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "ModelTestSupport.h"
#include "WholeFile.h"

namespace {

TEST(WholeFile, ReadsBackEveryByteOfFilesOfAnySize) {
  TemporaryFolder folder;
  for (const std::size_t size : {0, 1, 23, 4096, 65536, 65537, 300000}) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + i % 26);
    const std::string path = (folder / ("file-" + std::to_string(size))).string();
    WriteBytes(path, bytes);
    EXPECT_EQ(ReadWholeFile(path), bytes) << size << " bytes";
  }
}

// A pipe gives its bytes as they come: a read that gets part of them is not
// the end.
TEST(WholeFile, ReadsAPipeToItsEnd) {
  TemporaryFolder folder;
  const std::string path = (folder / "pipe.Configuration").string();
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  std::thread writer([&path] {
    FILE* pipe = std::fopen(path.c_str(), "w");
    if (!pipe) {  // a writer that comes and goes ends the reader's wait
      const int fd = ::open(path.c_str(), O_RDWR);
      if (fd >= 0) ::close(fd);
      return;
    }
    std::fputs("Device=2\r\n", pipe);
    std::fflush(pipe);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::fputs("Name=Lab\r\n", pipe);
    std::fclose(pipe);
  });
  const std::string bytes = ReadWholeFile(path);
  writer.join();
  EXPECT_EQ(bytes, "Device=2\r\nName=Lab\r\n");
}

}  // namespace
