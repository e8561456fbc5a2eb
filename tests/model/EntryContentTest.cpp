// What an entry's files give at start-up, read without the window: the
// entries a folder lists, and their contents read on two threads.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "EntryContent.h"
#include "EntryContentReader.h"
#include "EntryFiles.h"
#include "ModelTestSupport.h"

namespace {

// One row of the parameter table. The entry file name decides device or configuration by its
// ".Device" ending. The two byte strings are written only when non-null, and the other fields are
// the expected EntryContent.
struct ContentCase {
  const char* what;
  const char* entryFile;
  const char* entryBytes;     // nullptr: no entry file
  const char* positionBytes;  // nullptr: no position file
  bool placed;
  int left, top;
  std::string address;
  std::string settings;  // as Describe gives them
  // Only a prefix is compared: the actual error must start with this text.
  std::optional<std::string> error;
};

// Lets gtest name each instantiated case by its description instead of printing the struct's
// bytes.
void PrintTo(const ContentCase& c, std::ostream* os) { *os << c.what; }

class EntryContentTable : public ::testing::TestWithParam<ContentCase> {};

TEST_P(EntryContentTable, PlaceAddressSettingsAndError) {
  const ContentCase& c = GetParam();
  TemporaryFolder folder;
  const std::string entryFile = (folder / c.entryFile).string();
  if (c.entryBytes) WriteBytes(entryFile, c.entryBytes);
  // The position file sits beside the entry file, named by adding ".Ini" to the full name,
  // extension included.
  if (c.positionBytes) WriteBytes(entryFile + ".Ini", c.positionBytes);
  const bool isDevice = std::string(c.entryFile).ends_with(".Device");
  EntryContent content = ReadEntryContent(entryFile, isDevice);
  EXPECT_EQ(content.placed, c.placed);
  EXPECT_EQ(content.left, c.left);
  EXPECT_EQ(content.top, c.top);
  EXPECT_EQ(content.address, c.address);
  // Settings are compared through Describe, which, as the table shows, gives one name=value per
  // line ending in "\n", with escapes such as "%41" already decoded to "A".
  EXPECT_EQ(Describe(content.settings.Get().settingsList), c.settings);
  ASSERT_EQ(content.error.has_value(), c.error.has_value());
  if (c.error) {
    EXPECT_EQ(content.error->substr(0, c.error->size()), *c.error);
  }
}

// The negative Y checks that a coordinate keeps its sign.
const char* const kPlace = "[Location]\r\nX=70\r\nY=-5\r\n";

// A device without its entry file is still placed and has no error, while a missing configuration
// reports "Cannot open file". Without a position file an entry is still placed, at 0,0. A line
// without "=" sets the error but keeps the settings read before it.
INSTANTIATE_TEST_SUITE_P(Entries, EntryContentTable,
                         ::testing::Values(ContentCase{"device", "Lab.Device", "[Device]\r\nIP=127.0.8.1:9\r\n", kPlace,
                                                       true, 70, -5, "127.0.8.1:9", "", std::nullopt},
                                           ContentCase{"device without a file", "Lab.Device", nullptr, kPlace, true, 70,
                                                       -5, "", "", std::nullopt},
                                           ContentCase{"configuration", "Lab.Configuration", "A=1\r\nB=x%41\r\n",
                                                       kPlace, true, 70, -5, "", "A=1\nB=xA\n", std::nullopt},
                                           ContentCase{"no position file", "Lab.Configuration", "A=1\r\n", nullptr,
                                                       true, 0, 0, "", "A=1\n", std::nullopt},
                                           ContentCase{"a bad line keeps the settings before it", "Lab.Configuration",
                                                       "A=1\r\nno equals\r\nB=2\r\n", kPlace, true, 70, -5, "", "A=1\n",
                                                       std::string("Missing \"=\"")},
                                           ContentCase{"missing configuration", "Lab.Configuration", nullptr, kPlace,
                                                       true, 70, -5, "", "", std::string("Cannot open file")}));

}  // namespace

namespace {

// Flattens the listing to "kind name" strings so one comparison checks kind, spelling and order
// together.
std::vector<std::string> Listed(const std::vector<EntryFile>& entries) {
  std::vector<std::string> listed;
  for (const EntryFile& entry : entries)
    listed.push_back((entry.isDevice ? "device " : "configuration ") + entry.fileName);
  return listed;
}

TEST(EntryListing, ConfigurationsThenDevicesFirstFileOfEachNameInAnyCase) {
  TemporaryFolder folder;
  // Names differing only in case, a ".Ini" companion, an unrelated file, a bare "Configuration"
  // and a bare ".Device" test the filter. The expected list matches byte-wise order, so
  // "B.CONFIGURATION" wins over "b.Configuration" and sorts before "a.configuration".
  for (const char* name : {"b.Configuration", "B.CONFIGURATION", "a.configuration", "Lab.Device", "LAB.device",
                           "Desk.Device", "Desk.Device.Ini", "notes.txt", "Configuration", ".Device"})
    WriteBytes((folder / name).string(), "");
  EXPECT_EQ(Listed(ListEntryFiles(folder.Path().string())),
            (std::vector<std::string>{"configuration B.CONFIGURATION", "configuration a.configuration",
                                      "device .Device", "device Desk.Device", "device LAB.device"}));
}

TEST(EntryListing, AFolderThatCannotBeListedHasNoEntries) {
  TemporaryFolder folder;
  // A folder that does not exist gives an empty list rather than an exception.
  EXPECT_TRUE(ListEntryFiles((folder / "missing").string()).empty());
}

// Each entry's content comes back in the order of the list, whichever of
// the two threads read it, also for entries that failed.
TEST(EntryContentReader, ContentsInListOrderWithTheirErrors) {
  TemporaryFolder folder;
  std::vector<EntryFile> files;
  // The 300 entries alternate configuration and device. Every tenth configuration has no file, so
  // failures are spread through the list. X is set to the index so each content can be matched to
  // its place.
  for (int i = 0; i < 300; ++i) {
    const bool isDevice = i % 2 == 1;
    const std::string file = (folder / ("E" + std::to_string(i) + (isDevice ? ".Device" : ".Configuration"))).string();
    WriteBytes(file + ".Ini", "[Location]\r\nX=" + std::to_string(i) + "\r\nY=7\r\n");
    // Taking i % 250 keeps the last address part between 0 and 249.
    if (isDevice) WriteBytes(file, "[Device]\r\nIP=127.0.8." + std::to_string(i % 250) + "\r\n");
    if (!isDevice && i % 10 != 0) WriteBytes(file, "Name=n" + std::to_string(i) + "\r\n");
    files.push_back({file, isDevice});
  }
  EntryContentReader reader(files);
  ASSERT_EQ(reader.Entries().size(), 300u);
  std::vector<EntryContent> contents = reader.Contents();
  ASSERT_EQ(contents.size(), 300u);
  for (int i = 0; i < 300; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(contents[i].left, i);
    EXPECT_EQ(contents[i].top, 7);
    if (i % 2 == 1) {
      EXPECT_EQ(contents[i].address, "127.0.8." + std::to_string(i % 250));
    } else if (i % 10 == 0) {
      ASSERT_TRUE(contents[i].error.has_value());
      // 16 is the length of "Cannot open file", the prefix checked.
      EXPECT_EQ(contents[i].error->substr(0, 16), "Cannot open file");
    } else {
      EXPECT_FALSE(contents[i].error.has_value());
      EXPECT_EQ(Describe(contents[i].settings.Get().settingsList), "Name=n" + std::to_string(i) + "\n");
    }
  }
}

TEST(EntryContentReader, NoEntriesNothingToRead) {
  EntryContentReader reader({});
  EXPECT_TRUE(reader.Contents().empty());
}

}  // namespace
