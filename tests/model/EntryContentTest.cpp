// What an entry's files give at start-up, read without the window.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "EntryContent.h"
#include "ModelTestSupport.h"

namespace {

struct ContentCase {
  const char* what;
  const char* entryFile;
  const char* entryBytes;     // nullptr: no entry file
  const char* positionBytes;  // nullptr: no position file
  bool placed;
  int left, top;
  std::string address;
  std::string settings;  // as Describe gives them
  std::optional<std::string> error;
};

void PrintTo(const ContentCase& c, std::ostream* os) { *os << c.what; }

class EntryContentTable : public ::testing::TestWithParam<ContentCase> {};

TEST_P(EntryContentTable, PlaceAddressSettingsAndError) {
  const ContentCase& c = GetParam();
  TemporaryFolder folder;
  const std::string entryFile = (folder / c.entryFile).string();
  if (c.entryBytes) WriteBytes(entryFile, c.entryBytes);
  if (c.positionBytes) WriteBytes(entryFile + ".Ini", c.positionBytes);
  const bool isDevice = std::string(c.entryFile).ends_with(".Device");
  const EntryContent content = ReadEntryContent(entryFile, isDevice);
  EXPECT_EQ(content.placed, c.placed);
  EXPECT_EQ(content.left, c.left);
  EXPECT_EQ(content.top, c.top);
  EXPECT_EQ(content.address, c.address);
  ASSERT_NE(content.settings, nullptr);
  EXPECT_EQ(Describe(content.settings->settingsList), c.settings);
  ASSERT_EQ(content.error.has_value(), c.error.has_value());
  if (c.error) {
    EXPECT_EQ(content.error->substr(0, c.error->size()), *c.error);
  }
}

const char* const kPlace = "[Location]\r\nX=70\r\nY=-5\r\n";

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
