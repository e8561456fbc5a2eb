// The versions a configuration file keeps when it is replaced: one per
// replaced version, whole, at most the folder's limit, and none lost or half
// written when the writer is killed.
#include <gtest/gtest.h>

#include <filesystem>

#include "ConfigurationHistory.h"
#include "ModelTestSupport.h"
#include "WholeFile.h"

namespace {

// Fixture around one configuration named "Office" in a temporary folder; its kept versions live
// under history/Office.
class History : public testing::Test {
 protected:
  TemporaryFolder folder;
  std::string file = (folder / "Office.Configuration").string();

  // Saves a device record whose settings Setting0 to Setting(n-1) all hold value. The file starts
  // with "Device=1" and uses CRLF line ends.
  void Save(const std::string& value, int settings = 1) {
    VarnelSettings record;
    record.fromDevice = true;
    record.deviceKind = DeviceKind::Kiv800;
    for (int i = 0; i < settings; ++i) AddSetting(record, "Setting" + std::to_string(i), value);
    record.SaveConfiguration(file);
  }
  std::vector<std::string> KeptBytes() const {
    std::vector<std::string> bytes;
    // Reads each kept version in the order Versions returns, which the tests show is oldest first.
    for (const HistoryVersion& version : ConfigurationHistory(folder.Path().string()).Versions("Office"))
      bytes.push_back(ReadBytes(version.path));
    return bytes;
  }
  std::vector<std::string> HistoryListing() const {
    std::vector<std::string> names;
    // Lists the raw file names, so a leftover cut copy shows up even if Versions skips it.
    for (const auto& entry : std::filesystem::directory_iterator(folder / "history" / "Office"))
      names.push_back(entry.path().filename().string());
    return names;
  }
};

TEST_F(History, EachReplacedVersionIsKeptOnceAndCanBeBroughtBack) {
  Save("first");
  // The first save creates no history folder, since it replaced nothing.
  EXPECT_EQ(folder.Listing(), std::vector<std::string>{"Office.Configuration"}) << "a new file replaces nothing";
  Save("second");
  Save("second");  // no change, nothing to keep
  EXPECT_EQ(ReadBytes(file), "Device=1\r\nSetting0=second\r\n");
  // Only "first" is kept: the repeated save of "second" added no copy.
  EXPECT_EQ(KeptBytes(), std::vector<std::string>{"Device=1\r\nSetting0=first\r\n"});

  const ConfigurationHistory history(folder.Path().string());
  const std::vector<HistoryVersion> versions = history.Versions("Office");
  ASSERT_EQ(versions.size(), 1u);
  // A kept version's file is named by its stamp plus ".Configuration".
  EXPECT_EQ(versions[0].path, (folder / "history" / "Office" / (versions[0].stamp + ".Configuration")).string());

  // Bringing the old version back keeps the one it replaces in turn.
  history.ReplaceConfiguration("Office", file, ReadBytes(versions[0].path));
  EXPECT_EQ(ReadBytes(file), "Device=1\r\nSetting0=first\r\n");
  EXPECT_EQ(KeptBytes(),
            (std::vector<std::string>{"Device=1\r\nSetting0=first\r\n", "Device=1\r\nSetting0=second\r\n"}));
}

TEST_F(History, TheLimitOfTheFolderDropsTheOldest) {
  // The limit is read from the folder's VarnelConfig.Ini. With 3, six saves replace v1 to v5, and
  // the oldest two are dropped, leaving v3, v4 and v5.
  WriteBytes(folder / "VarnelConfig.Ini", "[DEFAULT]\r\nMOVE_MODE=0\r\nHISTORY_VERSIONS=3\r\n");
  EXPECT_EQ(ConfigurationHistory(folder.Path().string()).Limit(), 3);
  for (int i = 1; i <= 6; ++i) Save("v" + std::to_string(i));
  EXPECT_EQ(KeptBytes(), (std::vector<std::string>{"Device=1\r\nSetting0=v3\r\n", "Device=1\r\nSetting0=v4\r\n",
                                                   "Device=1\r\nSetting0=v5\r\n"}));

  WriteBytes(folder / "VarnelConfig.Ini", "[DEFAULT]\r\nHISTORY_VERSIONS=0\r\n");
  Save("v7");
  EXPECT_EQ(KeptBytes().size(), 3u) << "a limit of 0 keeps nothing more and drops nothing";
  EXPECT_EQ(ReadBytes(file), "Device=1\r\nSetting0=v7\r\n");

  std::filesystem::remove(folder / "VarnelConfig.Ini");
  // Without the settings file, the limit falls back to 50.
  EXPECT_EQ(ConfigurationHistory(folder.Path().string()).Limit(), 50);
}

// The writer is killed by its file size limit half way through one of its
// two files: the history copy of the old version, or the new configuration.
TEST_F(History, AWriterKilledInTheMiddleLeavesTheOldFileAndAWholeHistory) {
  // With the 100-byte limit, a 1-setting old file (24 bytes) is copied whole but the 10-setting
  // new file (150 bytes) is cut off. A 10-setting old file (150 bytes) is cut off while it is
  // being copied into history.
  struct Case {
    const char* what;
    int oldSettings;  // the old file is 10 bytes + 14 per setting
    int newSettings;
    std::vector<std::string> keptAfterKill;
  };
  const std::string smallOld = "Device=1\r\nSetting0=old\r\n";
  const std::string bigOld = [] {
    std::string text = "Device=1\r\n";
    for (int i = 0; i < 10; ++i) text += "Setting" + std::to_string(i) + "=old\r\n";
    return text;
  }();
  const Case cases[] = {
      {"killed writing the configuration", 1, 10, {smallOld}},
      {"killed keeping the old version", 10, 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts with no history, so the expected list holds only this case's versions.
    std::filesystem::remove_all(folder / "history");
    Save("old", c.oldSettings);
    const std::string old = ReadBytes(file);
    const pid_t child = WriterKilledByFileSizeLimit(100, [&] { Save("new", c.newSettings); });
    ASSERT_GT(child, 0) << "the file size limit did not stop the writer";

    EXPECT_EQ(ReadBytes(file), old);
    // In the first case the old version was kept before the configuration write was cut. In the
    // second case the half-written copy does not count as a version.
    EXPECT_EQ(KeptBytes(), c.keptAfterKill);
    // A later save finishes the job, and a killed copy leaves nothing behind.
    Save("later");
    EXPECT_EQ(ReadBytes(file), "Device=1\r\nSetting0=later\r\n");
    EXPECT_EQ(KeptBytes(), std::vector<std::string>{old});
    // Listing the folder shows the cut copy was removed, not just hidden from Versions.
    EXPECT_EQ(HistoryListing().size(), 1u);
    // Removing the file makes the next case's first save replace nothing.
    std::filesystem::remove(file);
  }
}

TEST_F(History, AFailedSaveLeavesNoVersionBehind) {
  Save("old");
  {
    // Here the oversized write shows up as a VarnelError thrown to the test, not as the end of the
    // process.
    FileSizeLimit limit(100);
    EXPECT_THROW(Save("new", 10), VarnelError);
  }

  EXPECT_EQ(ReadBytes(file), "Device=1\r\nSetting0=old\r\n");
  // Even the copy of the old version is gone: the failed save leaves no history folder at all.
  EXPECT_FALSE(std::filesystem::exists(folder / "history"));
}

TEST_F(History, VersionsAreFoundByStampStartOrCountBack) {
  const ConfigurationHistory history(folder.Path().string());
  for (const char* version : {"a", "b", "c"}) {
    Save(version);
    // Writing another file between saves checks that only the configuration gains versions.
    WriteBytes(folder / "ignored.txt", version);  // only the configuration has versions
  }
  const std::vector<HistoryVersion> versions = history.Versions("Office");
  ASSERT_EQ(versions.size(), 2u);
  EXPECT_LT(versions[0].stamp, versions[1].stamp);
  // "~1" is the newest kept version and "~2" the one before it.
  EXPECT_EQ(history.Find("Office", "~1").path, versions[1].path);
  EXPECT_EQ(history.Find("Office", "~2").path, versions[0].path);
  EXPECT_EQ(history.Find("Office", versions[0].stamp).path, versions[0].path);

  // Both versions were saved moments apart, so the first 8 characters of a stamp match both of
  // them.
  const std::string both = versions[0].stamp.substr(0, 8);
  // An out-of-range count, a bare "~" and a stamp start that matches nothing all give the
  // not-found message with the number of kept versions.
  for (const std::string& reference : {std::string("~3"), std::string("~0"), std::string("~"), std::string("1999")}) {
    try {
      history.Find("Office", reference);
      ADD_FAILURE() << reference;
    } catch (const VarnelError& error) {
      EXPECT_EQ(error.what(), "Configuration \"Office\" has no version \"" + reference + "\" (it has 2 kept versions)");
    }
  }
  try {
    history.Find("Office", both);
    ADD_FAILURE() << both;
  } catch (const VarnelError& error) {
    EXPECT_EQ(error.what(),
              "Version \"" + both + "\" of configuration \"Office\" names 2 versions; give more of its time");
  }
}

TEST(HistoryStamps, ReadBackOnlyAsWritten) {
  // A stamp is the UTC time to the microsecond, in one fixed form: eight digits, "T", six digits,
  // ".", six digits, "Z".
  EXPECT_EQ(ConfigurationHistory::StampOf(0), "19700101T000000.000000Z");
  EXPECT_EQ(ConfigurationHistory::StampOf(1797505102123456LL), "20261217T105822.123456Z");
  EXPECT_EQ(ConfigurationHistory::MicrosecondsOf("20261217T105822.123456Z"), 1797505102123456LL);
  // A missing "Z", an impossible day or hour, a space in place of "T", a non-digit or an empty
  // string each give -1 rather than a normalized time.
  for (const char* notAStamp : {"20261217T105822.123456", "20260231T105822.123456Z", "20261217T255822.123456Z",
                                "20261217 105822.123456Z", "2026121xT105822.123456Z", ""})
    EXPECT_EQ(ConfigurationHistory::MicrosecondsOf(notAStamp), -1) << notAStamp;
}

TEST_F(History, RenamingTakesTheHistoryAlong) {
  Save("a");
  Save("b");
  const ConfigurationHistory history(folder.Path().string());
  // Renaming moves the kept versions to the new name, leaving none under the old one.
  history.Rename("Office", "Branch");
  EXPECT_TRUE(history.Versions("Office").empty());
  ASSERT_EQ(history.Versions("Branch").size(), 1u);
  EXPECT_EQ(ReadBytes(history.Versions("Branch")[0].path), "Device=1\r\nSetting0=a\r\n");
}

}  // namespace
