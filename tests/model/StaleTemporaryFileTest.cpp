// Temporary files of saves that never finished: a save killed in the middle
// leaves one, named after its process, and only ours whose process is gone
// are removed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "ChildProcess.h"
#include "ModelTestSupport.h"
#include "WholeFile.h"

namespace {

// The id of a process that has ended.
pid_t EndedProcess() {
  // The child exits at once; waiting ends it, so its pid names no process the folder's writers
  // could still be.
  ChildProcess child([] { return 0; });
  const pid_t pid = child.Pid();
  child.Wait(std::chrono::seconds(10));
  return pid;
}

TEST(StaleTemporaryFiles, OnlyOursWhoseWriterIsGoneAreRemoved) {
  TemporaryFolder folder;
  const std::string gone = std::to_string(EndedProcess());
  const std::string alive = std::to_string(::getpid());
  // Each stale name is a settings file name, ".tmp-", an ended pid, a dash and digits; the
  // file-name ending may differ in case, as with DEVICE.
  const std::vector<std::string> stale = {"a.Configuration.tmp-" + gone + "-0",
                                          "a.Configuration.Ini.tmp-" + gone + "-3",
                                          "VarnelConfig.Ini.tmp-" + gone + "-12", "d.DEVICE.tmp-" + gone + "-1"};
  // Kept: the real file, a temporary of this running test process, an unknown file kind, and names
  // whose pid or counter is missing or not a number. The last one names pid 1, which exists while
  // the system runs.
  const std::vector<std::string> kept = {"a.Configuration",
                                         "a.Configuration.tmp-" + alive + "-0",  // its writer still runs
                                         "notes.txt.tmp-" + gone + "-0",         // not one of our files
                                         "a.Configuration.tmp-" + gone + "-x",
                                         "a.Configuration.tmp-" + gone,
                                         "a.Configuration.tmp--0",
                                         "a.Configuration.tmp-1-0"};
  for (const auto& name : stale) WriteBytes(folder / name, "Device=1\r\n");
  for (const auto& name : kept) WriteBytes(folder / name, "x");
  // A folder with a stale-looking name checks that only files are removed.
  std::filesystem::create_directory(folder / ("b.Configuration.tmp-" + gone + "-0"));

  std::vector<std::string> removed = RemoveStaleTemporaryFiles(folder.Path().string());
  // The order of removal is not fixed, so both lists are sorted before comparing.
  std::sort(removed.begin(), removed.end());
  std::vector<std::string> expectedRemoved = stale;
  std::sort(expectedRemoved.begin(), expectedRemoved.end());
  EXPECT_EQ(removed, expectedRemoved);

  std::vector<std::string> expectedLeft = kept;
  expectedLeft.push_back("b.Configuration.tmp-" + gone + "-0");  // a folder is never removed
  std::sort(expectedLeft.begin(), expectedLeft.end());
  EXPECT_EQ(folder.Listing(), expectedLeft);
}

TEST(StaleTemporaryFiles, AConfigurationSaveKilledInTheMiddleLeavesOneThatIsRemoved) {
  TemporaryFolder folder;
  const std::string file = (folder / "Office.Configuration").string();
  WriteBytes(file, "Device=1\r\nold=1\r\n");
  // Fifty settings need far more than 100 bytes, so the child is killed while writing the new
  // file.
  const pid_t child = WriterKilledByFileSizeLimit(100, [&] {
    VarnelSettings record;
    // The record is set up as if read from a Kiv800 device.
    record.fromDevice = true;
    record.deviceKind = DeviceKind::Kiv800;
    for (int i = 0; i < 50; ++i) AddSetting(record, "Setting" + std::to_string(i), "value");
    record.SaveConfiguration(file);
  });
  ASSERT_GT(child, 0) << "the file size limit did not stop the writer";

  // The old version went to the history before the new file was started.
  const std::vector<std::string> listing = folder.Listing();
  // Sorted, the listing holds the untouched file, the temporary and the history folder.
  ASSERT_EQ(listing.size(), 3u);
  EXPECT_EQ(listing[2], "history");
  const std::string leftOver = listing[1];
  EXPECT_EQ(leftOver.rfind("Office.Configuration.tmp-" + std::to_string(child) + "-", 0), 0u) << leftOver;
  // The temporary holds exactly the 100-byte limit: the write was cut right at it.
  EXPECT_EQ(ReadBytes(folder / leftOver).size(), 100u);
  // TemporaryFileWriter reads the writer's pid back out of the temporary's name.
  EXPECT_EQ(TemporaryFileWriter(leftOver), child);

  // Removing the stale temporary leaves the old file unchanged and keeps the history folder.
  EXPECT_EQ(RemoveStaleTemporaryFiles(folder.Path().string()), std::vector<std::string>{leftOver});
  EXPECT_EQ(folder.Listing(), (std::vector<std::string>{"Office.Configuration", "history"}));
  EXPECT_EQ(ReadBytes(file), "Device=1\r\nold=1\r\n");
}

}  // namespace
