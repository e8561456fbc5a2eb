// Profile files: letter case, defaults, integers, one key at a time, and
// replacement through a temporary file.
#include <gtest/gtest.h>

#include <ostream>

#include "ModelTestSupport.h"
#include "ProfileFile.h"
#include "WholeFile.h"

namespace {

// One integer text and the expected result of ReadInteger; value counts only when valid is true,
// and otherwise the default is expected.
struct IntegerCase {
  const char* text;
  bool valid;
  std::int32_t value;
};

// Lets gtest name a failing case by its quoted text.
void PrintTo(const IntegerCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class ProfileIntegers : public testing::TestWithParam<IntegerCase> {};

// The file writes "Location" and "X" while the lookup uses lower case, so case-insensitive
// matching is checked too. The default -99 must come back for every invalid text.
TEST_P(ProfileIntegers, DecimalOrHexadecimalWholeText) {
  const IntegerCase& c = GetParam();
  TemporaryFolder folder;
  WriteBytes(folder / "p.Ini", std::string("[Location]\r\nX=") + c.text + "\r\n");
  EXPECT_EQ(ProfileFile((folder / "p.Ini").string()).ReadInteger("location", "x", -99), c.valid ? c.value : -99);
}

// 0x1F gives 31 and 0XfF gives 255. 99999999999 is beyond the int32 maximum of 2147483647, so it
// is invalid, like a trailing letter, an empty text, a bare 0x or a fraction.
INSTANTIATE_TEST_SUITE_P(Texts, ProfileIntegers,
                         testing::Values(IntegerCase{"42", true, 42}, IntegerCase{"-7", true, -7},
                                         IntegerCase{"0x1F", true, 31}, IntegerCase{"0XfF", true, 255},
                                         IntegerCase{"10000", true, 10000}, IntegerCase{"abc", false, 0},
                                         IntegerCase{"12abc", false, 0}, IntegerCase{"", false, 0},
                                         IntegerCase{"0x", false, 0}, IntegerCase{"3.5", false, 0},
                                         IntegerCase{"99999999999", false, 0}));

TEST(ProfileFile, WritesOneKeyAndKeepsEveryOtherByte) {
  TemporaryFolder folder;
  const std::string path = (folder / "p.Ini").string();
  // The file has a comment, a spaced key, a line without '=', a key repeated in another case and a
  // section repeated in another case; all of them must survive a write byte for byte.
  WriteBytes(path,
             "; kept comment\r\n[Location]\r\nX = 1\r\nnote without equals\r\nY=2\r\ny=3\r\n"
             "[Other]\r\nK=v\r\n[location]\r\nZ=4\r\n");
  ProfileFile file(path);
  EXPECT_EQ(file.ReadInteger("Location", "Y", 0), 2) << "a repeated key reads as its first appearance";
  EXPECT_EQ(file.ReadInteger("Location", "Z", 0), 4) << "a repeated section is still read";
  // Section and key are given in yet other cases; only the first Y line changes, and the later y=3
  // stays.
  file.WriteInteger("LOCATION", "y", 300);
  EXPECT_EQ(ReadBytes(path),
            "; kept comment\r\n[Location]\r\nX = 1\r\nnote without equals\r\nY=300\r\ny=3\r\n"
            "[Other]\r\nK=v\r\n[location]\r\nZ=4\r\n");
  // Device is absent, so the section and key are appended at the end with the file's CRLF line
  // ends.
  file.WriteString("Device", "IP", "10.0.1.1:123");
  EXPECT_EQ(ReadBytes(path),
            "; kept comment\r\n[Location]\r\nX = 1\r\nnote without equals\r\nY=300\r\ny=3\r\n"
            "[Other]\r\nK=v\r\n[location]\r\nZ=4\r\n[Device]\r\nIP=10.0.1.1:123\r\n");
  // The write goes through a temporary file; one file left shows that no temporary stays behind
  // after the save.
  EXPECT_EQ(folder.FileCount(), 1) << "no temporary file is left";
}

TEST(ProfileFile, MissingFileReadsDefaultsAndFirstWriteCreatesIt) {
  TemporaryFolder folder;
  const std::string path = (folder / "d.Device").string();
  ProfileFile file(path);
  EXPECT_EQ(file.ReadString("Device", "IP", "none"), "none");
  // Reading a missing file gives the default and must not create it.
  EXPECT_EQ(folder.FileCount(), 0) << "reading creates nothing";
  file.WriteString("Device", "IP", "10.0.1.1:123");
  // The first write creates the file holding only the new section and key, with CRLF line ends.
  EXPECT_EQ(ReadBytes(path), "[Device]\r\nIP=10.0.1.1:123\r\n");
}

TEST(ProfileFile, ASaveKilledInTheMiddleLeavesATemporaryThatTheNextStartRemoves) {
  TemporaryFolder folder;
  const std::string path = (folder / "Lab.Device.Ini").string();
  const std::string before = "[Location]\r\nX=1\r\nY=2\r\n";
  WriteBytes(path, before);
  // The 20-byte limit is below the new text of 100 'n' bytes plus the old content, so the child
  // dies while writing its temporary.
  const pid_t child = WriterKilledByFileSizeLimit(
      20, [&] { ProfileFile(path).WriteString("Location", "Note", std::string(100, 'n')); });
  ASSERT_GT(child, 0) << "the file size limit did not stop the writer";
  const std::vector<std::string> listing = folder.Listing();
  ASSERT_EQ(listing.size(), 2u);
  // The temporary follows the real file in the listing, and its name starts with the file name,
  // ".tmp-", the dead child's pid and a dash.
  EXPECT_EQ(listing[1].rfind("Lab.Device.Ini.tmp-" + std::to_string(child) + "-", 0), 0u) << listing[1];

  // The writer has ended, so its temporary is stale and is the only name removed; the original
  // bytes are untouched.
  EXPECT_EQ(RemoveStaleTemporaryFiles(folder.Path().string()), std::vector<std::string>{listing[1]});
  EXPECT_EQ(folder.Listing(), std::vector<std::string>{"Lab.Device.Ini"});
  EXPECT_EQ(ReadBytes(path), before);
}

TEST(ProfileFile, FailedWriteNamesTheFileAndLeavesTheOldOne) {
  TemporaryFolder folder;
  // The parent folder does not exist, so the write cannot succeed.
  const std::string path = (folder / "missing-folder" / "x.Ini").string();
  try {
    ProfileFile(path).WriteString("S", "K", "v");
    ADD_FAILURE() << "no error";
  } catch (const VarnelError& error) {
    // The error message carries the full path that could not be written.
    EXPECT_EQ(error.what(), "Unable to write to " + path);
  }
}

}  // namespace
