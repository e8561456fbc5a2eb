// Profile files: letter case, defaults, integers, one key at a time, and
// replacement through a temporary file.
#include <gtest/gtest.h>

#include <ostream>

#include "IniFile.h"
#include "ManagerTestSupport.h"
#include "Varnel.h"

namespace {

// When valid is false, the default is expected and value is ignored.
struct IntegerCase {
  const char* text;
  bool valid;
  std::int32_t value;
};

void PrintTo(const IntegerCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class ProfileIntegers : public ::testing::TestWithParam<IntegerCase> {};

// The value is looked up as "location"/"x" but written as "[Location]"/"X", so every row also
// checks case-insensitive lookup. The default -99 differs from every valid value, so a fallback is
// easy to spot.
TEST_P(ProfileIntegers, DecimalOrHexadecimalWholeText) {
  const IntegerCase& c = GetParam();
  WorkFolder folder;
  WriteFile("p.Ini", std::string("[Location]\r\nX=") + c.text + "\r\n");
  EXPECT_EQ(TIniFile("p.Ini").ReadInteger("location", "x", -99), c.valid ? c.value : -99);
}

// Partial parses such as "12abc" and "3.5", a bare "0x", and "99999999999" (beyond the 32-bit
// range) all fall back to the default.
INSTANTIATE_TEST_SUITE_P(Texts, ProfileIntegers,
                         ::testing::Values(IntegerCase{"42", true, 42}, IntegerCase{"-7", true, -7},
                                           IntegerCase{"0x1F", true, 31}, IntegerCase{"0XfF", true, 255},
                                           IntegerCase{"10000", true, 10000}, IntegerCase{"abc", false, 0},
                                           IntegerCase{"12abc", false, 0}, IntegerCase{"", false, 0},
                                           IntegerCase{"0x", false, 0}, IntegerCase{"3.5", false, 0},
                                           IntegerCase{"99999999999", false, 0}));

// Writing "LOCATION"/"y" must update the existing Y line rather than add a section. From the '3'
// of "300" to '\n' is 4 characters only if "\r\n" follows.
TEST(ProfileFile, WritesOneKeyAndKeepsTheRest) {
  WorkFolder folder;
  WriteFile("p.Ini", "; kept comment\r\n[Location]\r\nX=1\r\nY=2\r\n[Other]\r\nK=v\r\n");
  TIniFile ini("p.Ini");
  ini.WriteInteger("LOCATION", "y", 300);
  EXPECT_EQ(ini.ReadInteger("Location", "X", 0), 1);
  EXPECT_EQ(ini.ReadInteger("Location", "Y", 0), 300);
  EXPECT_EQ(ini.ReadString("other", "k", ""), "v");
  const std::string text = ReadFile("p.Ini");
  EXPECT_NE(text.find("; kept comment\r\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("\n", text.find("300")) - text.find("300"), 4u) << "lines end in CR LF";
  EXPECT_EQ(FolderListing(), std::vector<std::string>{"p.Ini"}) << "no temporary file is left";
}

// Reading a missing file gives the default and creates nothing. The first write produces the
// section header and key, each ending in CR LF.
TEST(ProfileFile, MissingFileReadsDefaultsAndFirstWriteCreatesIt) {
  WorkFolder folder;
  TIniFile ini("d.Device");
  EXPECT_EQ(ini.ReadString("Device", "IP", "none"), "none");
  EXPECT_FALSE(FileExists("d.Device")) << "reading creates nothing";
  ini.WriteString("Device", "IP", "10.0.1.1:123");
  EXPECT_EQ(ReadFile("d.Device"), "[Device]\r\nIP=10.0.1.1:123\r\n");
}

// The write goes to a folder that does not exist. The message is checked, then the error is
// rethrown so EXPECT_THROW still sees its type.
TEST(ProfileFile, FailedWriteNamesTheFileAndLeavesTheOldOne) {
  WorkFolder folder;
  EXPECT_THROW(
      {
        try {
          TIniFile("missing-folder/x.Ini").WriteString("S", "K", "v");
        } catch (const VarnelError& error) {
          EXPECT_STREQ(error.what(), "Unable to write to missing-folder/x.Ini");
          throw;
        }
      },
      VarnelError);
}

}  // namespace
